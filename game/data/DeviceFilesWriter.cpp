/*
 * Saves sets of files into one folder, on a background thread or, in Inline mode, within Submit
 * itself. Sets submitted while a write is running merge into one waiting set, so only the newest
 * text of each file is written next. A set that fails is kept and merged under the next one
 * submitted. The mutex guards this shared state but is released during disk work, and outcomes
 * queue up until TakeOutcomes collects them.
 */
#include "game/data/DeviceFilesWriter.h"

#include <algorithm>
#include <utility>

namespace DeviceFiles {

// The newer text wins and unmatched names are appended: {a:1, b:2} with {b:3, c:4} gives {a:1,
// b:3, c:4}.
FileSet Merge(FileSet older, FileSet newer) {
  for (auto& file : newer) {
    auto same = std::find_if(older.begin(), older.end(), [&](const auto& old) { return old.first == file.first; });
    if (same != older.end())
      same->second = std::move(file.second);
    else
      older.push_back(std::move(file));
  }
  return older;
}

Writer::Writer(std::string folder, WriterMode mode) : folder_(std::move(folder)), mode_(mode) {
  if (mode_ == WriterMode::Thread) thread_ = std::thread([this] { Run(); });
}

Writer::~Writer() {
  if (!thread_.joinable()) return;
  {
    std::lock_guard lock(mutex_);
    // Set under the lock, so Run cannot miss it between testing its condition and going to sleep.
    stop_ = true;
  }
  wake_.notify_one();
  thread_.join();
}

void Writer::Submit(FileSet files) {
  if (files.empty()) return;
  if (mode_ == WriterMode::Inline) {
    FileSet set;
    {
      std::lock_guard lock(mutex_);
      waiting_ = std::move(files);
      set = TakeNext();
    }
    WriteOutcome outcome = Write(set);
    std::lock_guard lock(mutex_);
    Finished(std::move(set), std::move(outcome));
    return;
  }
  {
    std::lock_guard lock(mutex_);
    waiting_ = waiting_ ? Merge(std::move(*waiting_), std::move(files)) : std::move(files);
  }
  wake_.notify_one();
}

void Writer::Wait() {
  std::unique_lock lock(mutex_);
  // During a write waiting_ is already empty, so busy_ must be checked too.
  idle_.wait(lock, [this] { return !waiting_ && !busy_; });
}

bool Writer::HasOutcomes() { return hasOutcomes_.load(std::memory_order_acquire); }

std::vector<WriteOutcome> Writer::TakeOutcomes() {
  std::lock_guard lock(mutex_);
  hasOutcomes_.store(false, std::memory_order_release);
  return std::exchange(outcomes_, {});
}

void Writer::DropFailed() {
  std::lock_guard lock(mutex_);
  failed_.clear();
}

// Call with mutex_ held and waiting_ filled.
FileSet Writer::TakeNext() {
  FileSet set = std::move(*waiting_);
  waiting_.reset();
  if (!failed_.empty()) set = Merge(std::exchange(failed_, {}), std::move(set));
  busy_ = true;
  return set;
}

void Writer::Finished(FileSet files, WriteOutcome outcome) {
  // Nothing retries this set by itself; it waits for the next Submit, unless DropFailed clears it.
  if (!outcome.committed) failed_ = std::move(files);
  outcomes_.push_back(std::move(outcome));
  hasOutcomes_.store(true, std::memory_order_release);
  busy_ = false;
}

void Writer::Run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stop_ || waiting_; });
    // A set still waiting at stop is written before the thread ends.
    if (!waiting_) return;  // stopped, with nothing left to write
    FileSet set = TakeNext();
    lock.unlock();
    WriteOutcome outcome = Write(set);
    lock.lock();
    Finished(std::move(set), std::move(outcome));
    if (!waiting_) idle_.notify_all();
  }
}

WriteOutcome Writer::Write(const FileSet& files) {
  WriteOutcome out;
  for (const auto& file : files) out.names.push_back(file.first);
  out.committed = WriteSet(folder_, files, &out.error);
  if (out.committed) return out;
  // The folder was made at start-up; only when a set cannot be written is it
  // made again (removed or replaced during the run) and the set tried once more.
  std::string folderError;
  if (!EnsureFolder(folder_, &folderError, &out.folderSetAside)) {
    out.folderMissing = true;
    out.error = folderError;
    return out;
  }
  out.error.clear();
  out.committed = WriteSet(folder_, files, &out.error);
  return out;
}

}  // namespace DeviceFiles
