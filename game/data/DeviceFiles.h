#pragma once
// File access for the device data folder, built so that nothing outside the
// folder is ever read or written and no save can leave a mixed set of files.
//
// Every operation works on a plain name inside one folder (no '/' in it):
//  - Only regular files are read. A name that is a symlink (dangling or not),
//    a FIFO, a folder or a device is reported as NotRegular without being
//    opened for reading, so a FIFO cannot hang start-up and a symlink is never
//    followed. A file that exists but cannot be read (permission denied, I/O
//    error) is Unreadable, never "empty".
//  - Writes never go through a symlink: every file is written as a fresh
//    temporary ("<name>.tmp", created exclusively, O_NOFOLLOW) and renamed
//    over the name, which replaces whatever entry was there without following it.
//  - WriteSet writes a whole set of files: every temporary is written and
//    fsynced first, then all are renamed, then the folder is fsynced once. A
//    kill before the first rename leaves the old set; after the last, the new
//    one; only a kill inside the microseconds between two renames mixes them.
//  - SetAside renames a file to "<name>.bad": it keeps the bytes without
//    reading them (so it needs no read permission and no free space).
// Nothing here throws; failures come back with the system's reason.
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace DeviceFiles {

enum class State {
  Missing,     // no entry of that name
  Regular,     // a regular file, read whole into `text`
  NotRegular,  // a symlink, FIFO, folder, socket or device: never opened
  Unreadable,  // a regular file that could not be opened or read
  TooBig,      // a regular file over the size limit: not read
};

struct ReadResult {
  State state = State::Missing;
  std::string text;   // the contents when Regular
  std::string error;  // the reason when not Regular or Missing
};

// Reads `folder`/`name` if it is a regular file of at most maxBytes.
ReadResult Read(const std::string& folder, const std::string& name, std::size_t maxBytes);

// Creates an empty regular file when there is no entry of that name. True
// when a regular file is there afterwards.
bool CreateEmpty(const std::string& folder, const std::string& name, std::string* error = nullptr);

// Renames the entry to "<name>.bad" (replacing an older ".bad"). False with
// the reason when it could not be done; the entry is then left as it was.
bool SetAside(const std::string& folder, const std::string& name, std::string* error = nullptr);

// Writes every (name, text) as described above. False with the reason when
// any part failed; when it fails before the renames no file was replaced.
using FileSet = std::vector<std::pair<std::string, std::string>>;
bool WriteSet(const std::string& folder, const FileSet& files, std::string* error = nullptr);

// Removes the entry (a file or a symlink, never what it points at). True when
// it is gone or was never there.
bool Remove(const std::string& folder, const std::string& name, std::string* error = nullptr);

// Makes sure `folder` (and its parents) exist and the folder itself is a real
// folder, not a symlink. An entry of that name that is not a folder is set
// aside as "<folder>.bad" first (`setAside` then true). False with the reason
// when there is no usable folder.
bool EnsureFolder(const std::string& folder, std::string* error = nullptr, bool* setAside = nullptr);

}  // namespace DeviceFiles
