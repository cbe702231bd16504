/*
 * Covers the log stream, settings, device id, seeded random numbers and desktop push. Several of
 * these touch process-wide state, so order matters within a test: the listener is unsubscribed
 * before the last message, the environment variable is unset again, and the runner is destroyed
 * before the default services are checked.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/core/log.h"
#include "engine/runner.h"
#include "engine/services/push.h"
#include "engine/services/services.h"
#include "engine/services/settings.h"

namespace {

// Keeps each message with its trace and type, in order of arrival.
struct LogSink {
  std::vector<std::tuple<std::string, std::string, engine::LogType>> seen;
  void On(const std::string& m, const std::string& t, engine::LogType type) { seen.emplace_back(m, t, type); }
};

TEST(LogStream, SubscribersGetMessageTraceAndType) {
  // Limits the console alone: the sink below still receives the Info and Warning messages.
  engine::Log::SetConsoleLevel(engine::LogType::Error);
  LogSink sink;
  engine::Log::messageReceived.Subscribe(&sink, &LogSink::On);
  engine::Log::Info("hello");
  engine::Log::Warning("careful");
  engine::Log::Error("broken");
  engine::Log::messageReceived.Unsubscribe(&sink, &LogSink::On);
  // Sent after unsubscribing, so the count of three also shows that the stream has let go of the
  // sink.
  engine::Log::Info("unheard");
  ASSERT_EQ(sink.seen.size(), 3u);
  EXPECT_EQ(std::get<0>(sink.seen[0]), "hello");
  EXPECT_EQ(std::get<2>(sink.seen[0]), engine::LogType::Log);
  EXPECT_EQ(std::get<2>(sink.seen[1]), engine::LogType::Warning);
  EXPECT_EQ(std::get<2>(sink.seen[2]), engine::LogType::Error);
  EXPECT_NE(std::get<1>(sink.seen[2]).find("services_test.cpp"), std::string::npos) << "the trace names the source";
}

TEST(Settings, EnvironmentWinsThenFileThenErrorNamingTheFile) {
  auto dir = std::filesystem::temp_directory_path() / ("kp-settings-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "good.json") << R"({"backend_url": "http://127.0.0.1:8585", "request_salt": "abc"})";
  std::ofstream(dir / "bad.json") << R"({"backend_url": )";
  auto s = engine::Settings::Load((dir / "good.json").string());
  EXPECT_EQ(s.Get("backend_url", "KP_TEST_BACKEND"), "http://127.0.0.1:8585");
  ::setenv("KP_TEST_BACKEND", "http://10.0.0.1:1", 1);
  // The same object, loaded before setenv, now returns the new value, so the environment is read
  // by Get and not stored by Load.
  EXPECT_EQ(s.Get("backend_url", "KP_TEST_BACKEND"), "http://10.0.0.1:1");
  ::unsetenv("KP_TEST_BACKEND");
  try {
    // This key is in neither place. The "abc" in good.json is there to catch a message that prints
    // the file's contents.
    s.Get("missing_key", "KP_TEST_MISSING");
    ADD_FAILURE();
  } catch (const engine::SettingsError& e) {
    EXPECT_NE(std::string(e.what()).find("good.json"), std::string::npos);
    EXPECT_EQ(std::string(e.what()).find("abc"), std::string::npos) << "values are never shown";
  }
  EXPECT_THROW(engine::Settings::Load((dir / "bad.json").string()), engine::SettingsError);
  EXPECT_THROW(engine::Settings::Load((dir / "absent.json").string()), engine::SettingsError);
  std::filesystem::remove_all(dir);
}

TEST(Services, DeviceIdIsStableAndRandomStaysInItsHalfOpenRange) {
  // Two separate objects are compared, so an id made up for each instance would fail.
  EXPECT_EQ(engine::DesktopDevice().UniqueIdentifier(), engine::DesktopDevice().UniqueIdentifier());
  EXPECT_EQ(engine::DesktopDevice().UniqueIdentifier().size(), 32u);
  // Two generators with the same seed run side by side. Range leaves out its upper end, so
  // Range(0, 2) gives 0 or 1, and 200 draws must show both.
  engine::SeededRandom a(7), b(7);
  bool sawLow = false, sawHigh = false;
  for (int i = 0; i < 200; ++i) {
    int v = a.Range(0, 2);
    EXPECT_EQ(v, b.Range(0, 2)) << "a seed gives one sequence";
    ASSERT_TRUE(v == 0 || v == 1);
    sawLow |= v == 0;
    sawHigh |= v == 1;
  }
  EXPECT_TRUE(sawLow && sawHigh);
  EXPECT_EQ(a.Range(5, 5), 5) << "an empty range gives its start";
}

TEST(Services, RuntimeInstallsItsServicesAndDesktopPushIssuesOneToken) {
  // The token is due after 1.0 second: none at 0.9, and exactly one at 2.9, so it is not issued
  // again as time goes on.
  auto push = std::make_shared<engine::DesktopPush>("dev-1", 1.0);
  std::vector<std::string> tokens;
  struct Rx {
    std::vector<std::string>* out;
    void On(const void*, const std::string& t) { out->push_back(t); }
  } rx{&tokens};
  push->onTokenReceived.Subscribe(&rx, &Rx::On);
  engine::Runtime::Options opt;
  opt.services.push = push;
  {
    // The runner installs opt.services while it lives. The inner braces end its life, so the check
    // after them sees the earlier set.
    engine::HeadlessRunner r(opt);
    EXPECT_EQ(engine::Services::Current().push.get(), push.get());
    r.Advance(0.9);
    EXPECT_TRUE(tokens.empty());
    r.Advance(2.0);
    ASSERT_EQ(tokens.size(), 1u);
    // rfind with position 0 can match only at the start, which makes this a prefix test.
    EXPECT_EQ(tokens[0].rfind("desktop-", 0), 0u);
  }
  EXPECT_NE(engine::Services::Current().push.get(), push.get()) << "the default set is back";
}

}  // namespace
