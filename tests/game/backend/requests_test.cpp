/*
 * Sends requests from the game's two backend fronts to a loopback server and checks what arrives,
 * what the callbacks get and when retries start. The fixture wires a recording HTTP client and a
 * fake push service into a headless game; a test scripts the server's answers, sends, then pumps
 * frames until a condition holds or game time runs out. BackendRequests repeats failed attempts
 * with growing waits, while BackendWorker, reached through events, answers once. The remaining
 * tests cover the hash and timestamp behind the signature headers, the retry delay formula, push
 * token posting and a server that never answers.
 */
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "backend_fixture.h"
#include "support/silent_listener.h"
#include "engine/services/push.h"
#include "game/backend/BackendRequests.h"
#include "game/backend/BackendWorker.h"
#include "game/backend/BackendWorkerEventManager.h"
#include "game/backend/PushTokenController.h"
#include "game/backend/Tech.h"

namespace {

using kp_test::Answer;

TEST(Tech, Md5AgreesWithTheRfc1321TestSuite) {
  const std::pair<const char*, const char*> cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
  };
  for (const auto& [text, digest] : cases) EXPECT_EQ(Tech::MD5(text), digest) << '"' << text << '"';
}

TEST(Tech, TimestampIsTheMillisecondPartWithoutLeadingZeros) {
  engine::ServicesScope services(engine::Services::TestDoubles());
  // The cast relies on the test doubles installed above, whose clock is a ManualClock.
  auto& clock = static_cast<engine::ManualClock&>(*services.get().clock);
  // The text is the milliseconds modulo 1000 as a plain number: 10 ms past the second gives "10",
  // not "010".
  const std::pair<std::int64_t, const char*> cases[] = {
      {1'700'000'000'007, "7"}, {1'700'000'000'000, "0"},  {1'700'000'000'010, "10"},
      {1'700'000'000'999, "999"}, {1'700'000'001'120, "120"},
  };
  for (const auto& [ms, expected] : cases) {
    clock.Set(ms);
    EXPECT_EQ(Tech::Timestamp(), expected) << ms;
  }
}

// A backend front in a running game, talking to a loopback server.
struct Requests : ::testing::Test {
  // The order of these members matters, as they are initialised from top to bottom. The folders
  // need the server's base address, and the runner's initialiser calls Options(), which reads
  // folders and push and assigns http. Were http or push declared after the runner, Options()
  // would use them before they were constructed.
  kp_test::Backend backend;
  kp_test::GameFolders folders{backend.base()};
  std::shared_ptr<kp_test::TimedHttp> http;
  std::shared_ptr<engine::FakePush> push = std::make_shared<engine::FakePush>();
  engine::HeadlessRunner runner{Options()};
  engine::GameObject& front = runner.scene().CreateObject("Backend");

  std::vector<std::string> successes, errors;
  BackendQueryAnswer onSuccess = [this](const std::string& body) { successes.push_back(body); };
  BackendQueryAnswer onError = [this](const std::string& error) { errors.push_back(error); };

  engine::Runtime::Options Options() {
    auto opt = folders.Options(true);
    http = std::make_shared<kp_test::TimedHttp>(opt.services.http);
    opt.services.http = http;
    opt.services.push = push;
    return opt;
  }
  void SetUp() override {
    // The front must be in the scene and have run a frame before a test calls the static
    // BackendRequests methods, which work through it.
    front.AddComponent<BackendRequests>();
    runner.Step();
  }
  bool Pump(const std::function<bool()>& done, double gameSeconds = 30) {
    return kp_test::Pump(runner, done, gameSeconds);
  }
  // The headers the backend checks, as it checks them.
  static void ExpectSigned(const httplib::Request& r) {
    const std::string hardware = r.get_header_value("AuthorizationHardware");
    EXPECT_EQ(r.get_header_value("deviceUniqueIdentifier"), "test-device");
    EXPECT_EQ(hardware.size(), 32u);
    // The user hash covers the salt, the device id and the hardware header as received, so the two
    // headers have to come from the same signing.
    EXPECT_EQ(r.get_header_value("AuthorizationUser"), Tech::MD5(kp_test::kSalt + "test-device" + hardware));
  }
};

TEST_F(Requests, AGetGoesToTheVersionedRouteWithTheSignatureHeaders) {
  // The clock stands 7 ms past a whole second, so the timestamp is "7" and the hardware header
  // checked at the end is the hash of the salt followed by "7".
  static_cast<engine::ManualClock&>(*runner.runtime().services().clock).Set(1'700'000'000'007);
  EXPECT_EQ(BackendRequests::MakeUrl("/config"), backend.base() + "/v1/config");
  backend.Script("/v1/config", {{200, "hello"}});

  BackendRequests::Get(BackendRequests::MakeUrl("/config"), onSuccess, onError);
  ASSERT_TRUE(Pump([&] { return !successes.empty(); }));
  EXPECT_EQ(successes, std::vector<std::string>{"hello"});
  ASSERT_EQ(backend.Requests().size(), 1u);
  const auto r = backend.Requests()[0];
  EXPECT_EQ(r.method, "GET");
  EXPECT_EQ(r.path, "/v1/config");
  ExpectSigned(r);
  EXPECT_EQ(r.get_header_value("AuthorizationHardware"), Tech::MD5(kp_test::kSalt + "7"));
}

TEST_F(Requests, AFailedAttemptIsRetriedAfterTwoSecondsThenLessOftenUntilOneSucceeds) {
  // The error callback runs once per failed attempt, not once per request: two refusals give two
  // errors before the single success.
  backend.Script("/v1/config", {{500, ""}, {500, ""}, {200, "ok"}});
  BackendRequests::Get(BackendRequests::MakeUrl("/config"), onSuccess, onError);
  ASSERT_TRUE(Pump([&] { return !successes.empty(); }));

  EXPECT_EQ(errors, std::vector<std::string>(2, "HTTP/1.1 500 Internal Server Error"));
  EXPECT_EQ(successes, std::vector<std::string>{"ok"});
  ASSERT_EQ(http->starts.size(), 3u);
  EXPECT_NEAR(http->starts[1] - http->starts[0], 2.0, 0.05);
  // The second wait is drawn from 2 to 4 s (the pump's clock follows its frames).
  EXPECT_GE(http->starts[2] - http->starts[1], 2.0 - 0.02);
  EXPECT_LE(http->starts[2] - http->starts[1], 4.0 + 0.02);

  // The condition is never met, so this runs the full 6 s, longer than the longest second wait of
  // 4 s; a retry after the success would show up as a fourth start.
  Pump([] { return false; }, 6);
  EXPECT_EQ(http->starts.size(), 3u);
}

// The waits are real time: frames that run minutes of game time in no time
// (a headless run) bring no retry until the clock says the wait is over.
TEST_F(Requests, RetriesWaitForRealTimeNotGameTime) {
  backend.Script("/v1/config", {{503, ""}});
  BackendRequests::Get(BackendRequests::MakeUrl("/config"), onSuccess, onError);
  // The pump stops at the first error and is capped at 0.1 s, far short of the 2 s wait, so the
  // first retry is still to come.
  ASSERT_TRUE(kp_test::Pump(runner, [&] { return !errors.empty(); }, 0.1));
  auto& clock = static_cast<engine::ManualClock&>(*runner.runtime().services().clock);
  const std::size_t before = http->starts.size();
  for (int frame = 0; frame < 600; ++frame) runner.Step(1.0);  // ten minutes of game time
  EXPECT_EQ(http->starts.size(), before);
  clock.Advance(1999);
  // A step of zero runs a frame without adding game time, so the clock alone decides: 1999 ms is
  // still too early, 2000 ms is due.
  runner.Step(0);
  EXPECT_EQ(http->starts.size(), before);
  clock.Advance(1);
  runner.Step(0);
  EXPECT_EQ(http->starts.size(), before + 1) << "the first retry comes 2 s after the failure";
}

// The wait after each failed attempt in a row: 2 s after the first, then
// doubling, up to a minute, each drawn from half to all of its length.
TEST(RetryDelay, TwoSecondsThenDoublingWithJitterUpToAMinute) {
  struct Case {
    int failures;
    double low, high;  // the wait for a draw of 0 and of (nearly) 1
  };
  // Three failures give a full wait of 2 × 2 × 2 = 8 s, so the draw picks from 4 to 8 and 0.5
  // gives 6. Six would give 64, which is cut to 60 before halving, hence 30 to 60. Counts of 0 and
  // 1 wait exactly 2 s whatever the draw, and INT_MAX shows that the doubling does not overflow.
  const Case cases[] = {{0, 2, 2},   {1, 2, 2},   {2, 2, 4},   {3, 4, 8},           {4, 8, 16},
                        {5, 16, 32}, {6, 30, 60}, {7, 30, 60}, {1000, 30, 60}, {INT_MAX, 30, 60}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.failures);
    EXPECT_DOUBLE_EQ(BackendRequests::RetryDelaySeconds(c.failures, 0.0), c.low);
    EXPECT_NEAR(BackendRequests::RetryDelaySeconds(c.failures, 0.999999), c.high, 1e-4);
    EXPECT_DOUBLE_EQ(BackendRequests::RetryDelaySeconds(c.failures, 0.5), (c.low + c.high) / 2);
  }
}

TEST_F(Requests, PostBodiesAreFormEscapedOnBothFronts) {
  // One scripted answer serves both posts, since the server goes on giving the last answer of a
  // script.
  backend.Script("/v1/echo", {{200, "taken"}});
  const BackendParams fields{{"note", "a b&c=d"}, {"n", "1"}};
  BackendRequests::Post(BackendRequests::MakeUrl("/echo"), fields, onSuccess, onError);
  front.AddComponent<BackendWorker>();
  runner.Step();
  BackendWorkerEventManager::OnNeedPostQuery.Raise(backend.hostAndPort() + "/v1/echo", fields, "", onSuccess,
                                                         onError);
  ASSERT_TRUE(Pump([&] { return successes.size() == 2; }));

  EXPECT_EQ(successes, std::vector<std::string>(2, "taken"));
  const auto seen = backend.Requests();
  ASSERT_EQ(seen.size(), 2u);
  for (const auto& r : seen) {
    EXPECT_EQ(r.method, "POST");
    // Unescaped, the & and = inside the note would split it and the server would see an extra
    // field named c.
    EXPECT_EQ(r.body, "note=a+b%26c%3Dd&n=1");
    EXPECT_EQ(r.get_param_value("note"), "a b&c=d");
    EXPECT_FALSE(r.has_param("c"));
    ExpectSigned(r);
  }
}

TEST_F(Requests, TheWorkerAnswersQueriesOnceWithTheBodyOrTheErrorText) {
  front.AddComponent<BackendWorker>();
  runner.Step();
  backend.Script("/v1/echo", {{200, "found"}});
  BackendWorkerEventManager::OnNeedGetQuery.Raise(backend.hostAndPort() + "/v1/echo", {}, "?x=1&y=2",
                                                        onSuccess, onError);
  BackendWorkerEventManager::OnNeedGetQuery.Raise(backend.hostAndPort() + "/v1/missing", {}, "", onSuccess,
                                                        onError);
  // The two queries run side by side and may finish in either order, so the count of answers is
  // awaited and the echo request is later found by its path.
  ASSERT_TRUE(Pump([&] { return successes.size() + errors.size() == 2; }));
  EXPECT_EQ(successes, std::vector<std::string>{"found"});
  EXPECT_EQ(errors, std::vector<std::string>{"HTTP/1.1 404 Not Found"});

  Pump([] { return false; }, 5);  // no retry
  const auto seen = backend.Requests();
  ASSERT_EQ(seen.size(), 2u);
  const auto& get = seen[0].path == "/v1/echo" ? seen[0] : seen[1];
  EXPECT_EQ(get.get_param_value("y"), "2");
  ExpectSigned(get);
}

TEST_F(Requests, WithoutAFrontARequestEndsAtOnceWithoutCallbacks) {
  runner.scene().DestroyImmediate(&front);
  ASSERT_FALSE(BackendRequests::IsClassReady());
  backend.Script("/v1/config", {{200, "hello"}});
  BackendRequests::Get(backend.base() + "/v1/config", onSuccess, onError);
  // Three seconds outlast the 2 s first retry wait, so a request that was merely put off would be
  // seen too.
  Pump([] { return false; }, 3);
  EXPECT_TRUE(successes.empty());
  EXPECT_TRUE(errors.empty());
  EXPECT_TRUE(backend.Requests().empty());
}

TEST_F(Requests, EveryReportedPushTokenIsPostedAndTheDeviceJoinsTopicAll) {
  runner.scene().CreateObject("Push").AddComponent<PushTokenController>();
  runner.Step();
  // Two posts make three requests: the first to arrive is refused, the other accepted, and the
  // repeat gets the last answer again. The same token delivered twice is not merged, which is also
  // why the topic is joined twice.
  backend.Script("/v1/firebase", {{500, ""}, {200, ""}});
  push->Deliver("tok en&1");
  push->Deliver("tok en&1");
  ASSERT_TRUE(Pump([&] { return backend.Requests().size() >= 3; }));
  Pump([] { return false; }, 5);

  // One of the two was refused once and sent again 2 s later; both got through.
  const auto seen = backend.Requests();
  ASSERT_EQ(seen.size(), 3u);
  for (const auto& r : seen) {
    EXPECT_EQ(r.path, "/v1/firebase");
    EXPECT_EQ(r.body, "token=tok+en%261");
    ExpectSigned(r);
  }
  EXPECT_EQ(push->topics, (std::vector<std::string>{"all", "all"}));
}

// A backend that takes the connection and never answers: each attempt ends at
// the client's time limit like any failed one, and the retries go on.
TEST(RequestLimits, AnAttemptCutOffByTheTimeLimitIsRetriedLikeAnyFailedOne) {
  const kp_test::SilentListener silent(16);
  ASSERT_NE(silent.port(), 0);

  kp_test::GameFolders folders(silent.Url());
  auto opt = folders.Options();
  engine::HttpLimits limits;
  // The short limit ends each silent attempt quickly, so three failures fit into the test.
  limits.totalSeconds = 0.3;
  auto http = std::make_shared<kp_test::TimedHttp>(engine::MakeCurlHttpClient(limits));
  opt.services.http = http;
  engine::HeadlessRunner runner(opt);
  runner.scene().CreateObject("Backend").AddComponent<BackendRequests>();
  runner.Step();

  std::vector<std::string> errors;
  // No success callback is needed, as no attempt can succeed here.
  BackendRequests::Get(BackendRequests::MakeUrl("/config"), nullptr,
                       [&](const std::string& error) { errors.push_back(error); });
  // The waits before the third attempt add up to at most 2 + 4 = 6 s, which leaves room within the
  // 10 s for the attempts themselves.
  ASSERT_TRUE(kp_test::Pump(runner, [&] { return errors.size() >= 3; }, 10));
  // This is libcurl's own text for a timed-out transfer; it tells the time limit apart from a
  // refused connection.
  for (const auto& e : errors) EXPECT_NE(e.find("Timeout was reached"), std::string::npos) << e;
  ASSERT_GE(http->starts.size(), 3u);
  EXPECT_NEAR(http->starts[1] - http->starts[0], 2.0, 0.05);
  EXPECT_GE(http->starts[2] - http->starts[1], 2.0 - 0.02);
  EXPECT_LE(http->starts[2] - http->starts[1], 4.0 + 0.02);
}

}  // namespace
