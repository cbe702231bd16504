// The file layer under device storage: sets of files committed through a
// record, the start-up's finishing of a set cut short, numbered set-aside
// copies, and the writer that takes sets off the main thread.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "game/data/DeviceFiles.h"
#include "game/data/DeviceFilesWriter.h"
#include "support/file_calls.h"
#include "support/files.h"

namespace {

namespace fs = std::filesystem;
using DeviceFiles::FileSet;
using DeviceFiles::Recovery;
using DeviceFiles::WriterMode;

// A folder of its own, with helpers to look at every entry in it.
struct Folder {
  fs::path dir;
  Folder() {
    // mkdtemp writes the unique name over the XXXXXX, so the pattern has to be a writable array
    // and not a literal.
    char pattern[] = "/tmp/kp-files-XXXXXX";
    dir = ::mkdtemp(pattern);
  }
  ~Folder() {
    // With an error_code, a failed removal is reported there instead of being thrown out of a
    // destructor.
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;
  std::string path() const { return dir.string(); }
  std::string Read(const std::string& name) const { return kp_test::ReadAll(dir / name); }
  void Write(const std::string& name, const std::string& text) const { kp_test::WriteAll(dir / name, text); }
  // Every regular file, by name.
  std::map<std::string, std::string> Files() const {
    // Folders are left out, so a folder that a test puts in the way of a name does not show up
    // here.
    std::map<std::string, std::string> out;
    for (const auto& e : fs::directory_iterator(dir))
      if (e.is_regular_file()) out[e.path().filename().string()] = Read(e.path().filename().string());
    return out;
  }
  // Leaves exactly `files` in the folder: whatever an earlier case left goes first, folders
  // included.
  void Restore(const std::map<std::string, std::string>& files) const {
    for (const auto& e : fs::directory_iterator(dir)) fs::remove_all(e.path());
    for (const auto& [name, text] : files) Write(name, text);
  }
};

const std::vector<std::string> kNames{"a.txt", "b.txt", "c.txt"};

// Set("old") holds "old of a.txt" and so on, so each text tells both its save and its file. A tag
// must contain no space, because the random-kill test reads it back up to the first one.
FileSet Set(const std::string& tag) {
  FileSet out;
  for (const auto& name : kNames) out.emplace_back(name, tag + " of " + name);
  return out;
}

std::map<std::string, std::string> AsFiles(const FileSet& set) { return {set.begin(), set.end()}; }

// Runs `work` in a forked child; true when the child ended at a planted exit
// (_exit(0)) rather than finishing the work.
bool KilledDuring(const std::function<void()>& plant, const std::function<void()>& work) {
  const pid_t child = fork();
  if (child == 0) {
    plant();
    work();
    // Exit code 3 tells finished work from the planted exit's 0. _exit runs no destructors of the
    // caller's objects, so the child does not delete the folder the parent still uses.
    _exit(3);
  }
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status));
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST(CommitRecord, EveryCutOfTheRecordLeavesTheOldSetAndOnlyTheWholeRecordTheNew) {
  Folder folder;
  const FileSet oldSet = Set("old"), newSet = Set("new");
  folder.Restore(AsFiles(oldSet));
  // Temporaries and a whole record, as a kill at the record's fsync leaves them.
  ASSERT_TRUE(KilledDuring([] { kp_test::FileCalls::ExitAtFsync(4); },
                           [&] { DeviceFiles::WriteSet(folder.path(), newSet); }));
  // WriteSet syncs the three temporaries first, so the fourth fsync is the record's. The folder
  // now holds the old files, three temporaries and the record.
  const auto leftByKill = folder.Files();
  ASSERT_EQ(leftByKill.count(DeviceFiles::kCommitRecordName), 1u);
  const std::string record = leftByKill.at(DeviceFiles::kCommitRecordName);

  // The loop includes the full length, so its last pass has the whole record. A cut of 0 leaves an
  // empty record file, which still has to count as Discarded and not as Nothing.
  for (std::size_t cut = 0; cut <= record.size(); ++cut) {
    SCOPED_TRACE("the record cut after " + std::to_string(cut) + " of " + std::to_string(record.size()) + " bytes");
    auto files = leftByKill;
    files[DeviceFiles::kCommitRecordName] = record.substr(0, cut);
    folder.Restore(files);
    const Recovery recovery = DeviceFiles::RecoverSet(folder.path(), kNames);
    const bool whole = cut == record.size();
    EXPECT_EQ(recovery.outcome, whole ? Recovery::Outcome::RolledForward : Recovery::Outcome::Discarded);
    EXPECT_EQ(folder.Files(), AsFiles(whole ? newSet : oldSet)) << "no temporary or record is left either";
  }

  // A whole record that does not fit what is there: thrown away.
  struct Case {
    const char* name;
    std::function<void(std::map<std::string, std::string>&)> spoil;
  };
  const Case spoiled[] = {
      {"a temporary changed", [](auto& f) { f["b.txt.tmp"] += "!"; }},
      {"a temporary missing", [](auto& f) { f.erase("c.txt.tmp"); }},
      {"a hash digit changed",
       [](auto& f) {
         auto& r = f[DeviceFiles::kCommitRecordName];
         // Steps over "a.txt " and the field after it to the first character of the next field.
         // Flipping the lowest bit changes that character whatever it is and keeps the length: '4'
         // becomes '5'.
         r[r.find(' ', r.find("a.txt ") + 6) + 1] ^= 1;
       }},
      {"a name outside the set",
       [](auto& f) {
         auto& r = f[DeviceFiles::kCommitRecordName];
         // "../xy" is as long as "a.txt", so the record keeps its length and only the name is
         // wrong. Were the name followed, a file would land outside the folder, which the check
         // after the loop looks for.
         r.replace(r.find("a.txt"), 5, "../xy");
       }},
  };
  for (const Case& c : spoiled) {
    SCOPED_TRACE(c.name);
    auto files = leftByKill;
    c.spoil(files);
    folder.Restore(files);
    EXPECT_EQ(DeviceFiles::RecoverSet(folder.path(), kNames).outcome, Recovery::Outcome::Discarded);
    EXPECT_EQ(folder.Files(), AsFiles(oldSet));
  }
  EXPECT_FALSE(fs::exists(folder.dir / "../xy"));

  // Nothing to finish: stray temporaries go, the files stay.
  auto stray = AsFiles(oldSet);
  // Without a record there is no set to finish, so a temporary is a leftover whatever it holds.
  stray["a.txt.tmp"] = "half";
  folder.Restore(stray);
  EXPECT_EQ(DeviceFiles::RecoverSet(folder.path(), kNames).outcome, Recovery::Outcome::Nothing);
  EXPECT_EQ(folder.Files(), AsFiles(oldSet));
}

TEST(CommitRecord, ASetOfOneFileIsRenamedWithoutARecord) {
  Folder folder;
  kp_test::FileCalls::Record();
  // A single rename replaces the file in one step, so there is no mix of old and new for a record
  // to prevent.
  ASSERT_TRUE(DeviceFiles::WriteSet(folder.path(), {{"a.txt", "one"}}));
  EXPECT_EQ(kp_test::FileCalls::Renamed(), std::vector<std::string>{"a.txt"});
  EXPECT_EQ(kp_test::FileCalls::Fsyncs(), 2) << "the file and the folder";
  EXPECT_EQ(folder.Files(), (std::map<std::string, std::string>{{"a.txt", "one"}}));
}

// Kills at random moments of a loop of saves: after the start-up's finishing,
// the three files always come from one save.
TEST(CommitRecord, RandomKillsDuringSavesLeaveTheFilesOfOneSave) {
  Folder folder;
  std::mt19937 random(7);
  for (int round = 0; round < 30; ++round) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // The child never leaves this loop; only the kill ends it. Each round counts generations
      // from 0 again, over whatever files the round before left.
      for (int generation = 0;; ++generation) DeviceFiles::WriteSet(folder.path(), Set(std::to_string(generation)));
    }
    std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(200, 4000)(random)));
    kill(child, SIGKILL);
    int status = 0;
    // The child has to be gone before recovery touches the folder. The outcome of RecoverSet is
    // not checked, since the kill may fall at any step; only the files afterwards matter.
    waitpid(child, &status, 0);
    DeviceFiles::RecoverSet(folder.path(), kNames);
    const auto files = folder.Files();
    SCOPED_TRACE("round " + std::to_string(round));
    if (files.empty()) continue;  // killed before the first save was whole
    ASSERT_EQ(files.size(), 3u);
    // "12 of a.txt" gives the tag 12. Rebuilding the whole set from it exposes a file that came
    // from another save.
    const std::string tag = files.at("a.txt").substr(0, files.at("a.txt").find(' '));
    EXPECT_EQ(files, AsFiles(Set(tag)));
  }
}

TEST(SetAsideCopies, EachDamagedCopyIsKeptUnderItsOwnNumberAndOnlyTheNewestFew) {
  struct Case {
    const char* name;
    std::vector<std::string> before;  // entries already there
    int times;                        // damaged files set aside one after another
    std::vector<std::string> after;   // every entry then
  };
  // The plain f.bad counts as number 1, so the next copy is f.bad.2. Three copies stay and the
  // lowest numbers go first: five in a row leave 3, 4 and 5. A new number follows the highest
  // present, so after f.bad.7 comes 8 and the gap below stays. f.bad.02 and f.bad.x do not count,
  // so f.bad is still free, and they are not removed.
  const Case cases[] = {
      {"the first", {}, 1, {"f.bad"}},
      {"a second keeps the first", {}, 2, {"f.bad", "f.bad.2"}},
      {"the newest three are kept", {}, 5, {"f.bad.3", "f.bad.4", "f.bad.5"}},
      {"the oldest goes", {"f.bad", "f.bad.2", "f.bad.3"}, 1, {"f.bad.2", "f.bad.3", "f.bad.4"}},
      {"numbers go on after the highest", {"f.bad.7"}, 1, {"f.bad.7", "f.bad.8"}},
      {"other names are not copies", {"f.bad.02", "f.bad.x", "g.bad"}, 1, {"f.bad", "f.bad.02", "f.bad.x", "g.bad"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Folder folder;
    for (const auto& name : c.before) folder.Write(name, "older");
    for (int i = 1; i <= c.times; ++i) {
      folder.Write("f", "damaged " + std::to_string(i));
      std::string as;
      ASSERT_TRUE(DeviceFiles::SetAside(folder.path(), "f", nullptr, &as));
      EXPECT_EQ(folder.Read(as), "damaged " + std::to_string(i)) << as;
    }
    std::vector<std::string> entries;
    for (const auto& [name, text] : folder.Files()) entries.push_back(name);
    auto expected = c.after;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(entries, expected);
  }
}

TEST(SetAsideCopies, AFolderOfOlderCopiesIsCountedAndNeverEmptiedToMakeRoom) {
  Folder folder;
  kp_test::WriteAll(folder.dir / "f.bad" / "inside", "x");  // a folder set aside earlier
  // `i` is the number each new copy should get, as the folder f.bad is the first. The last pass
  // makes four copies, one over the three kept, and the oldest is the folder; its content has to
  // survive even so.
  for (int i = 2; i <= 4; ++i) {
    folder.Write("f", "damaged");
    ASSERT_TRUE(DeviceFiles::SetAside(folder.path(), "f"));
  }
  EXPECT_EQ(kp_test::ReadAll(folder.dir / "f.bad" / "inside"), "x");
  EXPECT_TRUE(fs::exists(folder.dir / "f.bad.4"));
}

// --- the writer -------------------------------------------------------------------

TEST(SetsMerged, TheNewerTextWinsAndNoFileOfTheOlderSetIsDropped) {
  const FileSet older{{"a", "1"}, {"b", "1"}};
  const FileSet newer{{"c", "2"}, {"a", "2"}};
  // Names keep the older set's order and new ones follow, so c comes last although `newer` lists
  // it first.
  EXPECT_EQ(DeviceFiles::Merge(older, newer), (FileSet{{"a", "2"}, {"b", "1"}, {"c", "2"}}));
  EXPECT_EQ(DeviceFiles::Merge({}, newer), newer);
  EXPECT_EQ(DeviceFiles::Merge(older, {}), older);
}

TEST(SaveWriter, SetsThatQueueWhileOneIsWrittenGoAsOneHoldingAllOfThem) {
  Folder folder;
  // Comes before the writer exists, so that its first fsync is sure to be held.
  kp_test::FileCalls::HoldFsyncs();
  DeviceFiles::Writer writer(folder.path(), WriterMode::Thread);
  writer.Submit({{"a.txt", "first"}, {"b.txt", "first"}});
  // Without this wait the later sets could join the first before it is taken up, leaving fewer
  // outcomes than the two expected below.
  kp_test::FileCalls::WaitUntilHeld();  // the writer is busy with the first set
  writer.Submit({{"b.txt", "second"}, {"c.txt", "second"}});
  writer.Submit({{"a.txt", "third"}});
  kp_test::FileCalls::ReleaseFsyncs();
  writer.Wait();
  EXPECT_EQ(folder.Files(), (std::map<std::string, std::string>{{"a.txt", "third"}, {"b.txt", "second"}, {"c.txt", "second"}}));
  const auto outcomes = writer.TakeOutcomes();
  ASSERT_EQ(outcomes.size(), 2u);
  EXPECT_TRUE(outcomes[0].committed && outcomes[1].committed);
  EXPECT_EQ(outcomes[1].names, (std::vector<std::string>{"b.txt", "c.txt", "a.txt"}));
  EXPECT_FALSE(writer.HasOutcomes());
}

TEST(SaveWriter, WhatIsQueuedAtTheEndIsWrittenBeforeTheWriterGoes) {
  Folder folder;
  kp_test::FileCalls::HoldFsyncs();
  {
    DeviceFiles::Writer writer(folder.path(), WriterMode::Thread);
    writer.Submit({{"a.txt", "first"}});
    kp_test::FileCalls::WaitUntilHeld();
    writer.Submit({{"b.txt", "queued"}});
    // Has to come before the scope ends: the writer finishes the queued set as it is destroyed,
    // and it cannot while its fsyncs are held.
    kp_test::FileCalls::ReleaseFsyncs();
  }
  EXPECT_EQ(folder.Files(), (std::map<std::string, std::string>{{"a.txt", "first"}, {"b.txt", "queued"}}));
}

class SaveWriterModes : public ::testing::TestWithParam<WriterMode> {};

TEST_P(SaveWriterModes, AFailedSetIsReportedAndWrittenAgainUnderTheNextOne) {
  Folder folder;
  // A folder cannot be opened for writing as a file, and the file inside keeps a plain remove from
  // clearing it away.
  kp_test::WriteAll(folder.dir / "b.txt.tmp" / "in-the-way", "x");  // no temporary can be made for b
  DeviceFiles::Writer writer(folder.path(), GetParam());
  writer.Submit({{"a.txt", "won a cat"}, {"b.txt", "the cat"}});
  writer.Wait();
  auto outcomes = writer.TakeOutcomes();
  ASSERT_EQ(outcomes.size(), 1u);
  EXPECT_FALSE(outcomes[0].committed);
  EXPECT_NE(outcomes[0].error.find("b.txt.tmp"), std::string::npos) << outcomes[0].error;
  EXPECT_EQ(outcomes[0].names, (std::vector<std::string>{"a.txt", "b.txt"}));
  // Files() passes over the blocking folder, so an empty map also means that no temporary of a.txt
  // is left behind.
  EXPECT_EQ(folder.Files(), (std::map<std::string, std::string>{})) << "nothing of the failed set replaced";

  // The next set names only a; b goes with it, so a is never newer than b.
  fs::remove_all(folder.dir / "b.txt.tmp");
  writer.Submit({{"a.txt", "won a cat, then more stars"}});
  writer.Wait();
  outcomes = writer.TakeOutcomes();
  ASSERT_EQ(outcomes.size(), 1u);
  EXPECT_TRUE(outcomes[0].committed);
  EXPECT_EQ(folder.Files(),
            (std::map<std::string, std::string>{{"a.txt", "won a cat, then more stars"}, {"b.txt", "the cat"}}));

  // Dropped, a failed set is not written again.
  kp_test::WriteAll(folder.dir / "c.txt.tmp" / "in-the-way", "x");
  writer.Submit({{"c.txt", "gone"}});
  writer.Wait();
  // Comes after Wait, because on the writer thread the set may not have failed any earlier.
  writer.DropFailed();
  fs::remove_all(folder.dir / "c.txt.tmp");
  // Nothing blocks c's temporary any more, so if the failed set were still remembered, this save
  // would write c.txt.
  writer.Submit({{"a.txt", "after"}});
  writer.Wait();
  EXPECT_FALSE(fs::exists(folder.dir / "c.txt"));
}

// Each SaveWriterModes test runs once per mode, so failures have to be handled alike on the writer
// thread and inline.
INSTANTIATE_TEST_SUITE_P(Modes, SaveWriterModes, ::testing::Values(WriterMode::Thread, WriterMode::Inline),
                         [](const auto& info) { return info.param == WriterMode::Thread ? "Thread" : "Inline"; });

TEST(SaveWriter, InlineWritesBeforeSubmitReturnsOnTheCallersThread) {
  Folder folder;
  DeviceFiles::Writer writer(folder.path(), WriterMode::Inline);
  kp_test::FileCalls::Record();
  writer.Submit({{"a.txt", "now"}});
  // Read without a Wait: inline, Submit has to have finished the write by the time it returns.
  EXPECT_EQ(folder.Read("a.txt"), "now");
  EXPECT_EQ(kp_test::FileCalls::OnRecordingThread(), 3) << "fsync of the file and the folder, and the rename";
  ASSERT_TRUE(writer.HasOutcomes());
  EXPECT_TRUE(writer.TakeOutcomes().at(0).committed);
}

}  // namespace
