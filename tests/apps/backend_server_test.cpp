// The backend server, started in-process on a loopback port with a temporary
// database, talked to over HTTP as the game does.
#include "backend_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <libpq-fe.h>
#include <netinet/in.h>
#include <poll.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "engine/core/log.h"
#include "engine/services/md5.h"
#include "token_store.h"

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

// A fresh loopback connection to the server, or -1. Reads on it give up after
// 30 s, only so that a broken server cannot hang the test.
int Connect(int port) {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  EXPECT_GE(fd, 0);
  if (fd < 0) return -1;
  timeval guard{30, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &guard, sizeof guard);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<std::uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// The first whole answer on a connection: its head and Content-Length bytes of
// body, or what came before the server closed the connection. A server that
// sends neither within the hang guard fails the test as hung.
std::string ReadFirstAnswer(int fd) {
  std::string reply;
  char buf[4096];
  for (;;) {
    const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    if (n < 0) {
      ADD_FAILURE() << "the server hangs: no whole answer and no close, only " << reply.size() << " bytes";
      break;
    }
    if (n == 0) break;
    reply.append(buf, static_cast<std::size_t>(n));
    const std::size_t end = reply.find("\r\n\r\n");
    if (end == std::string::npos) continue;
    std::size_t length = 0;
    if (std::size_t at = reply.find("Content-Length: "); at < end) length = std::stoul(reply.substr(at + 16));
    if (reply.size() >= end + 4 + length) break;
  }
  return reply;
}

// Sends raw bytes on a fresh loopback connection and returns the first answer.
std::string RawExchange(int port, const std::string& bytes) {
  const int fd = Connect(port);
  if (fd < 0) return "";
  // No half-close: httplib answers nothing to a peer that has shut its side.
  ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
  std::string reply = ReadFirstAnswer(fd);
  ::close(fd);
  return reply;
}

// Whether anything (data or the close) is waiting on a connection right now.
bool Waiting(int fd) {
  pollfd p{fd, POLLIN, 0};
  return ::poll(&p, 1, 0) > 0;
}

enum class Db { Sqlite, Postgres };
void PrintTo(Db db, std::ostream* out) { *out << (db == Db::Sqlite ? "SQLite" : "PostgreSQL"); }

// The backend's own database, as the test reads it back: an SQLite file in the
// test's folder, or a fresh database of the test cluster that ctest starts
// (scripts/test-postgres).
class TestDatabase {
 public:
  TestDatabase(Db kind, const fs::path& dir) : kind_(kind) {
    if (kind == Db::Sqlite) {
      where_ = (dir / "tokens.sqlite").string();
      return;
    }
    std::ifstream in(std::string(KP_TEST_POSTGRES_STATE) + "/uri");
    std::string admin;
    std::getline(in, admin);
    if (admin.empty()) {
      ADD_FAILURE() << "no test cluster: ctest starts it, or run scripts/test-postgres start " KP_TEST_POSTGRES_STATE;
      return;
    }
    name_ = "kp_test_" + std::to_string(::getpid());
    admin_ = admin;
    Exec(admin_, "DROP DATABASE IF EXISTS " + name_);
    Exec(admin_, "CREATE DATABASE " + name_);
    where_ = admin.replace(admin.find("/postgres?"), 10, "/" + name_ + "?");
  }
  ~TestDatabase() {
    if (!name_.empty()) Exec(admin_, "DROP DATABASE IF EXISTS " + name_ + " WITH (FORCE)");
  }
  TestDatabase(const TestDatabase&) = delete;
  TestDatabase& operator=(const TestDatabase&) = delete;

  const std::string& where() const { return where_; }

  std::vector<Row> Rows() const {
    const char* sql = "SELECT device_id, token, first_seen, last_seen FROM push_tokens ORDER BY device_id, token";
    std::vector<Row> rows;
    if (kind_ == Db::Postgres) {
      PGconn* c = PQconnectdb(where_.c_str());
      PGresult* r = PQexec(c, sql);
      EXPECT_EQ(PQresultStatus(r), PGRES_TUPLES_OK) << PQerrorMessage(c);
      for (int i = 0; i < PQntuples(r); ++i)
        rows.emplace_back(PQgetvalue(r, i, 0), std::string(PQgetvalue(r, i, 1), static_cast<std::size_t>(PQgetlength(r, i, 1))),
                          std::stoll(PQgetvalue(r, i, 2)), std::stoll(PQgetvalue(r, i, 3)));
      PQclear(r);
      PQfinish(c);
      return rows;
    }
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open_v2(where_.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db, sql, -1, &st, nullptr), SQLITE_OK);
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

 private:
  static void Exec(const std::string& uri, const std::string& sql) {
    PGconn* c = PQconnectdb(uri.c_str());
    PGresult* r = PQexec(c, sql.c_str());
    EXPECT_EQ(PQresultStatus(r), PGRES_COMMAND_OK) << sql << ": " << PQerrorMessage(c);
    PQclear(r);
    PQfinish(c);
  }

  Db kind_;
  std::string where_, name_, admin_;
};

// Every case runs against both databases.
class BackendServerTest : public ::testing::TestWithParam<Db> {
 protected:
  // Both signed routes answer 401 to these headers, and the configuration is
  // not in the answer.
  void ExpectRefusedOnBothRoutes(const httplib::Headers& headers) {
    auto get = client_->Get("/v1/config", headers);
    ASSERT_TRUE(get);
    EXPECT_EQ(get->status, 401);
    EXPECT_EQ(get->body.find("config_version"), std::string::npos);
    auto post = client_->Post("/v1/firebase", headers, httplib::Params{{"token", "t"}});
    ASSERT_TRUE(post);
    EXPECT_EQ(post->status, 401);
  }

  void SetUp() override {
    engine::Log::SetConsoleLevel(engine::LogType::Error);
    dir_ = fs::temp_directory_path() /
           ("kp-backend-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()).substr(0, 40) +
            "-" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    db_ = std::make_unique<TestDatabase>(GetParam(), dir_);
    StartServer([](backend::BackendOptions&) {});
  }
  void StartServer(const std::function<void(backend::BackendOptions&)>& edit) {
    client_.reset();
    server_.reset();
    backend::BackendOptions options;
    options.configText = kConfig;
    options.databasePath = db_->where();
    options.salt = kSalt;
    options.clock = [this] { return now_.load(); };
    options.requestTimeoutSeconds = 1;  // garbage that never completes is dropped sooner
    edit(options);
    server_ = std::make_unique<backend::BackendServer>(std::move(options));
    port_ = server_->Start("127.0.0.1", 0);
    ASSERT_GT(port_, 0);
    client_ = std::make_unique<httplib::Client>("127.0.0.1", port_);
  }
  void TearDown() override {
    client_.reset();
    server_.reset();
    db_.reset();
    fs::remove_all(dir_);
  }

  int PostToken(const std::string& device, const std::string& token) {
    auto res = client_->Post("/v1/firebase", Signed(device), httplib::Params{{"token", token}});
    return res ? res->status : -1;
  }

  std::vector<Row> Rows() const { return db_->Rows(); }

  // Raw requests and the status line each must be answered with, sent over a
  // connection and to the request handling in memory alike.
  struct RawCase {
    const char* name;
    std::string request;
    const char* status;
  };
  void ExpectAnswers(const std::vector<RawCase>& cases) {
    for (const RawCase& c : cases) {
      SCOPED_TRACE(c.name);
      const std::string reply = RawExchange(port_, c.request);
      EXPECT_EQ(reply.rfind(c.status, 0), 0u) << reply.substr(0, 60);
      EXPECT_EQ(server_->Answer(c.request).rfind(c.status, 0), 0u);
    }
  }

  fs::path dir_;
  std::unique_ptr<TestDatabase> db_;
  std::atomic<std::int64_t> now_{1000};
  std::unique_ptr<backend::BackendServer> server_;
  std::unique_ptr<httplib::Client> client_;
  int port_ = 0;
};

INSTANTIATE_TEST_SUITE_P(Databases, BackendServerTest, ::testing::Values(Db::Sqlite, Db::Postgres),
                         [](const auto& info) { return info.param == Db::Sqlite ? "SQLite" : "PostgreSQL"; });

TEST_P(BackendServerTest, SignedConfigRequestGetsTheConfigurationText) {
  auto res = client_->Get("/v1/config", Signed("device-1"));
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
  EXPECT_EQ(res->body, kConfig);
  EXPECT_EQ(res->get_header_value("Content-Type"), "application/json");
}

TEST_P(BackendServerTest, RoutesWithoutSignatureOrWithWrongMethod) {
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

TEST_P(BackendServerTest, BadSignaturesAreRefusedOnBothRoutes) {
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
    ExpectRefusedOnBothRoutes(headers);
  }
  EXPECT_TRUE(Rows().empty());
}

// Signatures one step from the right one: each is refused on both routes, and
// the right one, sent last, is still taken.
TEST_P(BackendServerTest, NearMissSignaturesAreRefusedAndTheRightOneTaken) {
  const httplib::Headers good = Signed("device-1");
  const std::string device = good.find("deviceUniqueIdentifier")->second;
  const std::string hardware = good.find("AuthorizationHardware")->second;
  const std::string right = good.find("AuthorizationUser")->second;
  ASSERT_EQ(right.size(), 32u);
  // The right signature with one hex digit at `at` turned into another.
  auto digitChanged = [&](std::size_t at) {
    std::string s = right;
    s[at] = s[at] == '0' ? '1' : '0';
    return s;
  };
  auto signedAs = [&](const std::string& user) {
    httplib::Headers h = good;
    h.erase("AuthorizationUser");
    h.emplace("AuthorizationUser", user);
    return h;
  };
  httplib::Headers rightAndWrong = good;
  rightAndWrong.emplace("AuthorizationUser", digitChanged(0));

  const std::vector<std::pair<const char*, httplib::Headers>> cases = {
      {"the first digit changed", signedAs(digitChanged(0))},
      {"a middle digit changed", signedAs(digitChanged(16))},
      {"the last digit changed", signedAs(digitChanged(31))},
      {"the last digit dropped", signedAs(right.substr(0, 31))},
      {"one digit more", signedAs(right + "0")},
      {"the first digit dropped", signedAs(right.substr(1))},
      {"device and hardware swapped", signedAs(engine::Md5Hex(std::string(kSalt) + hardware + device))},
      {"the salt left out", signedAs(engine::Md5Hex(device + hardware))},
      {"the salt put last", signedAs(engine::Md5Hex(device + hardware + kSalt))},
      {"the hardware hash as the signature", signedAs(hardware)},
      {"the right signature beside a wrong one", rightAndWrong},
  };
  for (const auto& [name, headers] : cases) {
    SCOPED_TRACE(name);
    ExpectRefusedOnBothRoutes(headers);
  }
  EXPECT_TRUE(Rows().empty());
  auto get = client_->Get("/v1/config", good);
  ASSERT_TRUE(get);
  EXPECT_EQ(get->status, 200);
  EXPECT_EQ(PostToken("device-1", "t"), 200);
  EXPECT_EQ(Rows().size(), 1u);
}

TEST_P(BackendServerTest, OneRowPerDeviceAndTokenAndRepeatsMoveLastSeen) {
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
  now_ = 4500;  // another instance whose clock is behind: last_seen stays
  EXPECT_EQ(PostToken("dev-1", "tok-A"), 200);
  EXPECT_EQ(Rows(), (std::vector<Row>{{"dev-1", "tok-A", 1000, 5000},
                                      {"dev-1", "tok-B", 3000, 3000},
                                      {"dev-2", "tok-A", 4000, 4000}}));
}

TEST_P(BackendServerTest, TokenIsStoredAsSentByEitherGameClient) {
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

TEST_P(BackendServerTest, MalformedTokenRequestsAreRefused) {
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
      {"not UTF-8", "token=ab%FFcd", form, 400},
      {"UTF-8", "token=%D0%BA%D0%BE%D1%82", form, 200},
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

TEST_P(BackendServerTest, BodyLimitGives413JustPastIt) {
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

TEST_P(BackendServerTest, SurvivesGarbageRequests) {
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

TEST_P(BackendServerTest, LogHasALinePerRequestAndNoSecrets) {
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

// Hundreds of clients sending a header line now and then, as slowly as they
// like: none holds a worker, health is answered all the while, and each gets
// 408 when its whole request has not come within the time.
TEST_P(BackendServerTest, SlowClientsHoldNoWorkerAndGetTheirTimeoutForTheWholeRequest) {
  StartServer([](backend::BackendOptions& o) {
    o.workers = 2;
    // Long enough for the five rounds below (about half a second) on a busy machine.
    o.requestTimeoutSeconds = 2;
  });
  std::vector<int> slow;
  for (int i = 0; i < 300; ++i) {
    const int fd = Connect(port_);
    ASSERT_GE(fd, 0);
    const std::string start = "GET /v1/config HTTP/1.1\r\nHost: x\r\n";
    ::send(fd, start.data(), start.size(), MSG_NOSIGNAL);
    slow.push_back(fd);
  }
  httplib::Client health("127.0.0.1", port_);
  health.set_read_timeout(30, 0);  // only a hang guard
  for (int round = 0; round < 5; ++round) {
    for (int fd : slow) ::send(fd, "X-Slow: 1\r\n", 11, MSG_NOSIGNAL);  // one more line each, never the end
    auto res = health.Get("/v1/health");
    ASSERT_TRUE(res) << "health did not answer in round " << round;
    EXPECT_EQ(res->status, 200);
    // Health was answered while every slow one still waits for its answer.
    EXPECT_EQ(std::count_if(slow.begin(), slow.end(), Waiting), 0) << "slow clients answered before round " << round << "'s health";
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  // Each slow one, however busy, is cut off when its time is up.
  for (int fd : slow) {
    EXPECT_EQ(ReadFirstAnswer(fd).rfind("HTTP/1.1 408 Request Timeout\r\n", 0), 0u);
    ::close(fd);
  }
}

// The head limits, each met exactly and passed by one.
TEST_P(BackendServerTest, HeadLimitsAdmitTheirLimitAndRefuseOneMore) {
  const std::string config = "GET /v1/health HTTP/1.1\r\nHost: x\r\n";
  auto withHeaders = [&](std::size_t count) {
    std::string r = config;  // Host is the first
    for (std::size_t i = 1; i < count; ++i) r += "X-" + std::to_string(i) + ": 1\r\n";
    return r + "\r\n";
  };
  auto ofSize = [&](std::size_t head) {  // head bytes, the blank line not counted
    std::string r = config + "X-Pad: ";
    r += std::string(head - r.size() - 2, 'p');
    return r + "\r\n\r\n";
  };
  ExpectAnswers({
      {"64 header lines", withHeaders(64), "HTTP/1.1 200 OK\r\n"},
      {"65 header lines", withHeaders(65), "HTTP/1.1 431 Request Header Fields Too Large\r\n"},
      {"a head of 8 KiB", ofSize(8 * 1024), "HTTP/1.1 200 OK\r\n"},
      {"a head of 8 KiB and one byte", ofSize(8 * 1024 + 1), "HTTP/1.1 431 Request Header Fields Too Large\r\n"},
      {"two lengths that differ", config + "Content-Length: 1\r\nContent-Length: 2\r\n\r\nab", "HTTP/1.1 400 Bad Request\r\n"},
      {"a length that is not a number", config + "Content-Length: 1x\r\n\r\na", "HTTP/1.1 400 Bad Request\r\n"},
      {"a chunked body", config + "Transfer-Encoding: chunked\r\n\r\n0\r\n\r\n", "HTTP/1.1 501 Not Implemented\r\n"},
  });
}

// Broken message syntax is answered at once, as HTTP/1.1 says, not after the
// request time: each case would otherwise wait 10 s for a blank line or be
// served. The last rows are the nearest good requests, which must be served.
TEST_P(BackendServerTest, MessageSyntaxIsCheckedAsHttpSays) {
  const std::string health = "GET /v1/health HTTP/1.1\r\n";
  ExpectAnswers({
      {"bare line feeds", "GET /v1/health HTTP/1.1\nHost: x\n\n", "HTTP/1.1 400 Bad Request\r\n"},
      {"one bare line feed", health + "Host: x\nX-A: 1\r\n\r\n", "HTTP/1.1 400 Bad Request\r\n"},
      {"a bare carriage return", health + "Host: x\rX-A: 1\r\n\r\n", "HTTP/1.1 400 Bad Request\r\n"},
      {"a NUL in a header value", health + "Host: x\r\nX-A: a" + std::string(1, '\0') + "b\r\n\r\n",
       "HTTP/1.1 400 Bad Request\r\n"},
      {"a control character in a header value", health + "Host: x\r\nX-A: \x01\r\n\r\n",
       "HTTP/1.1 400 Bad Request\r\n"},
      {"a header line without a colon", health + "Host: x\r\nNoColonHere\r\n\r\n", "HTTP/1.1 400 Bad Request\r\n"},
      {"a folded header", health + "Host: x\r\nX-A: one\r\n two\r\n\r\n", "HTTP/1.1 400 Bad Request\r\n"},
      {"whitespace before the colon", health + "Host : x\r\n\r\n", "HTTP/1.1 400 Bad Request\r\n"},
      {"no Host", health + "X-A: 1\r\n\r\n", "HTTP/1.1 400 Bad Request\r\n"},
      {"two Hosts", health + "Host: x\r\nHost: y\r\n\r\n", "HTTP/1.1 400 Bad Request\r\n"},
      {"a request line of two parts", "GET /v1/health\r\nHost: x\r\n\r\n", "HTTP/1.1 400 Bad Request\r\n"},
      {"an unknown method", "BREW /v1/health HTTP/1.1\r\nHost: x\r\n\r\n", "HTTP/1.1 501 Not Implemented\r\n"},
      {"HTTP/2 in the request line", "GET /v1/health HTTP/2.0\r\nHost: x\r\n\r\n",
       "HTTP/1.1 505 HTTP Version Not Supported\r\n"},
      {"DELETE of the configuration", "DELETE /v1/config HTTP/1.1\r\nHost: x\r\n\r\n",
       "HTTP/1.1 405 Method Not Allowed\r\n"},
      {"PUT of a token", "PUT /v1/firebase HTTP/1.1\r\nHost: x\r\nContent-Length: 0\r\n\r\n",
       "HTTP/1.1 405 Method Not Allowed\r\n"},
      {"HTTP/1.0 without a Host", "GET /v1/health HTTP/1.0\r\n\r\n", "HTTP/1.1 200 OK\r\n"},
      {"a tab in a header value", health + "Host: x\r\nX-A: a\tb\r\n\r\n", "HTTP/1.1 200 OK\r\n"},
      {"a head value of other bytes", health + "Host: x\r\nX-A: \xc3\xa9\r\n\r\n", "HTTP/1.1 200 OK\r\n"},
  });
  const std::string wrong = RawExchange(port_, "DELETE /v1/config HTTP/1.1\r\nHost: x\r\n\r\n");
  EXPECT_NE(wrong.find("Allow: GET, HEAD\r\n"), std::string::npos) << wrong;
}

// A client that asks before sending its body is told to go on, then answered once.
TEST_P(BackendServerTest, AClientWaitingForContinueIsToldToGoOn) {
  const std::string body = "token=waited";
  std::string head = "POST /v1/firebase HTTP/1.1\r\nHost: x\r\nExpect: 100-continue\r\n";
  for (const auto& [name, value] : Signed("dev-1")) head += name + ": " + value + "\r\n";
  head += "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n";
  const int fd = Connect(port_);
  ASSERT_GE(fd, 0);
  ::send(fd, head.data(), head.size(), MSG_NOSIGNAL);
  EXPECT_EQ(ReadFirstAnswer(fd), "HTTP/1.1 100 Continue\r\n\r\n");
  ::send(fd, body.data(), body.size(), MSG_NOSIGNAL);
  const std::string answer = ReadFirstAnswer(fd);
  ::close(fd);
  EXPECT_EQ(answer.rfind("HTTP/1.1 200 OK\r\n", 0), 0u) << answer;
  EXPECT_EQ(answer.find("100 Continue"), std::string::npos);
  EXPECT_EQ(Rows().size(), 1u);
}

TEST_P(BackendServerTest, WhenEveryConnectionIsTakenTheLongestWaitingGivesWay) {
  StartServer([](backend::BackendOptions& o) { o.maxConnections = 4; });
  std::vector<int> slow;
  for (int i = 0; i < 6; ++i) {
    slow.push_back(Connect(port_));
    ::send(slow.back(), "GET /v1/con", 11, MSG_NOSIGNAL);
    // Only an ordering aid: the server offers no count of connections to wait
    // on, and the pause lets it take each connection before the next comes.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  auto res = client_->Get("/v1/health");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
  // The first three gave way (two for the later slow ones, one for health).
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(ReadFirstAnswer(slow[static_cast<std::size_t>(i)]).rfind("HTTP/1.1 503 Service Unavailable\r\n", 0), 0u) << i;
  for (int fd : slow) ::close(fd);
}

// Several instances on one database, as behind a load balancer: they start
// together (the schema is made once) and each sees the other's rows.
TEST_P(BackendServerTest, InstancesOnOneDatabaseShareTheirRows) {
  std::vector<std::unique_ptr<backend::BackendServer>> more;
  std::vector<std::thread> starting;
  std::mutex mutex;
  for (int i = 0; i < 3; ++i)
    starting.emplace_back([&] {
      auto s = std::make_unique<backend::BackendServer>(
          backend::BackendOptions{.configText = kConfig, .databasePath = db_->where(), .salt = kSalt});
      std::lock_guard lock(mutex);
      more.push_back(std::move(s));
    });
  for (auto& t : starting) t.join();
  ASSERT_EQ(more.size(), 3u);
  for (std::size_t i = 0; i < more.size(); ++i) {
    const int port = more[i]->Start("127.0.0.1", 0);
    httplib::Client other("127.0.0.1", port);
    auto res = other.Post("/v1/firebase", Signed("dev-" + std::to_string(i)), httplib::Params{{"token", "t"}});
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
  }
  EXPECT_EQ(PostToken("dev-0", "t"), 200);  // the same pair through this one
  EXPECT_EQ(Rows().size(), 3u);
  EXPECT_EQ(std::string(server_->databaseKind()), GetParam() == Db::Sqlite ? "sqlite" : "postgresql");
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

  // A server that is not there: the message names it, never the password.
  backend::BackendOptions noServer{.configText = kConfig,
                                   .databasePath = "postgresql://kp:s3cret@/kp?host=" + (dir / "none").string(),
                                   .salt = kSalt};
  try {
    backend::BackendServer server{noServer};
    ADD_FAILURE() << "started";
  } catch (const backend::BackendError& e) {
    EXPECT_NE(std::string(e.what()).find("postgresql://kp:***@/kp?host="), std::string::npos) << e.what();
    EXPECT_EQ(std::string(e.what()).find("s3cret"), std::string::npos) << e.what();
  }
  fs::remove_all(dir);
}


// One statement on its own connection; the first row's first value ("" when none).
std::string PgValue(const std::string& uri, const std::string& sql) {
  PGconn* c = PQconnectdb(uri.c_str());
  PGresult* r = PQexec(c, sql.c_str());
  const auto status = PQresultStatus(r);
  EXPECT_TRUE(status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) << sql << ": " << PQerrorMessage(c);
  std::string value = status == PGRES_TUPLES_OK && PQntuples(r) > 0 ? PQgetvalue(r, 0, 0) : "";
  PQclear(r);
  PQfinish(c);
  return value;
}

// The pool's sessions, ended from the server side as a restart or an
// administrator would; waits until they are gone.
void EndPoolSessions(const std::string& uri) {
  PgValue(uri,
          "SELECT count(pg_terminate_backend(pid, 10000)) FROM pg_stat_activity "
          "WHERE datname = current_database() AND pid <> pg_backend_pid()");
}

// A pooled connection ended under the store is made again with the session
// settings of a new one (the 5 s statement timeout, UTF8), and one that comes
// back but cannot prepare the upsert leaves the pool instead of failing every
// later save with "prepared statement does not exist".
TEST(PostgresTokenStore, AConnectionMadeAgainKeepsItsSettingsOrLeavesThePool) {
  engine::Log::SetConsoleLevel(engine::LogType::Error);
  const fs::path dir = fs::temp_directory_path() / ("kp-pg-reconnect-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  TestDatabase db(Db::Postgres, dir);
  ASSERT_FALSE(::testing::Test::HasFailure());
  auto store = backend::OpenTokenStore(db.where(), 1);
  // Every row the store writes notes the settings of the session that wrote it.
  PgValue(db.where(),
          "CREATE TABLE seen (device_id TEXT, timeout TEXT, encoding TEXT);"
          "CREATE FUNCTION note_session() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
          "INSERT INTO seen VALUES (NEW.device_id, current_setting('statement_timeout'), "
          "current_setting('client_encoding')); RETURN NEW; END $$;"
          "CREATE TRIGGER note_session BEFORE INSERT ON push_tokens FOR EACH ROW EXECUTE FUNCTION note_session()");
  auto settingsOf = [&](const std::string& device) {
    return PgValue(db.where(), "SELECT timeout || ' ' || encoding FROM seen WHERE device_id = '" + device + "'");
  };

  EXPECT_TRUE(store->Save("dev-1", "tok-1", 1000));
  EXPECT_EQ(settingsOf("dev-1"), "5s UTF8");
  EndPoolSessions(db.where());
  EXPECT_TRUE(store->Save("dev-2", "tok-2", 2000));
  EXPECT_EQ(settingsOf("dev-2"), "5s UTF8");

  // Made again while the table is away: the upsert cannot be prepared.
  PgValue(db.where(), "ALTER TABLE push_tokens RENAME TO push_tokens_away");
  EndPoolSessions(db.where());
  EXPECT_FALSE(store->Save("dev-3", "tok-3", 3000));
  PgValue(db.where(), "ALTER TABLE push_tokens_away RENAME TO push_tokens");
  EXPECT_TRUE(store->Save("dev-4", "tok-4", 4000));
  EXPECT_TRUE(store->Save("dev-5", "tok-5", 5000));
  EXPECT_EQ(settingsOf("dev-4"), "5s UTF8");
  EXPECT_EQ(db.Rows(), (std::vector<Row>{{"dev-1", "tok-1", 1000, 1000},
                                         {"dev-2", "tok-2", 2000, 2000},
                                         {"dev-4", "tok-4", 4000, 4000},
                                         {"dev-5", "tok-5", 5000, 5000}}));
  store.reset();
  fs::remove_all(dir);
}

// With every descriptor taken and no connection being read to give way, a
// connection waiting to be accepted does not make the connection thread spin
// on the readable listener; once descriptors are free it is taken and answered.
TEST(BackendServerDescriptors, AConnectionWithNoDescriptorLeftWaitsWithoutSpinning) {
  engine::Log::SetConsoleLevel(engine::LogType::Error);
  const fs::path dir = fs::temp_directory_path() / ("kp-backend-fds-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  backend::BackendServer server{{.configText = kConfig, .databasePath = (dir / "t.sqlite").string(), .salt = kSalt}};
  const int port = server.Start("127.0.0.1", 0);
  ASSERT_GT(port, 0);
  const int client = ::socket(AF_INET, SOCK_STREAM, 0);  // made while there are descriptors
  ASSERT_GE(client, 0);
  timeval guard{30, 0};  // only so that a broken server cannot hang the test
  ::setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, &guard, sizeof guard);

  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
  rlimit low = saved;
  low.rlim_cur = 64;
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);
  std::vector<int> taken;
  for (int fd; (fd = ::dup(client)) >= 0;) taken.push_back(fd);
  const int exhausted = errno;

  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<std::uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const bool connected = ::connect(client, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  // A second of waiting: a thread spinning on the readable listener wakes
  // hundreds of thousands of times; one that leaves it alone, a few.
  const std::uint64_t before = server.connectionThreadWakeups();
  std::this_thread::sleep_for(std::chrono::seconds(1));
  const std::uint64_t wakeups = server.connectionThreadWakeups() - before;

  for (int fd : taken) ::close(fd);
  ::setrlimit(RLIMIT_NOFILE, &saved);
  EXPECT_EQ(exhausted, EMFILE);
  ASSERT_TRUE(connected);
  EXPECT_LT(wakeups, 50u);
  const std::string request = "GET /v1/health HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n";
  ::send(client, request.data(), request.size(), MSG_NOSIGNAL);
  const std::string answer = ReadFirstAnswer(client);
  ::close(client);
  EXPECT_EQ(answer.rfind("HTTP/1.1 200 OK\r\n", 0), 0u) << answer;
  fs::remove_all(dir);
}

}  // namespace

// The SQLite file keeps a write-ahead log (a write is an append, readers never
// wait for it), and a write is still read back by a new connection at once.
TEST(SqliteTokenStore, WritesGoToAWriteAheadLog) {
  const fs::path dir = fs::temp_directory_path() / ("kp-wal-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const std::string file = (dir / "tokens.sqlite").string();
  {
    auto store = backend::OpenTokenStore(file, 1);
    ASSERT_TRUE(store->Save("device-1", "token-1", 5));
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA journal_mode", -1, &st, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), "wal");
    sqlite3_finalize(st);
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT count(*) FROM push_tokens", -1, &st, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(st, 0), 1);
    sqlite3_finalize(st);
    sqlite3_close(db);
  }
  fs::remove_all(dir);
}
