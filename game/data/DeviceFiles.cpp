#include "game/data/DeviceFiles.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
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
  // `followLast`: the folder's own name may be a symlink (only for the folder
  // above the data folder, which the platform gives us).
  explicit Folder(const std::string& path, bool followLast = false)
      : fd_(::open(path.empty() ? "." : path.c_str(),
                   O_RDONLY | O_DIRECTORY | O_CLOEXEC | (followLast ? 0 : O_NOFOLLOW))),
        err_(fd_ < 0 ? errno : 0) {}
  ~Folder() {
    if (fd_ >= 0) ::close(fd_);
  }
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

// Writes a fresh file (created exclusively, never through a symlink) and
// fsyncs it. False with the reason.
bool WriteFresh(int dir, const std::string& name, const std::string& text, std::string* error) {
  Fd file(::openat(dir, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
  if (file.get() < 0) {
    SetError(error, "cannot create " + name + ": " + Reason(errno));
    return false;
  }
  const bool written = WriteAll(file.get(), text) && ::fsync(file.get()) == 0;
  const int writeErr = errno;
  if (!file.Close() || !written) {
    SetError(error, "cannot write " + name + ": " + Reason(written ? errno : writeErr));
    return false;
  }
  return true;
}

ReadResult ReadIn(int dir, const std::string& name, std::size_t maxBytes);

// --- the commit record -------------------------------------------------------
//
//   knotty-paws save set
//   core_data.txt 1234 0123456789abcdef      one line a file: name, size, ContentHash
//   cat_data.txt 88 fedcba9876543210
//   end 2 0011223344556677                   the count, and the hash of every line above
//
// A record is complete only when the last line is there and both the count
// and the hash agree, so one cut short anywhere reads as incomplete.

constexpr const char* kRecordHead = "knotty-paws save set\n";
constexpr std::size_t kMaxRecordBytes = 64 * 1024;

std::string Hex(std::uint64_t v) {
  static const char digits[] = "0123456789abcdef";
  std::string out(16, '0');
  for (int i = 15; i >= 0; --i, v >>= 4) out[static_cast<std::size_t>(i)] = digits[v & 0xf];
  return out;
}

std::string RecordText(const FileSet& files) {
  std::string text = kRecordHead;
  for (const auto& [name, content] : files)
    text += name + " " + std::to_string(content.size()) + " " + Hex(ContentHash(content)) + "\n";
  text += "end " + std::to_string(files.size()) + " " + Hex(ContentHash(text)) + "\n";
  return text;
}

struct RecordEntry {
  std::string name;
  std::size_t size = 0;
  std::string hash;
};

// The entries of a complete record whose names are all among `allowed` (each
// once); nothing when the record is incomplete or names anything else.
std::optional<std::vector<RecordEntry>> ParseRecord(const std::string& text, const std::vector<std::string>& allowed) {
  if (text.rfind(kRecordHead, 0) != 0) return std::nullopt;
  std::vector<RecordEntry> entries;
  std::size_t at = std::strlen(kRecordHead);
  for (;;) {
    const std::size_t end = text.find('\n', at);
    if (end == std::string::npos) return std::nullopt;  // cut short
    const std::string line = text.substr(at, end - at);
    const std::size_t a = line.find(' '), b = a == std::string::npos ? a : line.find(' ', a + 1);
    if (b == std::string::npos || line.find(' ', b + 1) != std::string::npos) return std::nullopt;
    const std::string first = line.substr(0, a), second = line.substr(a + 1, b - a - 1), third = line.substr(b + 1);
    if (second.empty() || second.size() > 12 || second.find_first_not_of("0123456789") != std::string::npos ||
        third.size() != 16 || third.find_first_not_of("0123456789abcdef") != std::string::npos)
      return std::nullopt;
    const std::size_t number = std::stoull(second);
    if (first == "end") {
      if (end + 1 != text.size() || number != entries.size() || entries.empty() ||
          third != Hex(ContentHash(text.substr(0, at))))
        return std::nullopt;
      return entries;
    }
    if (std::find(allowed.begin(), allowed.end(), first) == allowed.end()) return std::nullopt;
    for (const RecordEntry& e : entries)
      if (e.name == first) return std::nullopt;
    entries.push_back({first, number, third});
    at = end + 1;
  }
}

// Whether `name` in the folder is a regular file holding exactly what the entry says.
bool Holds(int dir, const std::string& name, const RecordEntry& entry) {
  const ReadResult read = ReadIn(dir, name, entry.size);
  return read.state == State::Regular && read.text.size() == entry.size && Hex(ContentHash(read.text)) == entry.hash;
}

// Removes an entry of any kind but a folder that is not empty.
void RemoveEntry(int dir, const std::string& name) {
  if (::unlinkat(dir, name.c_str(), 0) != 0 && (errno == EISDIR || errno == EPERM))
    ::unlinkat(dir, name.c_str(), AT_REMOVEDIR);
}

// --- numbered copies ------------------------------------------------------------

std::string CopyName(const std::string& name, long number) {
  return number == 1 ? name + ".bad" : name + ".bad." + std::to_string(number);
}

// The numbers of the set-aside copies of `name` in the folder, ascending.
std::vector<long> CopyNumbers(int dir, const std::string& name) {
  std::vector<long> out;
  const int listed = ::dup(dir);
  if (listed < 0) return out;
  DIR* d = ::fdopendir(listed);
  if (!d) {
    ::close(listed);
    return out;
  }
  const std::string first = name + ".bad", prefix = first + ".";
  while (const dirent* e = ::readdir(d)) {
    const std::string entry = e->d_name;
    if (entry == first) {
      out.push_back(1);
    } else if (entry.rfind(prefix, 0) == 0) {
      const std::string digits = entry.substr(prefix.size());
      if (!digits.empty() && digits.size() <= 9 && digits[0] != '0' &&
          digits.find_first_not_of("0123456789") == std::string::npos) {
        const long n = std::stol(digits);
        if (n >= 2) out.push_back(n);
      }
    }
  }
  ::closedir(d);
  std::sort(out.begin(), out.end());
  return out;
}

// A rename that never replaces what is at the new name.
int RenameNoReplace(int dir, const std::string& from, const std::string& to) {
#if defined(RENAME_NOREPLACE)
  if (::renameat2(dir, from.c_str(), dir, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return errno;
#endif
  // A system or file system without RENAME_NOREPLACE: look first (the folder is ours alone).
  struct stat st {};
  if (::fstatat(dir, to.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) return EEXIST;
  return ::renameat(dir, from.c_str(), dir, to.c_str()) == 0 ? 0 : errno;
}

bool SetAsideIn(int dir, const std::string& name, std::string* error, std::string* asName) {
  std::vector<long> numbers = CopyNumbers(dir, name);
  long next = numbers.empty() ? 1 : numbers.back() + 1;
  int err = EEXIST;
  for (int attempt = 0; attempt < 8 && err == EEXIST; ++attempt, ++next) {
    err = RenameNoReplace(dir, name, CopyName(name, next));
    if (err == 0) break;
  }
  if (err != 0) {
    SetError(error, Reason(err));
    return false;
  }
  if (asName) *asName = CopyName(name, next);
  numbers.push_back(next);
  // The oldest beyond the few kept go; one that cannot be removed (a folder
  // with something in it) stays.
  for (std::size_t i = 0; i + kBadCopiesKept < numbers.size(); ++i) RemoveEntry(dir, CopyName(name, numbers[i]));
  ::fsync(dir);
  return true;
}

}  // namespace

std::uint64_t ContentHash(const std::string& text) {
  std::uint64_t h = 1469598103934665603ull;
  for (unsigned char c : text) {
    h ^= c;
    h *= 1099511628211ull;
  }
  return h;
}

ReadResult Read(const std::string& folder, const std::string& name, std::size_t maxBytes) {
  Folder dir(folder);
  if (!dir.ok()) {
    ReadResult out;
    out.state = dir.err() == ENOENT ? State::Missing : State::Unreadable;
    out.error = dir.error(folder);
    return out;
  }
  return ReadIn(dir.fd(), name, maxBytes);
}

namespace {

ReadResult ReadIn(int dir, const std::string& name, std::size_t maxBytes) {
  ReadResult out;
  struct stat st {};
  if (::fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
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
  Fd file(::openat(dir, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
  if (file.get() < 0) {
    out.state = errno == ENOENT ? State::Missing : errno == ELOOP ? State::NotRegular : State::Unreadable;
    out.error = Reason(errno);
    return out;
  }
  if (::fstat(file.get(), &st) != 0 || !S_ISREG(st.st_mode)) {
    out.state = State::NotRegular;
    out.error = "it is not a regular file";
    return out;
  }
  if (static_cast<std::size_t>(st.st_size) > maxBytes) {
    out.state = State::TooBig;
    out.error = "it holds " + std::to_string(st.st_size) + " bytes, more than " + std::to_string(maxBytes);
    return out;
  }
  std::string text;
  text.resize(static_cast<std::size_t>(st.st_size));
  std::size_t got = 0;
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

}  // namespace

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

bool SetAside(const std::string& folder, const std::string& name, std::string* error, std::string* asName) {
  Folder dir(folder);
  if (!dir.ok()) {
    SetError(error, dir.error(folder));
    return false;
  }
  return SetAsideIn(dir.fd(), name, error, asName);
}

bool WriteSet(const std::string& folder, const FileSet& files, std::string* error) {
  if (files.empty()) return true;
  Folder dir(folder);
  if (!dir.ok()) {
    SetError(error, dir.error(folder));
    return false;
  }
  const bool withRecord = files.size() > 1;
  auto dropTemporaries = [&](std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) ::unlinkat(dir.fd(), Temporary(files[i].first).c_str(), 0);
  };

  // 1. Every temporary written and on the disk before anything is replaced.
  for (std::size_t i = 0; i < files.size(); ++i) {
    const auto& [name, text] = files[i];
    ::unlinkat(dir.fd(), Temporary(name).c_str(), 0);  // a leftover of a failed save (or anything put there)
    if (!WriteFresh(dir.fd(), Temporary(name), text, error)) {
      dropTemporaries(i + 1);
      return false;
    }
  }
  // 2. The commit record, then the folder: from here on the new set is the one
  //    a start-up finishes, whatever happens to this process.
  if (withRecord) {
    ::unlinkat(dir.fd(), kCommitRecordName, 0);
    if (!WriteFresh(dir.fd(), kCommitRecordName, RecordText(files), error)) {
      ::unlinkat(dir.fd(), kCommitRecordName, 0);
      dropTemporaries(files.size());
      return false;
    }
    if (::fsync(dir.fd()) != 0) {
      SetError(error, "cannot flush the folder " + folder + ": " + Reason(errno));
      ::unlinkat(dir.fd(), kCommitRecordName, 0);
      dropTemporaries(files.size());
      return false;
    }
  }
  // 3. The renames. One that fails leaves the record and the temporaries
  //    still to be renamed, for the next save (which writes these files again)
  //    or the next start-up (which finishes them) to complete the set.
  for (std::size_t i = 0; i < files.size(); ++i) {
    const std::string& name = files[i].first;
    if (::renameat(dir.fd(), Temporary(name).c_str(), dir.fd(), name.c_str()) != 0) {
      SetError(error, "cannot replace " + name + ": " + Reason(errno));
      if (!withRecord) dropTemporaries(1);
      return false;
    }
  }
  // 4. One folder flush makes every rename durable; then the record goes (a
  //    record left over by a power cut names texts the files already hold,
  //    so finishing it again changes nothing).
  const bool flushed = ::fsync(dir.fd()) == 0;
  const int flushErr = errno;
  if (withRecord) ::unlinkat(dir.fd(), kCommitRecordName, 0);
  if (!flushed) {
    SetError(error, "cannot flush the folder " + folder + ": " + Reason(flushErr));
    return false;
  }
  return true;
}

Recovery RecoverSet(const std::string& folder, const std::vector<std::string>& names) {
  Recovery out;
  Folder dir(folder);
  if (!dir.ok()) {
    if (dir.err() != ENOENT) out.error = dir.error(folder);
    return out;
  }
  auto removeTemporaries = [&] {
    for (const std::string& name : names) ::unlinkat(dir.fd(), Temporary(name).c_str(), 0);
  };
  auto discard = [&](const std::string& why) {
    removeTemporaries();
    RemoveEntry(dir.fd(), kCommitRecordName);
    ::fsync(dir.fd());
    out.outcome = Recovery::Outcome::Discarded;
    out.error = why;
    return out;
  };

  const ReadResult record = ReadIn(dir.fd(), kCommitRecordName, kMaxRecordBytes);
  if (record.state == State::Missing) {
    removeTemporaries();  // of a save cut short before its record (or of a one-file save)
    return out;
  }
  if (record.state != State::Regular) return discard("the commit record cannot be read: " + record.error);
  const auto entries = ParseRecord(record.text, names);
  if (!entries) return discard("");
  // Complete only if every file of the set is there, as its temporary or
  // already renamed; otherwise the renames never began.
  std::vector<bool> pending;
  for (const RecordEntry& entry : *entries) {
    const bool temporary = Holds(dir.fd(), Temporary(entry.name), entry);
    if (!temporary && !Holds(dir.fd(), entry.name, entry)) return discard("");
    pending.push_back(temporary);
  }
  for (std::size_t i = 0; i < entries->size(); ++i) {
    if (!pending[i]) continue;
    const std::string& name = (*entries)[i].name;
    if (::renameat(dir.fd(), Temporary(name).c_str(), dir.fd(), name.c_str()) != 0) {
      out.outcome = Recovery::Outcome::RolledForward;
      out.error = "cannot replace " + name + ": " + Reason(errno);
      return out;  // the record stays: the next start-up tries again
    }
    out.files.push_back(name);
  }
  ::fsync(dir.fd());
  ::unlinkat(dir.fd(), kCommitRecordName, 0);
  removeTemporaries();
  ::fsync(dir.fd());
  out.outcome = Recovery::Outcome::RolledForward;
  return out;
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
  if (::lstat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) {
    // A symlink or a file where the folder belongs: kept aside, never followed.
    const std::string parent = path.has_parent_path() ? path.parent_path().string() : ".";
    Folder above(parent, true);
    std::string why;
    if (!above.ok() || !SetAsideIn(above.fd(), path.filename().string(), &why, nullptr)) {
      SetError(error, path.string() + " is not a folder and cannot be set aside: " +
                          (above.ok() ? why : above.error(parent)));
      return false;
    }
    if (setAside) *setAside = true;
  }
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
