#include "backend_server.h"

#include <httplib.h>
#include <sqlite3.h>

#include <nlohmann/json.hpp>

#include <atomic>
#include <cctype>
#include <chrono>
#include <fstream>
#include <mutex>
#include <optional>
#include <sstream>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "engine/core/log.h"
#include "engine/services/md5.h"

namespace backend {

namespace {

constexpr const char* kDeviceHeader = "deviceUniqueIdentifier";
constexpr const char* kHardwareHeader = "AuthorizationHardware";
constexpr const char* kUserHeader = "AuthorizationUser";
constexpr std::size_t kMaxLoggedBytes = 128;
constexpr int kSchemaVersion = 1;

std::int64_t SystemMillis() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

bool IsVisibleAscii(unsigned char c) { return c > 0x20 && c < 0x7F; }

// Client-supplied text made safe for a log line: printable ASCII only, capped.
std::string ForLog(std::string_view text) {
  if (text.empty()) return "-";
  std::string out;
  for (std::size_t i = 0; i < text.size() && i < kMaxLoggedBytes; ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    out += (c >= 0x20 && c < 0x7F) ? static_cast<char>(c) : '?';
  }
  if (text.size() > kMaxLoggedBytes) out += "...";
  return out;
}

bool ValidDeviceId(std::string_view id) {
  if (id.empty() || id.size() > kMaxDeviceIdBytes) return false;
  for (char c : id)
    if (!IsVisibleAscii(static_cast<unsigned char>(c))) return false;
  return true;
}

bool ValidToken(std::string_view token) {
  if (token.empty() || token.size() > kMaxTokenBytes) return false;
  for (char c : token) {
    unsigned char u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7F) return false;  // no control characters
  }
  return true;
}

// Equal-length comparison that does not stop at the first difference.
bool SameDigest(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  unsigned char diff = 0;
  for (std::size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
  return diff == 0;
}

// Exactly one non-empty value of the header, or nothing.
std::optional<std::string> SingleHeader(const httplib::Request& req, const char* name) {
  if (req.get_header_value_count(name) != 1) return std::nullopt;
  std::string value = req.get_header_value(name);
  if (value.empty()) return std::nullopt;
  return value;
}

bool Authorized(const httplib::Request& req, const std::string& salt) {
  auto device = SingleHeader(req, kDeviceHeader);
  auto hardware = SingleHeader(req, kHardwareHeader);
  auto user = SingleHeader(req, kUserHeader);
  if (!device || !hardware || !user) return false;
  return SameDigest(*user, engine::Md5Hex(salt + *device + *hardware));
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::optional<std::string> FormDecode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '+') {
      out += ' ';
    } else if (c == '%') {
      if (i + 2 >= text.size()) return std::nullopt;
      int hi = HexValue(text[i + 1]), lo = HexValue(text[i + 2]);
      if (hi < 0 || lo < 0) return std::nullopt;
      out += static_cast<char>(hi * 16 + lo);
      i += 2;
    } else {
      out += c;
    }
  }
  return out;
}

using FormFields = std::vector<std::pair<std::string, std::string>>;

// An application/x-www-form-urlencoded body; nothing when an escape is broken.
std::optional<FormFields> ParseForm(std::string_view body) {
  FormFields fields;
  while (!body.empty()) {
    std::size_t amp = body.find('&');
    std::string_view pair = body.substr(0, amp);
    body = amp == std::string_view::npos ? std::string_view{} : body.substr(amp + 1);
    if (pair.empty()) continue;
    std::size_t eq = pair.find('=');
    auto name = FormDecode(pair.substr(0, eq));
    auto value = FormDecode(eq == std::string_view::npos ? std::string_view{} : pair.substr(eq + 1));
    if (!name || !value) return std::nullopt;
    fields.emplace_back(std::move(*name), std::move(*value));
  }
  return fields;
}

// The game's web form sends application/x-www-form-urlencoded; its plain
// client sends the same body with no content type at all.
bool FormContentType(const httplib::Request& req) {
  if (!req.has_header("Content-Type")) return true;
  std::string type = req.get_header_value("Content-Type");
  type = type.substr(0, type.find(';'));
  while (!type.empty() && std::isspace(static_cast<unsigned char>(type.back()))) type.pop_back();
  for (char& c : type) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return type == "application/x-www-form-urlencoded";
}

std::string StatusText(int status) {
  switch (status) {
    case 400: return "bad request";
    case 404: return "not found";
    case 413: return "payload too large";
    case 414: return "uri too long";
    default: return "error " + std::to_string(status);
  }
}

void Plain(httplib::Response& res, int status, const std::string& text) {
  res.status = status;
  res.set_content(text + "\n", "text/plain");
}

// One SQLite connection shared by the worker threads behind a mutex; the
// upsert is prepared once and only ever gets bound parameters.
class TokenStore {
 public:
  explicit TokenStore(const std::string& path) {
    if (path.empty()) throw BackendError("no database file given");
    int rc = sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
      std::string why = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
      Close();
      throw BackendError("cannot open database " + path + ": " + why);
    }
    try {
      sqlite3_busy_timeout(db_, 5000);
      Migrate(path);
      Prepare(
          "INSERT INTO push_tokens (device_id, token, first_seen, last_seen) VALUES (?1, ?2, ?3, ?3) "
          "ON CONFLICT (device_id, token) DO UPDATE SET last_seen = excluded.last_seen",
          path);
    } catch (...) {
      Close();
      throw;
    }
  }
  ~TokenStore() { Close(); }
  TokenStore(const TokenStore&) = delete;
  TokenStore& operator=(const TokenStore&) = delete;

  // Returns false (and logs why) when the row could not be written.
  bool Save(const std::string& device, const std::string& token, std::int64_t now) {
    std::lock_guard lock(mutex_);
    sqlite3_reset(upsert_);
    sqlite3_clear_bindings(upsert_);
    bool ok = sqlite3_bind_text(upsert_, 1, device.data(), static_cast<int>(device.size()), SQLITE_TRANSIENT) ==
                  SQLITE_OK &&
              sqlite3_bind_text(upsert_, 2, token.data(), static_cast<int>(token.size()), SQLITE_TRANSIENT) ==
                  SQLITE_OK &&
              sqlite3_bind_int64(upsert_, 3, now) == SQLITE_OK && sqlite3_step(upsert_) == SQLITE_DONE;
    if (!ok) engine::Log::Error(std::string("push token not stored: ") + sqlite3_errmsg(db_));
    sqlite3_reset(upsert_);
    return ok;
  }

 private:
  void Migrate(const std::string& path) {
    int version = 0;
    {
      sqlite3_stmt* st = nullptr;
      if (sqlite3_prepare_v2(db_, "PRAGMA user_version", -1, &st, nullptr) != SQLITE_OK)
        throw BackendError("database " + path + " is not usable: " + sqlite3_errmsg(db_));
      if (sqlite3_step(st) == SQLITE_ROW) version = sqlite3_column_int(st, 0);
      sqlite3_finalize(st);
    }
    if (version > kSchemaVersion)
      throw BackendError("database " + path + " has schema version " + std::to_string(version) +
                         ", newer than this backend's " + std::to_string(kSchemaVersion));
    if (version == kSchemaVersion) return;
    Exec(
        "CREATE TABLE IF NOT EXISTS push_tokens ("
        " device_id TEXT NOT NULL,"
        " token TEXT NOT NULL,"
        " first_seen INTEGER NOT NULL,"
        " last_seen INTEGER NOT NULL,"
        " PRIMARY KEY (device_id, token));"
        "PRAGMA user_version = 1;",
        path);
  }
  void Exec(const char* sql, const std::string& path) {
    char* err = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &err) != SQLITE_OK) {
      std::string why = err ? err : sqlite3_errmsg(db_);
      sqlite3_free(err);
      throw BackendError("database " + path + " is not usable: " + why);
    }
  }
  void Prepare(const char* sql, const std::string& path) {
    if (sqlite3_prepare_v2(db_, sql, -1, &upsert_, nullptr) != SQLITE_OK)
      throw BackendError("database " + path + " is not usable: " + sqlite3_errmsg(db_));
  }
  void Close() {
    if (upsert_) sqlite3_finalize(upsert_);
    if (db_) sqlite3_close(db_);
    upsert_ = nullptr;
    db_ = nullptr;
  }

  sqlite3* db_ = nullptr;
  sqlite3_stmt* upsert_ = nullptr;
  std::mutex mutex_;
};

}  // namespace

std::string ReadConfigFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw BackendError("configuration file " + path + " is missing or unreadable");
  std::stringstream text;
  text << in.rdbuf();
  if (in.bad()) throw BackendError("configuration file " + path + " could not be read");
  std::string config = text.str();
  nlohmann::json parsed = nlohmann::json::parse(config, nullptr, false);
  if (parsed.is_discarded() || !parsed.is_object())
    throw BackendError("configuration file " + path + " does not hold a JSON object");
  return config;
}

struct BackendServer::Impl {
  BackendOptions options;
  TokenStore store;
  httplib::Server http;
  std::thread thread;
  std::atomic<bool> listenEnded{false};
  int port = 0;

  explicit Impl(BackendOptions o) : options(Checked(std::move(o))), store(options.databasePath) { Routes(); }

  static BackendOptions Checked(BackendOptions o) {
    if (o.salt.empty()) throw BackendError("the request salt is empty");
    if (o.readTimeoutSeconds < 1) o.readTimeoutSeconds = 1;
    if (!o.clock) o.clock = SystemMillis;
    return o;
  }

  void Routes() {
    http.set_payload_max_length(options.maxBodyBytes);
    http.set_read_timeout(options.readTimeoutSeconds, 0);

    http.Get("/v1/health", [](const httplib::Request&, httplib::Response& res) { Plain(res, 200, "ok"); });

    http.Get("/v1/config", [this](const httplib::Request& req, httplib::Response& res) {
      if (!Authorized(req, options.salt)) return Plain(res, 401, "unauthorized");
      res.status = 200;
      res.set_content(options.configText, "application/json");
    });

    http.Post("/v1/firebase", [this](const httplib::Request& req, httplib::Response& res) {
      if (!Authorized(req, options.salt)) return Plain(res, 401, "unauthorized");
      std::string device = req.get_header_value(kDeviceHeader);
      if (!ValidDeviceId(device)) return Plain(res, 400, "bad device identifier");
      if (!FormContentType(req)) return Plain(res, 415, "expected application/x-www-form-urlencoded");
      auto form = ParseForm(req.body);
      if (!form) return Plain(res, 400, "malformed form body");
      const std::string* token = nullptr;
      for (const auto& [name, value] : *form) {
        if (name != "token") continue;
        if (token) return Plain(res, 400, "more than one token");
        token = &value;
      }
      if (!token || !ValidToken(*token)) return Plain(res, 400, "missing or invalid token");
      if (!store.Save(device, *token, options.clock())) return Plain(res, 500, "storage error");
      Plain(res, 200, "ok");
    });

    // Known routes asked with the wrong method.
    auto onlyGet = [](const httplib::Request&, httplib::Response& res) {
      res.set_header("Allow", "GET");
      Plain(res, 405, "method not allowed");
    };
    http.Post("/v1/config", onlyGet);
    http.Post("/v1/health", onlyGet);
    http.Get("/v1/firebase", [](const httplib::Request&, httplib::Response& res) {
      res.set_header("Allow", "POST");
      Plain(res, 405, "method not allowed");
    });

    // Statuses httplib sets itself (404, 413, 400 for a broken request) get a short text.
    http.set_error_handler(httplib::Server::HandlerWithResponse(
        [](const httplib::Request&, httplib::Response& res) {
          if (res.body.empty()) Plain(res, res.status, StatusText(res.status));
          return httplib::Server::HandlerResponse::Handled;
        }));

    http.set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr ep) {
      std::string what = "unknown exception";
      try {
        if (ep) std::rethrow_exception(ep);
      } catch (const std::exception& e) {
        what = e.what();
      } catch (...) {
      }
      engine::Log::Error("request failed: " + what);
      Plain(res, 500, "internal error");
    });

    // One line per request. Only the device id is taken from the headers:
    // the signature values never reach the log.
    http.set_logger([](const httplib::Request& req, const httplib::Response& res) {
      std::string line = ForLog(req.method) + " " + ForLog(req.path) + " " + std::to_string(res.status) +
                         " device=" + ForLog(req.get_header_value(kDeviceHeader));
      if (res.status >= 500)
        engine::Log::Warning(line);
      else
        engine::Log::Info(line);
    });
  }
};

BackendServer::BackendServer(BackendOptions options) : impl_(std::make_unique<Impl>(std::move(options))) {}

BackendServer::~BackendServer() { Stop(); }

int BackendServer::Start(const std::string& host, int port) {
  Impl& s = *impl_;
  if (s.thread.joinable()) throw BackendError("the backend is already running");
  if (port < 0 || port > 65535) throw BackendError("port " + std::to_string(port) + " is out of range");
  int bound = port == 0 ? s.http.bind_to_any_port(host) : (s.http.bind_to_port(host, port) ? port : -1);
  if (bound <= 0) throw BackendError("cannot listen on " + host + ":" + std::to_string(port));
  s.listenEnded = false;
  s.thread = std::thread([&s] {
    s.http.listen_after_bind();
    s.listenEnded = true;
  });
  // stop() is only heard once the accept loop runs, so wait for it here.
  while (!s.http.is_running() && !s.listenEnded) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  if (!s.http.is_running()) {
    s.thread.join();
    throw BackendError("cannot serve on " + host + ":" + std::to_string(bound));
  }
  s.port = bound;
  return bound;
}

void BackendServer::Stop() {
  Impl& s = *impl_;
  if (!s.thread.joinable()) return;
  s.http.stop();
  s.thread.join();
  s.port = 0;
}

int BackendServer::port() const { return impl_->port; }

}  // namespace backend
