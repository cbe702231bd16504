// knotty-paws-backend: serves the game configuration and collects push tokens.
// Runs until SIGINT or SIGTERM.
#include <CLI/CLI.hpp>

#include <sys/resource.h>

#include <csignal>
#include <cstdlib>
#include <iostream>
#include <string>

#include "backend_server.h"
#include "engine/core/log.h"
#include "engine/res/assets.h"
#include "engine/services/settings.h"
#include "token_store.h"

namespace {

constexpr const char* kSaltEnv = "KNOTTY_PAWS_REQUEST_SALT";

// The environment variable wins; the settings file is only needed without it.
std::string RequestSalt(const std::string& settingsPath) {
  // A variable that is set but empty counts as unset, so the settings file is read in that case
  // too.
  if (const char* env = std::getenv(kSaltEnv); env && *env) return env;
  std::string salt = engine::Settings::Load(settingsPath).Get("request_salt", kSaltEnv);
  // Together with the test of the variable above, this keeps the function from ever returning an
  // empty salt, which BackendOptions forbids.
  if (salt.empty()) throw engine::SettingsError("settings file " + settingsPath + " has an empty \"request_salt\"");
  return salt;
}

// Every connection being read is a file descriptor: take what the system allows.
void RaiseOpenFileLimit() {
  rlimit limit{};
  // An unprivileged process may raise its soft limit up to the hard one but no further. If either
  // call fails, the program carries on with the limit it had.
  if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
    limit.rlim_cur = limit.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &limit);
  }
}

}  // namespace

int main(int argc, char** argv) {
  const std::string assets = engine::AssetsRoot();
  int port = 8585;
  std::string host = "127.0.0.1";
  std::string configPath = assets + "/Resources/DataDefaults/config_data.txt";
  std::string dbPath = "knotty-paws-backend.sqlite";
  std::string settingsPath = assets + "/settings.json";
  int workers = 0;
  double requestTimeout = 10;
  std::vector<std::string> allowedOrigins;

  CLI::App app{"Knotty Paws backend: serves the game configuration and stores push tokens"};
  app.add_option("--port", port, "TCP port to listen on (0 picks a free one)")
      ->capture_default_str()
      ->check(CLI::Range(0, 65535));
  app.add_option("--host", host, "address to listen on (0.0.0.0 for every interface)")->capture_default_str();
  app.add_option("--config", configPath, "configuration JSON served by GET /v1/config")->capture_default_str();
  app.add_option("--db", dbPath,
                 "push token database: an SQLite file (created when missing) or a postgresql:// URI")
      ->capture_default_str();
  app.add_option("--workers", workers, "threads that answer whole requests (0: one per core, at least 4)")
      ->capture_default_str()
      ->check(CLI::Range(0, 256));
  app.add_option("--request-timeout", requestTimeout, "seconds a connection has to send its whole request")
      ->capture_default_str()
      ->check(CLI::Range(0.1, 600.0));
  app.add_option("--allow-origin", allowedOrigins,
                 "origin of the game's page that may read answers in a browser, e.g. https://play.example.org "
                 "(repeat for more; none by default)");
  app.add_option("--settings", settingsPath, "settings.json holding request_salt")->capture_default_str();
  // On --help, a parse error or a value outside a Range check, this macro returns from main with
  // CLI11's exit code, so nothing below runs.
  CLI11_PARSE(app, argc, argv);

  // Block the stop signals before any server thread exists, so that only the
  // sigwait below receives them.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  // New threads inherit this mask. A stop signal that arrives during start-up stays pending, and
  // sigwait takes it as soon as it is reached.
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

  try {
    backend::BackendOptions options;
    // The salt and the configuration are read before the server object exists, so a failure in
    // either ends the program before a database is opened or created.
    options.salt = RequestSalt(settingsPath);
    options.configText = backend::ReadConfigFile(configPath);
    options.databasePath = dbPath;
    options.workers = workers;
    options.requestTimeoutSeconds = requestTimeout;
    options.allowedOrigins = allowedOrigins;
    RaiseOpenFileLimit();
    // The options are moved from here on; the log line below can still use dbPath because they
    // received a copy.
    backend::BackendServer server(std::move(options));
    int bound = server.Start(host, port);
    engine::Log::Info("knotty-paws-backend listening on http://" + host + ":" + std::to_string(bound) +
                      " (config " + configPath + ", " + server.databaseKind() + " database " +
                      backend::SafeDatabaseName(dbPath) + ")");
    int signal = 0;
    // Holds the main thread, and with it the server object, while background threads do the
    // serving.
    sigwait(&stopSignals, &signal);
    engine::Log::Info("knotty-paws-backend stopping (signal " + std::to_string(signal) + ")");
    server.Stop();
  } catch (const std::exception& e) {
    // An exception thrown by Start destroys the server during unwinding, before this handler runs.
    std::cerr << "knotty-paws-backend: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
