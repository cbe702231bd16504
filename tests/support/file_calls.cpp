/*
 * Defines fsync and renameat with C linkage so that calls linked to those names land here, then
 * forwards them by raw syscall, since calling the library name would recurse. A call is counted
 * first, may end the process, is noted if the recording thread made it, and in fsync's case passes
 * the gate before reaching the kernel. Tests steer this through process-wide state: atomics for
 * counters and switches, one mutex for the rename log, another for the gate.
 */
#include "support/file_calls.h"

#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

std::atomic<bool> recording{false};
std::atomic<int> fsyncs{0};
std::atomic<int> exitAt{0};
std::atomic<int> renames{0};
std::atomic<int> exitAtRename{0};
std::atomic<int> onRecordingThread{0};
std::atomic<bool> skipSyncs{false};
std::mutex renamedMutex;
std::thread::id recordingThread;  // under renamedMutex
std::vector<std::string>& RenamedLog() {
  static std::vector<std::string> log;
  return log;
}

// The gate of HoldFsyncs.
std::mutex gateMutex;
std::condition_variable gateChanged;
bool holding = false;
int held = 0;
std::thread::id holder;

void PassGate() {
  std::unique_lock lock(gateMutex);
  // Lets the holder through: waiting here, it could never reach ReleaseFsyncs.
  if (!holding || std::this_thread::get_id() == holder) return;
  ++held;
  // Wakes everyone because WaitUntilHeld and the gated fsyncs share this variable; notify_one
  // might pick a gated thread, which would just sleep again.
  gateChanged.notify_all();
  gateChanged.wait(lock, [] { return !holding; });
  --held;
}

void NoteThread() {
  if (!recording) return;
  std::lock_guard lock(renamedMutex);
  if (std::this_thread::get_id() == recordingThread) ++onRecordingThread;
}

}  // namespace

namespace kp_test::FileCalls {

void Record() {
  fsyncs = 0;
  onRecordingThread = 0;
  {
    std::lock_guard lock(renamedMutex);
    RenamedLog().clear();
    recordingThread = std::this_thread::get_id();
  }
  recording = true;
}
int Fsyncs() { return fsyncs; }
std::vector<std::string> Renamed() {
  std::lock_guard lock(renamedMutex);
  return RenamedLog();
}
int OnRecordingThread() { return onRecordingThread; }
void ExitAtFsync(int nth) {
  // Fsyncs() reads this counter too, so it also restarts; with nth 3, two calls run and the third
  // exits.
  fsyncs = 0;
  exitAt = nth;
}
void ExitAtRename(int nth) {
  renames = 0;
  exitAtRename = nth;
}
void SkipSyncs() { skipSyncs = true; }
void HoldFsyncs() {
  std::lock_guard lock(gateMutex);
  holding = true;
  holder = std::this_thread::get_id();
}
void WaitUntilHeld() {
  std::unique_lock lock(gateMutex);
  gateChanged.wait(lock, [] { return held > 0; });
}
void ReleaseFsyncs() {
  {
    std::lock_guard lock(gateMutex);
    holding = false;
  }
  gateChanged.notify_all();
}

}  // namespace kp_test::FileCalls

extern "C" int fsync(int fd) {
  const int n = ++fsyncs;
  if (exitAt > 0 && n >= exitAt) _exit(0);
  NoteThread();
  PassGate();
  if (skipSyncs) return 0;
  return static_cast<int>(::syscall(SYS_fsync, fd));
}

extern "C" int renameat(int oldDir, const char* oldPath, int newDir, const char* newPath) {
  const int n = ++renames;
  if (exitAtRename > 0 && n >= exitAtRename) _exit(0);
  NoteThread();
  // Logged before the syscall, so a rename that fails is listed too.
  if (recording) {
    std::lock_guard lock(renamedMutex);
    RenamedLog().emplace_back(newPath);
  }
  return static_cast<int>(::syscall(SYS_renameat, oldDir, oldPath, newDir, newPath));
}
