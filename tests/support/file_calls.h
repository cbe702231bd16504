#pragma once
// Watches (and can cut short) the file calls that make a save durable: the
// test program defines fsync and renameat itself, so the game's calls come
// here first and then go to the system.
//
//   kp_test::FileCalls::Record();            // note every fsync and rename
//   ... save ...
//   kp_test::FileCalls::Renamed()            // names renamed to, in order
//   kp_test::FileCalls::OnRecordingThread()  // calls made by the thread that called Record()
//   kp_test::FileCalls::ExitAtFsync(3);      // in a forked child: _exit(0) at the
//                                            // third fsync, as a kill would
//   kp_test::FileCalls::ExitAtRename(2);     // likewise at the second rename
//   kp_test::FileCalls::HoldFsyncs();        // fsyncs of other threads wait (a busy writer)
//   kp_test::FileCalls::WaitUntilHeld();     //   until one of them is waiting
//   kp_test::FileCalls::ReleaseFsyncs();     //   and on
#include <string>
#include <vector>

namespace kp_test::FileCalls {

void Record();                       // clears the log and starts noting calls
int Fsyncs();                        // fsync calls since Record()
std::vector<std::string> Renamed();  // new names of the renames since Record()
int OnRecordingThread();             // fsyncs and renames since Record() made on the thread that called it
// The process ends (_exit(0)) at the nth fsync from now, before it runs.
void ExitAtFsync(int nth);
// The process ends (_exit(0)) at the nth rename from now, before it runs.
void ExitAtRename(int nth);
// From now on fsync returns without asking the disk (for kill tests: a killed
// process loses nothing it wrote, synced or not).
void SkipSyncs();
// From now on an fsync on any thread but this one waits for ReleaseFsyncs.
void HoldFsyncs();
void WaitUntilHeld();  // returns once some fsync is waiting
void ReleaseFsyncs();

}  // namespace kp_test::FileCalls
