/*
 * Checks that analytics events are held in memory as JSON lines and appended to
 * analytics/events.jsonl under a given folder. A manual clock drives the timing, so no test
 * sleeps: a report writes out the buffer once a second has passed, while Flush and the destructor
 * do not wait for it. The tests read the file back, and make writes fail by putting a plain file
 * where the folder belongs.
 */
#include "engine/services/desktop_analytics.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/services/services.h"

namespace {

namespace fs = std::filesystem;

// Each test gets a fresh fixture and so a clock at the same start, but the folder name depends
// only on the process. That is why it is removed both before and after each test.
struct DesktopAnalyticsTest : ::testing::Test {
  fs::path dir = fs::temp_directory_path() / ("kp-analytics-" + std::to_string(::getpid()));
  std::shared_ptr<engine::ManualClock> clock = std::make_shared<engine::ManualClock>(1'700'000'000'000);

  void SetUp() override { fs::remove_all(dir); }
  void TearDown() override { fs::remove_all(dir); }

  // A file that does not exist yet gives an empty list, which the tests read as "nothing written
  // so far".
  std::vector<std::string> Lines() const {
    std::ifstream in(dir / "analytics" / "events.jsonl");
    std::vector<std::string> out;
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
  }
};

TEST_F(DesktopAnalyticsTest, WritesOneJsonLinePerEventAtMostOnceASecond) {
  engine::DesktopAnalytics analytics(clock, dir.string());
  engine::ParamTree tree;
  tree.Set("city_id_2", engine::ParamTree().Set("map_opened", 1));
  analytics.ReportEvent("map", tree);
  clock->Advance(999);
  analytics.ReportEvent("lobby", engine::ParamTree().Set("lobby_opened", 1));
  EXPECT_TRUE(Lines().empty()) << "written before a second had passed";

  // 999 + 1 makes exactly 1000 ms: the third report writes the two held lines along with its own,
  // each stamped with the moment it was reported.
  clock->Advance(1);
  analytics.ReportEvent("errors", engine::ParamTree().Set("invalid_json_from_backend", 1));
  EXPECT_EQ(Lines(), (std::vector<std::string>{
                         R"({"t":1700000000000,"name":"map","params":{"city_id_2":{"map_opened":1}}})",
                         R"({"t":1700000000999,"name":"lobby","params":{"lobby_opened":1}})",
                         R"({"t":1700000001000,"name":"errors","params":{"invalid_json_from_backend":1}})"}));

  // No time has passed since the last write, so this line waits for Flush. Its name has a quote to
  // escape, and its empty tree must still come out as an object.
  analytics.ReportEvent("a\"b", {});
  EXPECT_EQ(Lines().size(), 3u);
  analytics.Flush();
  ASSERT_EQ(Lines().size(), 4u);
  auto last = nlohmann::json::parse(Lines().back());
  EXPECT_EQ(last["name"], "a\"b");
  EXPECT_TRUE(last["params"].is_object());
}

// The once-a-second writes go by real time passing, not by the wall clock:
// a phone whose clock is set back an hour goes on writing every second.
TEST_F(DesktopAnalyticsTest, AWallClockSetBackDoesNotStopTheWrites) {
  engine::DesktopAnalytics analytics(clock, dir.string());
  analytics.ReportEvent("before", {});
  // Set moves only the wall clock; Advance moves the wall clock and the time passed together.
  clock->Set(1'700'000'000'000 - 3'600'000);
  clock->Advance(999);
  analytics.ReportEvent("set back", {});
  EXPECT_TRUE(Lines().empty()) << "written before a second had passed";
  clock->Advance(1);
  analytics.ReportEvent("a second later", {});
  ASSERT_EQ(Lines().size(), 3u);
  EXPECT_EQ(nlohmann::json::parse(Lines()[2])["t"], 1'700'000'000'000 - 3'600'000 + 1000) << "stamped by the wall clock";

  // The wall clock jumping ahead does not make it write sooner either.
  clock->Set(1'800'000'000'000);
  analytics.ReportEvent("jumped ahead", {});
  EXPECT_EQ(Lines().size(), 3u);
}

// While nothing can be written (or nothing is), memory stays bounded: the
// oldest lines go, and the next write says how many.
TEST_F(DesktopAnalyticsTest, TheBufferIsBoundedAndWhatWasDroppedIsCounted) {
  fs::create_directories(dir);
  std::ofstream(dir / "analytics") << "a file where the folder should be";
  engine::DesktopAnalytics analytics(clock, dir.string());
  const std::string pad(200, 'x');
  // A low estimate of a line with its newline: 42 + 200 + 5 + 1 = 248 bytes. Numbers of three
  // digits or more make the real lines longer, so at most `kept` of the newest ones fit and at
  // least 1000 events must go.
  const std::size_t lineBytes = std::string(R"({"t":1700000000000,"name":"e","params":{"")").size() + pad.size() +
                                std::string(R"(":1}})").size() + 1;
  const std::size_t kept = engine::DesktopAnalytics::kMaxBufferedBytes / lineBytes;
  const std::size_t reported = kept + 1000;
  for (std::size_t i = 0; i < reported; ++i) {
    analytics.ReportEvent("e", engine::ParamTree().Set(pad, static_cast<long long>(i)));
    if (i % 100 == 0) clock->Advance(1000);  // the writes are tried, and fail
  }
  fs::remove(dir / "analytics");
  analytics.Flush();
  const auto lines = Lines();
  ASSERT_GE(lines.size(), 2u);
  // The newest events are there, in order, the oldest are not, and one count says how many went.
  auto count = nlohmann::json::parse(lines.back());
  EXPECT_EQ(count["name"], "errors");
  const std::size_t dropped = count["params"]["analytics_events_dropped"];
  // The last line is the count itself, hence the minus one: every event reported was either
  // written or counted as dropped.
  EXPECT_EQ(dropped + lines.size() - 1, reported);
  EXPECT_GE(dropped, 1000u);
  // Were 1200 events dropped, the first line would have to carry 1200, the next 1201. A gap, or a
  // newer event dropped before an older one, breaks this.
  for (std::size_t i = 0; i + 1 < lines.size(); ++i)
    EXPECT_EQ(nlohmann::json::parse(lines[i])["params"][pad], dropped + i);
  std::size_t bytes = 0;
  for (std::size_t i = 0; i + 1 < lines.size(); ++i) bytes += lines[i].size() + 1;
  EXPECT_LE(bytes, engine::DesktopAnalytics::kMaxBufferedBytes);

  // Once written, the count starts again from nothing.
  clock->Advance(1000);
  analytics.ReportEvent("after", {});
  EXPECT_EQ(Lines().size(), lines.size() + 1);
}

// Each instance dies at the end of its statement and the clock stands still, so it is the
// destructor that writes. The second instance must add to the file, not start it anew.
TEST_F(DesktopAnalyticsTest, AppendsAcrossInstancesAndFlushesOnDestruction) {
  { engine::DesktopAnalytics(clock, dir.string()).ReportEvent("one", {}); }
  { engine::DesktopAnalytics(clock, dir.string()).ReportEvent("two", {}); }
  auto lines = Lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NE(lines[1].find("\"two\""), std::string::npos);
}

TEST_F(DesktopAnalyticsTest, DefaultFolderIsThePersistentDataPath) {
  engine::ServicesScope scope(engine::Services::TestDoubles());
  // The cast holds only while the test doubles' application is a DesktopApplication. The path is
  // set before the analytics object is made, as that is given no folder.
  static_cast<engine::DesktopApplication&>(*scope.get().app).SetPersistentDataPath(dir.string());
  engine::DesktopAnalytics analytics(clock);
  EXPECT_EQ(analytics.FilePath(), (dir / "analytics" / "events.jsonl").string());
}

TEST_F(DesktopAnalyticsTest, WriteFailuresWarnOnceKeepTheLinesAndNeverThrow) {
  fs::create_directories(dir);
  std::ofstream(dir / "analytics") << "a file where the folder should be";

  std::vector<std::string> warnings;
  struct Listener {
    std::vector<std::string>* out;
    void On(const std::string& m, const std::string&, engine::LogType t) {
      if (t == engine::LogType::Warning) out->push_back(m);
    }
  } listener{&warnings};
  engine::Log::messageReceived.Subscribe(&listener, &Listener::On);
  {
    // The inner block ends this object while the listener is still subscribed, so a warning from
    // its destructor would be caught too.
    engine::DesktopAnalytics analytics(clock, dir.string());
    EXPECT_NO_THROW({
      analytics.ReportEvent("kept", {});
      analytics.Flush();
      analytics.ReportEvent("also kept", {});
      analytics.Flush();
    });
    // Two writes have failed by now, with one warning between them.
    EXPECT_EQ(warnings.size(), 1u);

    fs::remove(dir / "analytics");  // the folder can be made again
    analytics.Flush();
    EXPECT_EQ(Lines().size(), 2u);
  }
  engine::Log::messageReceived.Unsubscribe(&listener, &Listener::On);
  // Checked only after Unsubscribe: a failed ASSERT returns at once, and the log would be left
  // with a pointer to a listener that is gone.
  ASSERT_FALSE(warnings.empty());
  EXPECT_NE(warnings[0].find("events.jsonl"), std::string::npos) << warnings[0];
}

}  // namespace
