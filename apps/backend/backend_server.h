#pragma once
// The game's backend service as a library: an HTTP server that hands out the
// game configuration (GET /v1/config) and collects push tokens
// (POST /v1/firebase) into SQLite. Both routes require the request signature
// the game sends:
//   AuthorizationUser == MD5(salt + deviceUniqueIdentifier + AuthorizationHardware)
// The executable (main.cpp) is a thin command line around it; tests start it
// in-process on a loopback port.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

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
  std::string databasePath;  // SQLite file, created when missing
  std::string salt;          // request-signing salt shared with the game; must not be empty
  std::size_t maxBodyBytes = kDefaultMaxBodyBytes;  // larger request bodies get 413 (form bodies: 8 KiB at most)
  // How long a connection may take to send its request before it is dropped.
  int readTimeoutSeconds = 5;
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
  // Stops accepting, finishes requests in flight and returns. Safe to repeat.
  void Stop();
  int port() const;  // the bound port, 0 when not running

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace backend
