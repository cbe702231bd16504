// The backend server, started in-process on a loopback port with a temporary
// database, talked to over HTTP as the game does.
#include "backend_server.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sqlite3.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <tuple>
#include <vector>

#include "engine/core/log.h"
#include "engine/services/md5.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kSalt = "Zq8Lw3Nv5Tb";
constexpr const char* kConfig = R"({"config_version":3,"levels_models":[{"id":1}]})";

// The three headers the game sends, signed with `salt`.
httplib::Headers Signed(const std::string& device, const std::string& salt = kSalt) {
  std::string hardware = engine::Md5Hex(salt + "123");
  return {{"deviceUniqueIdentifier", device},
          {"AuthorizationHardware", hardware},
          {"AuthorizationUser", engine::Md5Hex(salt + device + hardware)}};
}

using Row = std::tuple<std::string, std::string, std::int64_t, std::int64_t>;

// Sends raw bytes on a fresh loopback connection and returns the first answer
// (headers and Content-Length bytes of body), or what came before the server
// closed the connection.
std::string RawExchange(int port, const std::string& bytes) {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  EXPECT_GE(fd, 0);
  timeval guard{30, 0};  // only so that a broken server cannot hang the test
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &guard, sizeof guard);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<std::uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  std::string reply;
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
    // No half-close: httplib answers nothing to a peer that has shut its side.
    ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    char buf[4096];
    for (ssize_t n; (n = ::recv(fd, buf, sizeof buf, 0)) > 0;) {
      reply.append(buf, static_cast<std::size_t>(n));
      std::size_t end = reply.find("\r\n\r\n");
      if (end == std::string::npos) continue;
      std::size_t length = 0;
      if (std::size_t at = reply.find("Content-Length: "); at < end) length = std::stoul(reply.substr(at + 16));
      if (reply.size() >= end + 4 + length) break;
    }
  }
  ::close(fd);
  return reply;
}

class BackendServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Log::SetConsoleLevel(engine::LogType::Error);
    dir_ = fs::temp_directory_path() /
           ("kp-backend-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
            std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    backend::BackendOptions options;
    options.configText = kConfig;
    options.databasePath = DbPath();
    options.salt = kSalt;
    options.clock = [this] { return now_.load(); };
    options.readTimeoutSeconds = 1;  // garbage that never completes is dropped sooner
    server_ = std::make_unique<backend::BackendServer>(std::move(options));
    port_ = server_->Start("127.0.0.1", 0);
    ASSERT_GT(port_, 0);
    client_ = std::make_unique<httplib::Client>("127.0.0.1", port_);
  }
  void TearDown() override {
    client_.reset();
    server_.reset();
    fs::remove_all(dir_);
  }

  std::string DbPath() const { return (dir_ / "tokens.sqlite").string(); }

  int PostToken(const std::string& device, const std::string& token) {
    auto res = client_->Post("/v1/firebase", Signed(device), httplib::Params{{"token", token}});
    return res ? res->status : -1;
  }

  std::vector<Row> Rows() const {
    sqlite3* db = nullptr;
    std::vector<Row> rows;
    EXPECT_EQ(sqlite3_open_v2(DbPath().c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db,
                                 "SELECT device_id, token, first_seen, last_seen FROM push_tokens "
                                 "ORDER BY device_id, token",
                                 -1, &st, nullptr),
              SQLITE_OK);
    while (st && sqlite3_step(st) == SQLITE_ROW) {
      rows.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)),
                        std::string(reinterpret_cast<const char*>(sqlite3_column_blob(st, 1)),
                                    static_cast<std::size_t>(sqlite3_column_bytes(st, 1))),
                        sqlite3_column_int64(st, 2), sqlite3_column_int64(st, 3));
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return rows;
  }

  fs::path dir_;
  std::atomic<std::int64_t> now_{1000};
  std::unique_ptr<backend::BackendServer> server_;
  std::unique_ptr<httplib::Client> client_;
  int port_ = 0;
};

TEST_F(BackendServerTest, SignedConfigRequestGetsTheConfigurationText) {
  auto res = client_->Get("/v1/config", Signed("device-1"));
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
  EXPECT_EQ(res->body, kConfig);
  EXPECT_EQ(res->get_header_value("Content-Type"), "application/json");
}

TEST_F(BackendServerTest, RoutesWithoutSignatureOrWithWrongMethod) {
  struct Case {
    const char* method;
    const char* path;
    int status;
  };
  for (const Case& c : {Case{"GET", "/v1/health", 200}, Case{"GET", "/v1/nothing", 404},
                        Case{"GET", "/config", 404}, Case{"GET", "/v2/config", 404},
                        Case{"POST", "/v1/config", 405}, Case{"GET", "/v1/firebase", 405}}) {
    SCOPED_TRACE(std::string(c.method) + " " + c.path);
    auto res = std::string(c.method) == "GET" ? client_->Get(c.path) : client_->Post(c.path, "", "text/plain");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, c.status);
    if (c.status == 200) {
      EXPECT_EQ(res->body, "ok\n");
    }
  }
}

TEST_F(BackendServerTest, BadSignaturesAreRefusedOnBothRoutes) {
  httplib::Headers good = Signed("device-1");
  auto without = [&](const char* name) {
    httplib::Headers h = good;
    h.erase(name);
    return h;
  };
  auto with = [&](const char* name, const std::string& value) {
    httplib::Headers h = without(name);
    h.emplace(name, value);
    return h;
  };
  httplib::Headers otherDevice = good;  // signature made for device-1, sent as device-2
  otherDevice.erase("deviceUniqueIdentifier");
  otherDevice.emplace("deviceUniqueIdentifier", "device-2");
  httplib::Headers twoDevices = good;
  twoDevices.emplace("deviceUniqueIdentifier", "device-2");

  const std::vector<std::pair<const char*, httplib::Headers>> cases = {
      {"no headers", {}},
      {"no device id", without("deviceUniqueIdentifier")},
      {"no hardware hash", without("AuthorizationHardware")},
      {"no user signature", without("AuthorizationUser")},
      {"empty user signature", with("AuthorizationUser", "")},
      {"forged user signature", with("AuthorizationUser", engine::Md5Hex("forged"))},
      {"changed hardware hash", with("AuthorizationHardware", engine::Md5Hex(std::string(kSalt) + "124"))},
      {"signed with another salt", Signed("device-1", "otherSalt00")},
      {"signed for another device", otherDevice},
      {"device id sent twice", twoDevices},
  };
  for (const auto& [name, headers] : cases) {
    SCOPED_TRACE(name);
    auto get = client_->Get("/v1/config", headers);
    ASSERT_TRUE(get);
    EXPECT_EQ(get->status, 401);
    EXPECT_EQ(get->body.find("config_version"), std::string::npos);
    auto post = client_->Post("/v1/firebase", headers, httplib::Params{{"token", "t"}});
    ASSERT_TRUE(post);
    EXPECT_EQ(post->status, 401);
  }
  EXPECT_TRUE(Rows().empty());
}

TEST_F(BackendServerTest, OneRowPerDeviceAndTokenAndRepeatsMoveLastSeen) {
  now_ = 1000;
  EXPECT_EQ(PostToken("dev-1", "tok-A"), 200);
  now_ = 2000;
  EXPECT_EQ(PostToken("dev-1", "tok-A"), 200);
  now_ = 3000;
  EXPECT_EQ(PostToken("dev-1", "tok-B"), 200);
  now_ = 4000;
  EXPECT_EQ(PostToken("dev-2", "tok-A"), 200);
  now_ = 5000;
  EXPECT_EQ(PostToken("dev-1", "tok-A"), 200);
  EXPECT_EQ(Rows(), (std::vector<Row>{{"dev-1", "tok-A", 1000, 5000},
                                      {"dev-1", "tok-B", 3000, 3000},
                                      {"dev-2", "tok-A", 4000, 4000}}));
}

TEST_F(BackendServerTest, TokenIsStoredAsSentByEitherGameClient) {
  // The web form escapes the value; the plain client sends key=value with no
  // content type and no escaping. Quotes and SQL text are just token bytes.
  EXPECT_EQ(PostToken("dev-1", "a b&c=d"), 200);
  EXPECT_EQ(PostToken("dev-1", "x'); DROP TABLE push_tokens; --"), 200);
  std::string request = "POST /v1/firebase HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n";
  for (const auto& [name, value] : Signed("dev-2")) request += name + ": " + value + "\r\n";
  request += "Content-Length: 19\r\n\r\ntoken=fcm:APA91b-_x";
  std::string reply = RawExchange(port_, request);
  EXPECT_EQ(reply.rfind("HTTP/1.1 200 OK\r\n", 0), 0u) << reply;
  auto rows = Rows();
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(std::get<1>(rows[0]), "a b&c=d");
  EXPECT_EQ(std::get<1>(rows[1]), "x'); DROP TABLE push_tokens; --");
  EXPECT_EQ(std::get<1>(rows[2]), "fcm:APA91b-_x");
}

TEST_F(BackendServerTest, MalformedTokenRequestsAreRefused) {
  const std::string form = "application/x-www-form-urlencoded";
  struct Case {
    const char* name;
    std::string body;
    std::string contentType;
    int status;
  };
  const std::vector<Case> cases = {
      {"no body", "", form, 400},
      {"empty token", "token=", form, 400},
      {"token without value", "token", form, 400},
      {"other field only", "tok=abc", form, 400},
      {"token given twice", "token=a&token=b", form, 400},
      {"broken escape", "token=ab%zz", form, 400},
      {"truncated escape", "token=ab%4", form, 400},
      {"control character", "token=ab%0Acd", form, 400},
      {"longest token", "token=" + std::string(backend::kMaxTokenBytes, 'k'), form, 200},
      {"token one byte too long", "token=" + std::string(backend::kMaxTokenBytes + 1, 'k'), form, 400},
      {"charset parameter", "token=ok-1", form + "; charset=utf-8", 200},
      {"JSON body", R"({"token":"abc"})", "application/json", 415},
  };
  int stored = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto res = client_->Post("/v1/firebase", Signed("dev-1"), c.body, c.contentType);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, c.status);
    stored += c.status == 200;
  }
  EXPECT_EQ(Rows().size(), static_cast<std::size_t>(stored));
}

TEST_F(BackendServerTest, BodyLimitGives413JustPastIt) {
  auto bodyOf = [](std::size_t size) {
    std::string body = "token=limit&pad=";
    body.resize(size, 'p');
    return body;
  };
  const std::string form = "application/x-www-form-urlencoded";
  auto atLimit = client_->Post("/v1/firebase", Signed("dev-1"), bodyOf(backend::kDefaultMaxBodyBytes), form);
  ASSERT_TRUE(atLimit);
  EXPECT_EQ(atLimit->status, 200);
  auto past = client_->Post("/v1/firebase", Signed("dev-1"), bodyOf(backend::kDefaultMaxBodyBytes + 1), form);
  ASSERT_TRUE(past);
  EXPECT_EQ(past->status, 413);
}

TEST_F(BackendServerTest, SurvivesGarbageRequests) {
  const std::vector<std::string> garbage = {
      std::string("\x00\xff\x13 nonsense\r\n\r\n", 16),
      "GET /v1/config HTTP/1.1\r\nHost: x\r\nConnection: close\r\nContent-Length: -5\r\n\r\n",
      "POST /v1/firebase HTTP/1.1\r\nHost: x\r\nConnection: close\r\nContent-Length: 99999999999999999999\r\n\r\ntoken=a",
      "POST /v1/firebase HTTP/1.1\r\nHost: x\r\nConnection: close\r\nTransfer-Encoding: chunked\r\n\r\nFFFFFFFFFFFF\r\nabc",
      "GET /v1/%00%ff/../config HTTP/1.1\r\nHost: x\r\nConnection: close\r\ndeviceUniqueIdentifier: \x01\x02\r\n\r\n",
      "GET /" + std::string(20000, 'a') + " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n",
  };
  for (const std::string& bytes : garbage) {
    std::string reply = RawExchange(port_, bytes);
    EXPECT_EQ(reply.find("HTTP/1.1 200"), std::string::npos) << reply.substr(0, 80);
  }
  auto health = client_->Get("/v1/health");
  ASSERT_TRUE(health);
  EXPECT_EQ(health->status, 200);
}

TEST_F(BackendServerTest, LogHasALinePerRequestAndNoSecrets) {
  std::mutex mutex;
  std::vector<std::string> lines;
  int token = 0;
  engine::Log::messageReceived.Subscribe(this, &token, [&](const std::string& m, const std::string&, engine::LogType) {
    std::lock_guard lock(mutex);
    lines.push_back(m);
  });
  httplib::Headers headers = Signed("dev-log");
  ASSERT_TRUE(client_->Get("/v1/config", headers));
  ASSERT_TRUE(client_->Post("/v1/firebase", headers, httplib::Params{{"token", "tok"}}));
  ASSERT_TRUE(client_->Get("/v1/config", Signed("dev-log", "otherSalt00")));
  server_->Stop();  // lines are written after the answer; stopping waits for them
  engine::Log::messageReceived.Unsubscribe(this, &token);

  std::vector<std::string> secrets = {kSalt};
  for (const auto& [name, value] : headers)
    if (name != "deviceUniqueIdentifier") secrets.push_back(value);
  for (const std::string& line : lines)
    for (const std::string& secret : secrets) EXPECT_EQ(line.find(secret), std::string::npos) << line;
  for (const char* expected :
       {"GET /v1/config 200 device=dev-log", "POST /v1/firebase 200 device=dev-log", "GET /v1/config 401 device=dev-log"}) {
    EXPECT_EQ(std::count(lines.begin(), lines.end(), expected), 1) << expected;
  }
}

TEST(BackendStartup, RefusesWhatItCannotServe) {
  fs::path dir = fs::temp_directory_path() / ("kp-backend-startup-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  auto write = [&](const char* name, const char* text) {
    std::ofstream(dir / name) << text;
    return (dir / name).string();
  };
  const std::string missing = (dir / "config_data.txt").string();
  for (const std::string& path : {missing, write("empty.txt", ""), write("broken.txt", "{\"a\":"),
                                  write("array.txt", "[1,2]")}) {
    SCOPED_TRACE(path);
    try {
      backend::ReadConfigFile(path);
      ADD_FAILURE() << "accepted";
    } catch (const backend::BackendError& e) {
      EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
    }
  }
  EXPECT_EQ(backend::ReadConfigFile(write("ok.txt", kConfig)), kConfig);

  backend::BackendOptions noSalt{.configText = kConfig, .databasePath = (dir / "a.sqlite").string(), .salt = ""};
  EXPECT_THROW(backend::BackendServer{noSalt}, backend::BackendError);
  EXPECT_FALSE(fs::exists(dir / "a.sqlite"));
  backend::BackendOptions badDb{
      .configText = kConfig, .databasePath = (dir / "no-such-dir" / "a.sqlite").string(), .salt = kSalt};
  EXPECT_THROW(backend::BackendServer{badDb}, backend::BackendError);
  fs::remove_all(dir);
}

}  // namespace
