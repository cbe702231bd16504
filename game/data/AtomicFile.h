#pragma once
// Whole-file reads and crash-safe whole-file writes for the device data files.
//
// Write puts the text into "<path>.tmp" in the same folder, flushes it to the
// disk (fsync), renames it over the old file and fsyncs the folder, so that a
// crash or a kill at any moment leaves either the old file or the new one,
// whole. A leftover ".tmp" of an interrupted write is simply overwritten by the
// next one. Nothing here throws: failures are logged and reported as false.
#include <optional>
#include <string>

namespace AtomicFile {

// Replaces the file's whole contents with `text`. False (old file untouched) on failure.
bool Write(const std::string& path, const std::string& text);

// The whole file, or none when it cannot be opened.
std::optional<std::string> Read(const std::string& path);

// A byte-for-byte copy of `from` written atomically to `to`.
bool Copy(const std::string& from, const std::string& to);

}  // namespace AtomicFile
