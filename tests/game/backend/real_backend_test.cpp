// The game's request front against the game's own backend server, started on
// a loopback port: the configuration comes back, the push token is stored, and
// a request signed with another salt is refused (and retried).
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>

#include "apps/backend/backend_server.h"
#include "backend_fixture.h"
#include "game/backend/BackendRequests.h"

namespace {

// The members build on each other in declaration order: the server needs the database path, the
// folders need the port that Start() returns, and the runner needs the folders. Reordering them
// would use a member before it is initialised.
struct RealBackend : ::testing::Test {
  // The process id keeps parallel runs apart. Tests within one process share the path, so
  // TearDown() removes the file between them.
  std::filesystem::path db =
      std::filesystem::temp_directory_path() / ("kp-real-backend-" + std::to_string(::getpid()) + ".sqlite");
  backend::BackendServer server{backend::BackendOptions{kp_test::kDefaultConfig, db.string(), kp_test::kSalt}};
  // Port 0 lets the system pick a free one.
  int port = server.Start("127.0.0.1", 0);
  kp_test::GameFolders folders{"http://127.0.0.1:" + std::to_string(port)};
  engine::HeadlessRunner runner{folders.Options(true)};
  std::vector<std::string> successes, errors;
  BackendQueryAnswer onSuccess = [this](const std::string& body) { successes.push_back(body); };
  BackendQueryAnswer onError = [this](const std::string& error) { errors.push_back(error); };

  void SetUp() override {
    runner.scene().CreateObject("Backend").AddComponent<BackendRequests>();
    runner.Step();
  }
  void TearDown() override {
    server.Stop();
    std::filesystem::remove(db);
  }
  int StoredTokens(const std::string& token) {
    // Opens a second, read-only connection to the server's file while the server is still running,
    // so it counts what was really stored and cannot alter it.
    sqlite3* h = nullptr;
    sqlite3_open_v2(db.string().c_str(), &h, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(h, "SELECT COUNT(*) FROM push_tokens WHERE device_id = 'test-device' AND token = ?", -1, &st, nullptr);
    sqlite3_bind_text(st, 1, token.c_str(), -1, SQLITE_TRANSIENT);
    // COUNT(*) yields a row even for no match, so 0 means the token is absent and -1 means the
    // query itself failed.
    int n = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int(st, 0) : -1;
    sqlite3_finalize(st);
    sqlite3_close(h);
    return n;
  }
};

TEST_F(RealBackend, ServesTheConfigurationAndStoresTheToken) {
  BackendRequests::Get(BackendRequests::MakeUrl("/config"), onSuccess, onError);
  ASSERT_TRUE(kp_test::Pump(runner, [&] { return !successes.empty(); }, 10));
  EXPECT_EQ(successes[0], kp_test::kDefaultConfig);
  EXPECT_TRUE(errors.empty());

  successes.clear();
  // Sent unescaped, the & in this token would split it into two form fields.
  BackendRequests::Post(BackendRequests::MakeUrl("/firebase"), {{"token", "tok en&1=2"}}, onSuccess, onError);
  ASSERT_TRUE(kp_test::Pump(runner, [&] { return !successes.empty(); }, 10));
  EXPECT_EQ(StoredTokens("tok en&1=2"), 1) << "the escaped form decodes back to the token";
}

TEST_F(RealBackend, ARequestSignedWithAnotherSaltIsRefusedAndRetried) {
  ::setenv("KNOTTY_PAWS_REQUEST_SALT", "zzzzzzzzzzz", 1);  // read once, at the first request of this process
  // The client now signs with the other salt while the server still checks with kSalt. Because the
  // variable is read only once, no earlier request may have run in this process.
  BackendRequests::Get(BackendRequests::MakeUrl("/config"), onSuccess, onError);
  // The second error is the proof of a retry; one alone would only show the refusal.
  ASSERT_TRUE(kp_test::Pump(runner, [&] { return errors.size() >= 2; }, 10));
  EXPECT_EQ(errors[0], "HTTP/1.1 401 Unauthorized");
  EXPECT_TRUE(successes.empty());
  ::unsetenv("KNOTTY_PAWS_REQUEST_SALT");
}

}  // namespace
