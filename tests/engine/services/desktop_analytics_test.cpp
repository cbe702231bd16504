/*
 * Checks an analytics writer that appends events to a file as one JSON object per line. Time comes
 * from a manual clock, so the tests can step right up to the one-second write interval without
 * waiting. Events are held in memory until a report comes a second later, Flush is called or the
 * writer is destroyed, and reading the file back tells held lines from written ones. The last test
 * blocks the folder to see that held lines survive a failed write.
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

struct DesktopAnalyticsTest : ::testing::Test {
  fs::path dir = fs::temp_directory_path() / ("kp-analytics-" + std::to_string(::getpid()));
  std::shared_ptr<engine::ManualClock> clock = std::make_shared<engine::ManualClock>(1'700'000'000'000);

  // Clears leftovers but does not create the folder, so the writer has to make it along with its
  // analytics subfolder.
  void SetUp() override { fs::remove_all(dir); }
  void TearDown() override { fs::remove_all(dir); }

  // Gives an empty list when the file does not exist, because the first getline then fails. The
  // checks that nothing has been written yet rely on this.
  std::vector<std::string> Lines() const {
    std::ifstream in(dir / "analytics" / "events.jsonl");
    std::vector<std::string> out;
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
  }
};

// The first event starts the interval. At 999 ms the second is still held; one more millisecond
// makes 1000, and the third report writes all three in order. Each t is the time of the report,
// not of the write.
TEST_F(DesktopAnalyticsTest, WritesOneJsonLinePerEventAtMostOnceASecond) {
  engine::DesktopAnalytics analytics(clock, dir.string());
  engine::ParamTree tree;
  tree.Set("city_id_2", engine::ParamTree().Set("map_opened", 1));
  analytics.ReportEvent("map", tree);
  clock->Advance(999);
  analytics.ReportEvent("lobby", engine::ParamTree().Set("lobby_opened", 1));
  EXPECT_TRUE(Lines().empty()) << "written before a second had passed";

  clock->Advance(1);
  analytics.ReportEvent("errors", engine::ParamTree().Set("invalid_json_from_backend", 1));
  EXPECT_EQ(Lines(), (std::vector<std::string>{
                         R"({"t":1700000000000,"name":"map","params":{"city_id_2":{"map_opened":1}}})",
                         R"({"t":1700000000999,"name":"lobby","params":{"lobby_opened":1}})",
                         R"({"t":1700000001000,"name":"errors","params":{"invalid_json_from_backend":1}})"}));

  // The clock has not moved since the last write, so this line waits for Flush. The quote checks
  // escaping in the name, and the empty tree checks that params is still written as an object.
  analytics.ReportEvent("a\"b", {});
  EXPECT_EQ(Lines().size(), 3u);
  analytics.Flush();
  ASSERT_EQ(Lines().size(), 4u);
  auto last = nlohmann::json::parse(Lines().back());
  EXPECT_EQ(last["name"], "a\"b");
  EXPECT_TRUE(last["params"].is_object());
}

// Each writer is a temporary that dies at the end of its statement. The clock stands still and
// Flush is not called, so the destructor must do the writing, and finding two lines shows that the
// second writer appended.
TEST_F(DesktopAnalyticsTest, AppendsAcrossInstancesAndFlushesOnDestruction) {
  { engine::DesktopAnalytics(clock, dir.string()).ReportEvent("one", {}); }
  { engine::DesktopAnalytics(clock, dir.string()).ReportEvent("two", {}); }
  auto lines = Lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NE(lines[1].find("\"two\""), std::string::npos);
}

TEST_F(DesktopAnalyticsTest, DefaultFolderIsThePersistentDataPath) {
  engine::ServicesScope scope(engine::Services::TestDoubles());
  // The cast holds only while TestDoubles supplies a DesktopApplication as its app.
  static_cast<engine::DesktopApplication&>(*scope.get().app).SetPersistentDataPath(dir.string());
  engine::DesktopAnalytics analytics(clock);
  EXPECT_EQ(analytics.FilePath(), (dir / "analytics" / "events.jsonl").string());
}

TEST_F(DesktopAnalyticsTest, WriteFailuresWarnOnceKeepTheLinesAndNeverThrow) {
  fs::create_directories(dir);
  // With a plain file in the folder's place, events.jsonl cannot be created below it.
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
    engine::DesktopAnalytics analytics(clock, dir.string());
    EXPECT_NO_THROW({
      analytics.ReportEvent("kept", {});
      analytics.Flush();
      analytics.ReportEvent("also kept", {});
      analytics.Flush();
    });
    EXPECT_EQ(warnings.size(), 1u);

    fs::remove(dir / "analytics");  // the folder can be made again
    // The failed flushes kept both events, so this one writes them together.
    analytics.Flush();
    EXPECT_EQ(Lines().size(), 2u);
  }
  // The listener lives on the stack, so it must be unsubscribed before it goes out of scope. The
  // writer is already destroyed by then.
  engine::Log::messageReceived.Unsubscribe(&listener, &Listener::On);
  ASSERT_FALSE(warnings.empty());
  EXPECT_NE(warnings[0].find("events.jsonl"), std::string::npos) << warnings[0];
}

}  // namespace
