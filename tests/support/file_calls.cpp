/*
 * Takes the place of the C library's fsync and renameat, counting syncs and, while recording,
 * logging rename targets, before issuing the raw system call; calling the library names here would
 * recurse.
 */
#include "support/file_calls.h"

#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <mutex>

namespace {

std::atomic<bool> recording{false};
std::atomic<int> fsyncs{0};
std::atomic<int> exitAt{0};
std::mutex renamedMutex;
std::vector<std::string>& RenamedLog() {
  static std::vector<std::string> log;
  return log;
}

}  // namespace

namespace kp_test::FileCalls {

void Record() {
  fsyncs = 0;
  {
    std::lock_guard lock(renamedMutex);
    RenamedLog().clear();
  }
  recording = true;
}
int Fsyncs() { return fsyncs; }
std::vector<std::string> Renamed() {
  std::lock_guard lock(renamedMutex);
  return RenamedLog();
}
void ExitAtFsync(int nth) {
  fsyncs = 0;
  exitAt = nth;
}

}  // namespace kp_test::FileCalls

extern "C" int fsync(int fd) {
  const int n = ++fsyncs;
  // With exitAt at 3, calls 1 and 2 go through and the third ends the process unsynced; zero turns
  // this off.
  if (exitAt > 0 && n >= exitAt) _exit(0);
  return static_cast<int>(::syscall(SYS_fsync, fd));
}

extern "C" int renameat(int oldDir, const char* oldPath, int newDir, const char* newPath) {
  if (recording) {
    std::lock_guard lock(renamedMutex);
    // Logged before the call, so a rename that fails is listed too.
    RenamedLog().emplace_back(newPath);
  }
  return static_cast<int>(::syscall(SYS_renameat, oldDir, oldPath, newDir, newPath));
}
