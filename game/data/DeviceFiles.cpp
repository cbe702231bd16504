/*
 * Reads, writes, renames and removes files through an open descriptor of their folder, so a folder
 * swapped in mid-operation cannot lead the later steps elsewhere. The file operations open the
 * folder anew and pass names relative to it; no state outlives a call. Small owning objects hold
 * the descriptors and close them on early returns too. EnsureFolder works on paths instead, since
 * the folder may not exist yet, and ends by opening it the way the other functions do.
 */
#include "game/data/DeviceFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace DeviceFiles {

namespace {

std::string Reason(int err) { return std::strerror(err); }

void SetError(std::string* error, const std::string& text) {
  if (error) *error = text;
}

// The folder itself, opened without following a symlink at its last step.
class Folder {
 public:
  // An empty path means the current folder. The errno of a failed open is saved at once, because
  // later calls may overwrite it before the caller asks for the reason.
  explicit Folder(const std::string& path)
      : fd_(::open(path.empty() ? "." : path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)),
        err_(fd_ < 0 ? errno : 0) {}
  ~Folder() {
    if (fd_ >= 0) ::close(fd_);
  }
  // A copy would close the same descriptor twice.
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;

  bool ok() const { return fd_ >= 0; }
  int fd() const { return fd_; }
  int err() const { return err_; }
  std::string error(const std::string& path) const { return "cannot open the folder " + path + ": " + Reason(err_); }

 private:
  // Must stay declared before err_: members are initialised in this order, and err_ is worked out
  // from fd_ and the errno its open left.
  int fd_;
  int err_;
};

class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  // Closes now and reports whether the close itself failed (a late write error).
  bool Close() {
    // The descriptor is forgotten before the close, so the destructor cannot close that number
    // again after the system has given it to another file.
    const int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0;
  }

 private:
  int fd_;
};

// Loops because write may take only part of the text: of 10,000 bytes, a first write of 4,096
// leaves 5,904 for the next round. An interrupted call is retried; after another failure errno
// still holds the reason for the caller.
bool WriteAll(int fd, const std::string& text) {
  const char* p = text.data();
  std::size_t left = text.size();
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

// The temporary sits in the same folder as its target, so the rename stays within one file system,
// and its fixed name lets the next save find a leftover.
std::string Temporary(const std::string& name) { return name + ".tmp"; }

}  // namespace

ReadResult Read(const std::string& folder, const std::string& name, std::size_t maxBytes) {
  ReadResult out;
  Folder dir(folder);
  if (!dir.ok()) {
    // A folder that does not exist makes the file Missing, not Unreadable, so a first start is not
    // taken for a fault.
    out.state = dir.err() == ENOENT ? State::Missing : State::Unreadable;
    out.error = dir.error(folder);
    return out;
  }
  struct stat st {};
  if (::fstatat(dir.fd(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
    out.state = errno == ENOENT ? State::Missing : State::Unreadable;
    out.error = Reason(errno);
    return out;
  }
  if (!S_ISREG(st.st_mode)) {
    out.state = State::NotRegular;
    out.error = S_ISLNK(st.st_mode)    ? "it is a symbolic link"
                : S_ISFIFO(st.st_mode) ? "it is a FIFO"
                : S_ISDIR(st.st_mode)  ? "it is a folder"
                                       : "it is not a regular file";
    return out;
  }
  // O_NONBLOCK: should the entry have been swapped for a FIFO since the check,
  // the open still returns at once, and the fstat below refuses it.
  Fd file(::openat(dir.fd(), name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
  if (file.get() < 0) {
    // ELOOP is what O_NOFOLLOW gives when the entry became a symlink after the check above.
    out.state = errno == ENOENT ? State::Missing : errno == ELOOP ? State::NotRegular : State::Unreadable;
    out.error = Reason(errno);
    return out;
  }
  if (::fstat(file.get(), &st) != 0 || !S_ISREG(st.st_mode)) {
    out.state = State::NotRegular;
    out.error = "it is not a regular file";
    return out;
  }
  // Checked before the buffer is sized, so an oversized file costs no memory.
  if (static_cast<std::size_t>(st.st_size) > maxBytes) {
    out.state = State::TooBig;
    out.error = "it holds " + std::to_string(st.st_size) + " bytes, more than " + std::to_string(maxBytes);
    return out;
  }
  std::string text;
  text.resize(static_cast<std::size_t>(st.st_size));
  std::size_t got = 0;
  // Reads until end of file rather than trusting the size seen earlier. With a limit of 100, a
  // 10-byte file fills the first buffer, which grows to 101; the next read returns 0 and the text
  // is cut back to 10. The one byte beyond the limit tells a file of exactly 100 bytes from one
  // that has grown past it.
  for (;;) {
    if (got == text.size()) {
      // The file may have grown since the fstat; read on, within the limit.
      if (text.size() >= maxBytes + 1) break;
      text.resize(std::min(maxBytes + 1, text.size() + 4096));
    }
    const ssize_t n = ::read(file.get(), text.data() + got, text.size() - got);
    if (n < 0) {
      if (errno == EINTR) continue;
      out.state = State::Unreadable;
      out.error = Reason(errno);
      return out;
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  if (got > maxBytes) {
    out.state = State::TooBig;
    out.error = "it holds more than " + std::to_string(maxBytes) + " bytes";
    return out;
  }
  text.resize(got);
  out.state = State::Regular;
  out.text = std::move(text);
  return out;
}

bool CreateEmpty(const std::string& folder, const std::string& name, std::string* error) {
  Folder dir(folder);
  if (!dir.ok()) {
    SetError(error, dir.error(folder));
    return false;
  }
  // O_EXCL makes the check and the creation one step: an existing entry, even a dangling symlink,
  // gives EEXIST and is left untouched.
  Fd file(::openat(dir.fd(), name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
  if (file.get() >= 0) return true;
  if (errno != EEXIST) {
    SetError(error, Reason(errno));
    return false;
  }
  struct stat st {};
  if (::fstatat(dir.fd(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode)) return true;
  SetError(error, "an entry that is not a regular file is in the way");
  return false;
}

bool SetAside(const std::string& folder, const std::string& name, std::string* error) {
  Folder dir(folder);
  if (!dir.ok()) {
    SetError(error, dir.error(folder));
    return false;
  }
  if (::renameat(dir.fd(), name.c_str(), dir.fd(), (name + ".bad").c_str()) != 0) {
    SetError(error, Reason(errno));
    return false;
  }
  ::fsync(dir.fd());
  return true;
}

bool WriteSet(const std::string& folder, const FileSet& files, std::string* error) {
  if (files.empty()) return true;
  Folder dir(folder);
  if (!dir.ok()) {
    SetError(error, dir.error(folder));
    return false;
  }
  // Removes the first `count` temporaries. A failed creation at index i passes i, as there is no
  // new file there; a failed write passes i + 1 to include the partial one.
  auto dropTemporaries = [&](std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) ::unlinkat(dir.fd(), Temporary(files[i].first).c_str(), 0);
  };

  // 1. Every temporary written and on the disk before anything is replaced.
  for (std::size_t i = 0; i < files.size(); ++i) {
    const auto& [name, text] = files[i];
    const std::string tmp = Temporary(name);
    ::unlinkat(dir.fd(), tmp.c_str(), 0);  // a leftover of an interrupted save (or anything put there)
    Fd file(::openat(dir.fd(), tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
    if (file.get() < 0) {
      SetError(error, "cannot create " + tmp + ": " + Reason(errno));
      dropTemporaries(i);
      return false;
    }
    // The fsync runs only after a full write. Its errno, or that of the write, is kept because
    // Close may change it.
    const bool written = WriteAll(file.get(), text) && ::fsync(file.get()) == 0;
    const int writeErr = errno;
    // Close comes first in the condition so that it also runs after a failed write.
    if (!file.Close() || !written) {
      SetError(error, "cannot write " + tmp + ": " + Reason(written ? errno : writeErr));
      dropTemporaries(i + 1);
      return false;
    }
  }
  // 2. All renamed together: the only moment a kill can mix old and new.
  for (std::size_t i = 0; i < files.size(); ++i) {
    const std::string& name = files[i].first;
    if (::renameat(dir.fd(), Temporary(name).c_str(), dir.fd(), name.c_str()) != 0) {
      SetError(error, "cannot replace " + name + ": " + Reason(errno));
      // Starts at i because the temporaries before it have already become the real files, which
      // keep their new contents.
      for (std::size_t j = i; j < files.size(); ++j) ::unlinkat(dir.fd(), Temporary(files[j].first).c_str(), 0);
      ::fsync(dir.fd());
      return false;
    }
  }
  // 3. One folder flush makes every rename durable.
  if (::fsync(dir.fd()) != 0) {
    // The renames are done by now: false here means that the new files are in place but may not
    // survive a power loss.
    SetError(error, "cannot flush the folder " + folder + ": " + Reason(errno));
    return false;
  }
  return true;
}

bool Remove(const std::string& folder, const std::string& name, std::string* error) {
  Folder dir(folder);
  if (!dir.ok()) {
    if (dir.err() == ENOENT) return true;
    SetError(error, dir.error(folder));
    return false;
  }
  // With flags 0 a folder is not removed; the call fails and its reason is returned.
  if (::unlinkat(dir.fd(), name.c_str(), 0) != 0 && errno != ENOENT) {
    SetError(error, Reason(errno));
    return false;
  }
  return true;
}

bool EnsureFolder(const std::string& folder, std::string* error, bool* setAside) {
  if (setAside) *setAside = false;
  std::filesystem::path path(folder);
  while (!path.empty() && !path.has_filename()) path = path.parent_path();  // drop a trailing '/'
  if (path.empty()) return true;
  std::error_code ec;
  std::filesystem::create_directories(path.parent_path(), ec);
  if (ec) {
    SetError(error, "cannot create " + path.parent_path().string() + ": " + ec.message());
    return false;
  }
  struct stat st {};
  // lstat looks at the entry itself, so a symlink to a real folder is set aside as well.
  if (::lstat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) {
    // A symlink or a file where the folder belongs: kept aside, never followed.
    const std::string aside = path.string() + ".bad";
    if (::rename(path.c_str(), aside.c_str()) != 0) {
      SetError(error, path.string() + " is not a folder and cannot be set aside: " + Reason(errno));
      return false;
    }
    if (setAside) *setAside = true;
  }
  // EEXIST is the usual case, a folder from an earlier run; the open below then proves that it is
  // a real folder and can be used.
  if (::mkdir(path.c_str(), 0755) != 0 && errno != EEXIST) {
    SetError(error, "cannot create " + path.string() + ": " + Reason(errno));
    return false;
  }
  Folder check(path.string());
  if (!check.ok()) {
    SetError(error, check.error(path.string()));
    return false;
  }
  return true;
}

}  // namespace DeviceFiles
