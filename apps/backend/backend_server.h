#pragma once
// The game's backend service as a library: an HTTP server that hands out the
// game configuration (GET /v1/config) and collects push tokens
// (POST /v1/firebase) into a database (SQLite or PostgreSQL). Both routes
// require the request signature the game sends:
//   AuthorizationUser == MD5(salt + deviceUniqueIdentifier + AuthorizationHardware)
// The executable (main.cpp) is a thin command line around it; tests start it
// in-process on a loopback port.
//
// Connections are read by one thread that waits on all of them at once and
// never blocks on any: a request must arrive whole (head and body) within
// requestTimeoutSeconds and within the head and body limits, or it is
// answered 408, 431 or 413 and closed. Only whole requests reach the workers,
// which route and answer from memory, so slow or silent clients cannot hold a
// worker, and health checks are answered while hundreds of them are open.
// When maxConnections are being read, the one waiting longest gives way to a
// new one. One request per connection (Connection: close).
//
// The server keeps no state of its own between requests: several instances on
// one PostgreSQL database can run behind a load balancer (docs/backend.md).
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>
#include <string_view>

namespace backend {

// A start-up failure: missing or invalid configuration file, unusable
// database, port that cannot be bound. The message names the culprit.
class BackendError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// httplib is built with a fixed 8 KiB ceiling for form-encoded bodies, so the
// default limit matches it and every body gets the same one whatever its
// content type. A token (at most 4 KiB) fits well within it.
inline constexpr std::size_t kDefaultMaxBodyBytes = 8 * 1024;
inline constexpr std::size_t kMaxTokenBytes = 4096;
inline constexpr std::size_t kMaxDeviceIdBytes = 256;

struct BackendOptions {
  std::string configText;    // served as is by GET /v1/config
  std::string databasePath;  // an SQLite file (created when missing) or a postgresql:// URI
  std::string salt;          // request-signing salt shared with the game; must not be empty
  std::size_t maxBodyBytes = kDefaultMaxBodyBytes;  // larger request bodies get 413 (form bodies: 8 KiB at most)
  std::size_t maxHeadBytes = 8 * 1024;              // request line and headers; more gets 431
  std::size_t maxHeaders = 64;                      // header lines; more gets 431
  // How long a connection may take to send its whole request before it is answered 408.
  double requestTimeoutSeconds = 10;
  // How long a client may take to take its answer before the connection is dropped.
  double writeTimeoutSeconds = 10;
  // Connections being read at once; a new one beyond it replaces the oldest.
  std::size_t maxConnections = 1000;
  // Threads that route and answer whole requests; 0: the machine's cores, at least 4.
  int workers = 0;
  // Origins of the game's page allowed to read answers in a browser, exactly
  // as the browser sends them ("https://play.example.org"); empty: none (cors.h).
  std::vector<std::string> allowedOrigins{};
  // Milliseconds since the Unix epoch (UTC) for first/last seen; empty means
  // the system clock.
  std::function<std::int64_t()> clock = nullptr;
};

// Reads the configuration text to serve. Throws BackendError naming the file
// when it is missing, unreadable, empty or not a JSON object.
std::string ReadConfigFile(const std::string& path);

class BackendServer {
 public:
  // Opens (or creates) the database. Throws BackendError.
  explicit BackendServer(BackendOptions options);
  ~BackendServer();  // stops the server
  BackendServer(const BackendServer&) = delete;
  BackendServer& operator=(const BackendServer&) = delete;

  // Binds host:port (port 0 picks a free one) and serves on background
  // threads; returns the bound port once connections are accepted. Throws
  // BackendError when the address cannot be bound or it is already running.
  int Start(const std::string& host, int port);
  // Stops accepting, drops the connections and returns. Safe to repeat.
  void Stop();
  int port() const;  // the bound port, 0 when not running
  const char* databaseKind() const;  // "sqlite" or "postgresql"
  // How often the connection thread has woken from its wait: it wakes for
  // traffic, deadlines and about once a second, so a count that races ahead
  // of the traffic is a busy loop.
  std::uint64_t connectionThreadWakeups() const;

  // The whole answer the server sends to a connection that delivered these
  // bytes at once (what a worker does, after the request's limits are checked).
  std::string Answer(std::string_view received);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace backend
