// A bounded load on a pool of backend instances, as the game's clients make
// it: each client thread alternates a signed configuration read and a signed
// token write with a token of its own, and retries a failed request after a
// short pause, as the game does. A watcher asks the pool's health route every
// 20 ms. At the end it writes every acknowledged (device, token) pair to a file
// for the caller to look for in the database, and prints what it saw:
//
//   fleet_load --host 127.0.0.1 --port N --salt S --clients 16 --seconds 8 --acked FILE
//              [--writes-only 1]   (token writes alone, to measure the database)
//
// Exits 1 when a request was still failing after its retries (a client would
// have given up) or the health route failed. Every loop is bounded in count and
// time, and it only ever talks to the address it is given.
#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/services/md5.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Options {
  std::string host = "127.0.0.1";
  int port = 0;
  std::string salt;
  int clients = 16;
  double seconds = 8;
  std::string acked;
  bool writesOnly = false;  // token writes without the configuration reads, to measure the database
};

httplib::Headers Signed(const std::string& salt, const std::string& device) {
  const std::string hardware = engine::Md5Hex(salt + std::to_string(Clock::now().time_since_epoch().count()));
  return {{"deviceUniqueIdentifier", device},
          {"AuthorizationHardware", hardware},
          {"AuthorizationUser", engine::Md5Hex(salt + device + hardware)}};
}

struct Tally {
  std::mutex mutex;
  std::vector<std::string> acked;  // "device\ttoken"
  long requests = 0, failedTries = 0, gaveUp = 0, configs = 0, writes = 0;
  double longestOutage = 0;  // seconds one request took from its first try to its answer
};

constexpr int kTries = 100;               // with the pause below: 10 s before a client gives up
constexpr auto kPause = std::chrono::milliseconds(100);

// One request, tried until it is answered 200 or kTries are spent. Returns
// whether it succeeded; adds to the tally.
template <typename Send>
bool WithRetries(Tally& tally, Send send) {
  const auto first = Clock::now();
  long failed = 0;
  bool ok = false;
  for (int attempt = 0; attempt < kTries && !ok; ++attempt) {
    if (attempt > 0) std::this_thread::sleep_for(kPause);
    httplib::Result res = send();
    ok = res && res->status == 200;
    failed += ok ? 0 : 1;
  }
  const double took = std::chrono::duration<double>(Clock::now() - first).count();
  std::lock_guard lock(tally.mutex);
  tally.requests += 1;
  tally.failedTries += failed;
  tally.gaveUp += ok ? 0 : 1;
  if (failed > 0) tally.longestOutage = std::max(tally.longestOutage, took);
  return ok;
}

httplib::Client MakeClient(const Options& o) {
  httplib::Client c(o.host, o.port);
  c.set_connection_timeout(2, 0);
  c.set_read_timeout(5, 0);
  c.set_write_timeout(5, 0);
  return c;
}

void RunClient(const Options& o, int id, Clock::time_point end, Tally& tally) {
  httplib::Client client = MakeClient(o);
  const std::string device = "fleet-device-" + std::to_string(id);
  for (long n = 0; Clock::now() < end; ++n) {
    if (!o.writesOnly && WithRetries(tally, [&] { return client.Get("/v1/config", Signed(o.salt, device)); })) {
      std::lock_guard lock(tally.mutex);
      ++tally.configs;
    }
    const std::string token = "token-" + std::to_string(id) + "-" + std::to_string(n);
    if (WithRetries(tally, [&] {
          return client.Post("/v1/firebase", Signed(o.salt, device), httplib::Params{{"token", token}});
        })) {
      std::lock_guard lock(tally.mutex);
      ++tally.writes;
      tally.acked.push_back(device + "\t" + token);
    }
  }
}

bool ParseArgs(int argc, char** argv, Options& o) {
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string flag = argv[i], value = argv[i + 1];
    if (flag == "--host") o.host = value;
    else if (flag == "--port") o.port = std::atoi(value.c_str());
    else if (flag == "--salt") o.salt = value;
    else if (flag == "--clients") o.clients = std::atoi(value.c_str());
    else if (flag == "--seconds") o.seconds = std::atof(value.c_str());
    else if (flag == "--acked") o.acked = value;
    else if (flag == "--writes-only") o.writesOnly = value == "1";
    else return false;
  }
  return argc % 2 == 1 && o.port > 0 && !o.salt.empty() && !o.acked.empty() && o.clients > 0 && o.clients <= 256 &&
         o.seconds > 0 && o.seconds <= 120;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  if (!ParseArgs(argc, argv, o)) {
    std::fprintf(stderr,
                 "usage: fleet_load --port N --salt S --acked FILE [--host H] [--clients 1..256] [--seconds 0..120]\n");
    return 2;
  }
  const auto start = Clock::now();
  const auto end = start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(o.seconds));
  Tally tally;

  std::atomic<long> healthAsked{0}, healthFailed{0};
  std::thread watcher([&] {
    httplib::Client client = MakeClient(o);
    while (Clock::now() < end) {
      httplib::Result res = client.Get("/v1/health");
      ++healthAsked;
      if (!res || res->status != 200) ++healthFailed;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  });
  std::vector<std::thread> clients;
  for (int i = 0; i < o.clients; ++i) clients.emplace_back(RunClient, std::cref(o), i, end, std::ref(tally));
  for (std::thread& t : clients) t.join();
  watcher.join();
  const double took = std::chrono::duration<double>(Clock::now() - start).count();

  std::ofstream out(o.acked, std::ios::trunc);
  for (const std::string& line : tally.acked) out << line << '\n';
  out.close();

  std::printf(
      "fleet_load: %d clients, %.1f s: %ld requests (%ld config reads, %ld token writes acknowledged, %.0f/s), "
      "%ld failed tries retried, %ld given up, longest retried request %.2f s; health %ld asked, %ld failed\n",
      o.clients, took, tally.requests, tally.configs, tally.writes, static_cast<double>(tally.requests) / took,
      tally.failedTries, tally.gaveUp, tally.longestOutage, healthAsked.load(), healthFailed.load());
  if (!out) {
    std::fprintf(stderr, "fleet_load: cannot write %s\n", o.acked.c_str());
    return 1;
  }
  return tally.gaveUp == 0 && healthFailed.load() == 0 ? 0 : 1;
}
