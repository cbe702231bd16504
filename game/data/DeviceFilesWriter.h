#pragma once
// The writer of device file sets: takes a set of (name, text) made on the main
// thread and writes it with DeviceFiles::WriteSet (all or nothing), on a
// thread of its own so that no frame waits for a disk.
//
// Sets that queue up while one is being written are coalesced: a set still
// waiting is merged into the newer one (its files kept, the newer texts
// replacing theirs), so the newest holds everything the older held and none
// is dropped. A set that fails is kept and merged under the next one, so a
// file of a failed set is never left older than the rest of a later set; the
// failure is reported too (TakeOutcomes), so the caller forgets what the
// files hold and makes them again.
//
// Inline mode writes in the caller's thread, at once, with the same code: the
// browser build has no threads, and tests may ask for it. The writer never
// logs; everything comes back in its outcomes.
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "game/data/DeviceFiles.h"

namespace DeviceFiles {

enum class WriterMode {
  Thread,  // a writer thread: Submit returns at once
  Inline,  // Submit writes before it returns
};

// Inline where the build has no threads (a browser build without pthreads).
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
inline constexpr WriterMode kDefaultWriterMode = WriterMode::Inline;
#else
inline constexpr WriterMode kDefaultWriterMode = WriterMode::Thread;
#endif

// What became of one set written.
struct WriteOutcome {
  std::vector<std::string> names;  // the files of the set as written (merged sets: all of them)
  bool committed = false;          // the whole set is on the disk
  std::string error;               // why not, when not
  bool folderSetAside = false;     // the folder was not a folder and was set aside, a new one made
  bool folderMissing = false;      // the folder could not be made again
};

// Merges `newer` into `older`: older's files in their order with newer texts
// where newer has them, then newer's other files.
FileSet Merge(FileSet older, FileSet newer);

class Writer {
 public:
  Writer(std::string folder, WriterMode mode);
  // Writes what is still queued, then stops.
  ~Writer();
  Writer(const Writer&) = delete;
  Writer& operator=(const Writer&) = delete;

  const std::string& folder() const { return folder_; }
  WriterMode mode() const { return mode_; }

  // Hands a set over (see above). Inline: written before it returns.
  void Submit(FileSet files);
  // Returns once every set handed over so far is written or has failed.
  void Wait();
  // Whether outcomes are waiting to be taken (cheap; any thread).
  bool HasOutcomes();
  // The outcomes since the last call, in the order the sets were written.
  std::vector<WriteOutcome> TakeOutcomes();
  // Forgets a failed set kept for the next write (its files were deleted).
  void DropFailed();

 private:
  void Run();
  WriteOutcome Write(const FileSet& files);
  // Under the lock: the next set to write, with a failed one merged under it.
  FileSet TakeNext();
  void Finished(FileSet files, WriteOutcome outcome);

  const std::string folder_;
  const WriterMode mode_;
  std::mutex mutex_;
  std::condition_variable wake_;  // a set is waiting, or stop
  std::condition_variable idle_;  // nothing waiting and nothing being written
  std::optional<FileSet> waiting_;
  FileSet failed_;
  bool busy_ = false;
  bool stop_ = false;
  std::vector<WriteOutcome> outcomes_;
  std::atomic<bool> hasOutcomes_{false};
  std::thread thread_;
};

}  // namespace DeviceFiles
