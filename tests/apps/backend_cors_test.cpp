// The backend's answers to the game's page in a browser: the preflight the
// signature headers cause, and the origin header on the answers themselves.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

#include "backend_server.h"
#include "engine/services/md5.h"

namespace {

namespace fs = std::filesystem;

// Goes into the server's options and into SignedGet's digests; the two must agree for a signed
// request to be accepted.
constexpr const char* kSalt = "Zq8Lw3Nv5Tb";
constexpr const char* kPage = "https://play.example.org";

class BackendCorsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process number keeps test processes running at the same time out of each other's
    // folders.
    dir_ = fs::temp_directory_path() / ("kp-cors-" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    server_ = Make({kPage, "http://127.0.0.1:8080"});
  }
  void TearDown() override {
    // The server goes first, so that its database is no longer in use when the folder is deleted.
    server_.reset();
    fs::remove_all(dir_);
  }
  // Each call gets a database file of its own (db0.sqlite, db1.sqlite), so a second server made
  // within a test shares no data with the one from SetUp.
  std::unique_ptr<backend::BackendServer> Make(std::vector<std::string> origins) {
    backend::BackendOptions o;
    o.configText = R"({"config_version":3})";
    o.databasePath = (dir_ / ("db" + std::to_string(made_++) + ".sqlite")).string();
    o.salt = kSalt;
    o.allowedOrigins = std::move(origins);
    return std::make_unique<backend::BackendServer>(std::move(o));
  }
  // The request a browser sends by itself before the real one: it names the method and headers it
  // wants to use and carries no signature.
  static std::string Preflight(const std::string& path, const std::string& origin, const std::string& method,
                               const std::string& headers) {
    return "OPTIONS " + path + " HTTP/1.1\r\nHost: backend\r\nOrigin: " + origin +
           "\r\nAccess-Control-Request-Method: " + method + "\r\nAccess-Control-Request-Headers: " + headers +
           "\r\n\r\n";
  }
  static std::string SignedGet(const std::string& origin) {
    // The hardware digest is made first because the user digest covers it: salt, device and
    // hardware digest joined in that order.
    const std::string device = "web-device", hardware = engine::Md5Hex(std::string(kSalt) + "123");
    return "GET /v1/config HTTP/1.1\r\nHost: backend\r\nOrigin: " + origin + "\r\ndeviceUniqueIdentifier: " + device +
           "\r\nAuthorizationHardware: " + hardware +
           "\r\nAuthorizationUser: " + engine::Md5Hex(std::string(kSalt) + device + hardware) + "\r\n\r\n";
  }
  // Matches a whole header line, with the line breaks on both sides, so a longer value that merely
  // starts the same does not count. The status line has no break before it and is checked with
  // rfind instead.
  static bool Has(const std::string& answer, const std::string& line) {
    return answer.find("\r\n" + line + "\r\n") != std::string::npos;
  }

  fs::path dir_;
  int made_ = 0;
  std::unique_ptr<backend::BackendServer> server_;
};

// The headers the browser asks for when the game's page reads the configuration.
constexpr const char* kGameHeaders = "authorizationhardware,authorizationuser,deviceuniqueidentifier";

// Sends one preflight per case straight to Answer, without a socket. Each refused case departs
// from an accepted request in a single respect, so a failure points at the rule that broke.
TEST_F(BackendCorsTest, PreflightOfAnAllowedOriginIsAnsweredForItsRouteOnly) {
  struct Case {
    const char* name;
    std::string path, origin, method, headers;
    bool allowed;
  };
  const Case cases[] = {
      {"the config route", "/v1/config", kPage, "GET", kGameHeaders, true},
      {"the token route with a form", "/v1/firebase", kPage, "POST", std::string(kGameHeaders) + ",content-type", true},
      {"the second listed origin", "/v1/config", "http://127.0.0.1:8080", "GET", kGameHeaders, true},
      {"an origin not listed", "/v1/config", "https://evil.example.org", "GET", kGameHeaders, false},
      {"a listed origin with another port", "/v1/config", "http://127.0.0.1:8081", "GET", kGameHeaders, false},
      {"a listed origin with another scheme", "/v1/config", "http://play.example.org", "GET", kGameHeaders, false},
      {"the literal null origin", "/v1/config", "null", "GET", kGameHeaders, false},
      {"a method the route does not take", "/v1/config", kPage, "POST", kGameHeaders, false},
      {"a header the game never sends", "/v1/config", kPage, "GET", std::string(kGameHeaders) + ",x-admin", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string answer = server_->Answer(Preflight(c.path, c.origin, c.method, c.headers));
    // Expected on refusals too: the answer depends on the origin, and a shared cache must not hand
    // one origin's answer to another.
    EXPECT_TRUE(Has(answer, "Vary: Origin")) << answer;
    EXPECT_EQ(answer.find("Access-Control-Allow-Credentials"), std::string::npos);
    EXPECT_EQ(answer.find("Access-Control-Allow-Origin: *"), std::string::npos);
    if (c.allowed) {
      // rfind with position 0 matches only at the very start, so this reads as "starts with".
      EXPECT_EQ(answer.rfind("HTTP/1.1 204", 0), 0u) << answer;
      // The origin is echoed exactly as it was sent, never as a wildcard.
      EXPECT_TRUE(Has(answer, "Access-Control-Allow-Origin: " + c.origin)) << answer;
      EXPECT_TRUE(Has(answer, "Access-Control-Allow-Methods: " + c.method)) << answer;
      // The full list is expected whichever headers were asked for; the config case does not
      // request Content-Type, yet it is listed.
      EXPECT_NE(answer.find("Access-Control-Allow-Headers: deviceUniqueIdentifier, AuthorizationHardware, "
                            "AuthorizationUser, Content-Type"),
                std::string::npos);
    } else {
      EXPECT_EQ(answer.rfind("HTTP/1.1 403", 0), 0u) << answer;
      // The refusal must carry no allow header at all, since that header is what lets a browser go
      // on.
      EXPECT_EQ(answer.find("Access-Control-Allow-Origin"), std::string::npos) << answer;
    }
  }
}

TEST_F(BackendCorsTest, AnswersNameTheOriginOnlyWhenItIsListed) {
  // A correctly signed request, so the 200 shows that the signature was accepted and the origin
  // header can be judged by itself.
  const std::string allowed = server_->Answer(SignedGet(kPage));
  EXPECT_EQ(allowed.rfind("HTTP/1.1 200", 0), 0u) << allowed;
  EXPECT_TRUE(Has(allowed, std::string("Access-Control-Allow-Origin: ") + kPage)) << allowed;
  EXPECT_TRUE(Has(allowed, "Vary: Origin"));

  // Still served (a browser alone enforces CORS), but the browser is not let read it.
  const std::string other = server_->Answer(SignedGet("https://evil.example.org"));
  EXPECT_EQ(other.rfind("HTTP/1.1 200", 0), 0u);
  EXPECT_EQ(other.find("Access-Control-Allow-Origin"), std::string::npos);
  EXPECT_TRUE(Has(other, "Vary: Origin"));
}

TEST_F(BackendCorsTest, NoOriginIsAllowedByDefaultAndWildcardsAreRefused) {
  // A second server with an empty origin list, beside the one from SetUp.
  auto closed = Make({});
  EXPECT_EQ(closed->Answer(Preflight("/v1/config", kPage, "GET", kGameHeaders)).rfind("HTTP/1.1 403", 0), 0u);
  // Even the page's own origin gets no allow header when nothing is listed.
  EXPECT_EQ(closed->Answer(SignedGet(kPage)).find("Access-Control-Allow-Origin"), std::string::npos);
  // A browser sends an origin as scheme, host and optional port, in lower case and without a path.
  // Entries with a trailing slash, a path, a capital letter or no scheme could therefore never
  // equal one; wildcards and schemes other than the web's are refused as well.
  for (const char* bad : {"*", "https://*.example.org", "https://play.example.org/", "play.example.org",
                          "https://Play.example.org", "https://play.example.org/game", "ftp://play.example.org"}) {
    SCOPED_TRACE(bad);
    // The error has to come while the server is being made, so a bad list stops it before it
    // answers any request.
    EXPECT_THROW(Make({bad}), backend::BackendError);
  }
}

}  // namespace
