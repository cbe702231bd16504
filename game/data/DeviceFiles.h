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
//  - WriteSet writes a set of several files all or nothing: every temporary
//    is written and fsynced, then a commit record naming the set (each file's
//    size and hash) is written and fsynced, then the folder; then the
//    temporaries are renamed, the folder fsynced again and the record
//    removed. RecoverSet, run at start-up before anything is read, finishes
//    the renames of a complete record and throws away an incomplete one with
//    its temporaries, so a kill at any instruction leaves the old set or the
//    new one. A set of one file needs no record (one rename is atomic).
//  - SetAside renames a file to "<name>.bad", or "<name>.bad.2", ".bad.3"
//    and on when older copies are there: it keeps the bytes without reading
//    them (so it needs no read permission and no free space), never replaces
//    an older copy, and keeps the newest kBadCopiesKept.
// Nothing here throws or logs; failures come back with the system's reason,
// so these calls may run on any thread.
#include <cstddef>
#include <cstdint>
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

// How many set-aside copies of one name are kept; a newer one drops the oldest.
inline constexpr int kBadCopiesKept = 3;

// Renames the entry to the next free numbered copy ("<name>.bad" for the first,
// then "<name>.bad.2", ...; `asName` gets the name used) and drops the oldest
// copies beyond kBadCopiesKept. False with the reason when it could not be
// done; the entry is then left as it was.
bool SetAside(const std::string& folder, const std::string& name, std::string* error = nullptr,
              std::string* asName = nullptr);

// Writes every (name, text) as described above. False with the reason when
// any part failed; when it fails before the renames no file was replaced.
using FileSet = std::vector<std::pair<std::string, std::string>>;
bool WriteSet(const std::string& folder, const FileSet& files, std::string* error = nullptr);

// The commit record of a set of several files, beside them in the folder.
inline constexpr const char* kCommitRecordName = "save_set.commit";

struct Recovery {
  enum class Outcome {
    Nothing,        // no record: at most stray temporaries were removed
    RolledForward,  // a complete record: its renames were finished
    Discarded,      // an incomplete record (or one whose files are not all there): removed with its temporaries
  };
  Outcome outcome = Outcome::Nothing;
  std::vector<std::string> files;  // the files renamed into place (RolledForward)
  std::string error;               // what went wrong, when something did
};

// Finishes or throws away an interrupted WriteSet in `folder`. `names` are
// the only files a record may name; the temporaries of all of them are
// removed afterwards. Idempotent: a kill during it leaves what the next run
// finishes the same way.
Recovery RecoverSet(const std::string& folder, const std::vector<std::string>& names);

// The hash a commit record gives each file (64-bit FNV-1a of the bytes).
std::uint64_t ContentHash(const std::string& text);

// Removes the entry (a file or a symlink, never what it points at). True when
// it is gone or was never there.
bool Remove(const std::string& folder, const std::string& name, std::string* error = nullptr);

// Makes sure `folder` (and its parents) exist and the folder itself is a real
// folder, not a symlink. An entry of that name that is not a folder is set
// aside as a numbered "<folder>.bad" copy first (`setAside` then true). False with the reason
// when there is no usable folder.
bool EnsureFolder(const std::string& folder, std::string* error = nullptr, bool* setAside = nullptr);

}  // namespace DeviceFiles
