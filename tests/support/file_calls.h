#pragma once
// Watches (and can cut short) the file calls that make a save durable: the
// test program defines fsync and renameat itself, so the game's calls come
// here first and then go to the system.
//
//   kp_test::FileCalls::Record();            // note every fsync and rename
//   ... save ...
//   kp_test::FileCalls::Renamed()            // names renamed to, in order
//   kp_test::FileCalls::ExitAtFsync(3);      // in a forked child: _exit(0) at the
//                                            // third fsync, as a kill would
#include <string>
#include <vector>

namespace kp_test::FileCalls {

void Record();                       // clears the log and starts noting calls
int Fsyncs();                        // fsync calls since Record()
std::vector<std::string> Renamed();  // new names of the renames since Record()
// The process ends (_exit(0)) at the nth fsync from now, before it runs.
void ExitAtFsync(int nth);

}  // namespace kp_test::FileCalls
