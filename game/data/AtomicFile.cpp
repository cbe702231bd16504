/*
 * Replaces, loads and copies whole files. Write goes through create, write, fsync, close, rename
 * and folder sync in that order, and a failure after the create step removes the temporary file.
 * Copy is Read followed by Write.
 */
#include "game/data/AtomicFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/core/log.h"

namespace AtomicFile {

namespace {

// Reads errno, so call it right after the failing call, before close or unlink can overwrite it.
void Warn(const std::string& what, const std::string& path) {
  engine::Log::Warning(what + " " + path + ": " + std::strerror(errno));
}

bool WriteAll(int fd, const std::string& text) {
  const char* p = text.data();
  std::size_t left = text.size();
  // write may take fewer bytes than asked: if 4 of 10 are taken, p moves on 4 and the loop offers
  // the other 6.
  while (left > 0) {
    const ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  return true;
}

// Makes the rename itself durable: the folder's entry list is flushed too.
void SyncFolderOf(const std::string& path) {
  const std::string folder = std::filesystem::path(path).parent_path().string();
  const int dir = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // The rename has already happened, so a failure here is ignored and Write still returns true.
  if (dir < 0) return;
  ::fsync(dir);
  ::close(dir);
}

}  // namespace

bool Write(const std::string& path, const std::string& text) {
  const std::string tmp = path + ".tmp";
  const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    Warn("Cannot create", tmp);
    return false;
  }
  const bool written = WriteAll(fd, text) && ::fsync(fd) == 0;
  if (!written) Warn("Cannot write", tmp);
  // close stands first in the condition so that the descriptor is released even when writing
  // failed.
  if (::close(fd) != 0 || !written) {
    ::unlink(tmp.c_str());
    return false;
  }
  if (::rename(tmp.c_str(), path.c_str()) != 0) {
    Warn("Cannot replace", path);
    ::unlink(tmp.c_str());
    return false;
  }
  SyncFolderOf(path);
  return true;
}

std::optional<std::string> Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  // An empty file yields an empty string, not nullopt.
  text << in.rdbuf();
  return std::move(text).str();
}

bool Copy(const std::string& from, const std::string& to) {
  auto text = Read(from);
  return text && Write(to, *text);
}

}  // namespace AtomicFile
