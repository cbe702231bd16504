/*
 * Desktop and test implementations of the engine's services, and the lookup that hands out the
 * current set. Services::Current returns the installed set, or a set of test doubles built on
 * first use when none is installed. The random sources share one contract: a range excludes its
 * upper bound, and an empty range returns its lower bound.
 */
#include "engine/services/services.h"

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/core/log.h"
#include "engine/services/md5.h"

namespace engine {

DesktopApplication::DesktopApplication(std::string dataPath) { SetPersistentDataPath(std::move(dataPath)); }

void DesktopApplication::SetPersistentDataPath(std::string path) {
  // The stored path ends in a slash unless it is empty; an empty path stays empty and does not
  // become the root folder.
  if (!path.empty() && path.back() != '/') path.push_back('/');
  dataPath_ = std::move(path);
}

std::string DesktopApplication::version() const { return KP_VERSION; }

void DesktopApplication::OpenURL(const std::string& url) {
  Log::Info("Opening " + url);
  if (urlOpener) urlOpener(url);
}

DesktopDevice::DesktopDevice() {
  std::string machine;
  // The first file with a non-empty first line wins. If neither has one, the id rests on the user
  // alone.
  for (const char* p : {"/etc/machine-id", "/var/lib/dbus/machine-id"}) {
    std::ifstream in(p);
    if (in && std::getline(in, machine) && !machine.empty()) break;
  }
  const char* user = std::getenv("USER");
  // The user is part of the hash, so two accounts on one machine get different ids; the numeric
  // user id stands in when USER is unset.
  id_ = Md5Hex(machine + ":" + (user ? user : std::to_string(getuid())));
}

std::int64_t SystemClock::UtcNowMs() const {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

std::int64_t SystemClock::MonotonicMs() const {
  using namespace std::chrono;
  // Counts from an arbitrary start, so only differences between readings mean anything; unlike the
  // UTC time, it does not jump when the system clock is set.
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

int SeededRandom::Range(int minInclusive, int maxExclusive) {
  // An empty range draws nothing, so the generator's sequence does not advance.
  if (maxExclusive <= minInclusive) return minInclusive;
  // The distribution includes both ends, hence the minus one: Range(0, 3) gives 0, 1 or 2.
  return std::uniform_int_distribution<int>(minInclusive, maxExclusive - 1)(gen_);
}

float SeededRandom::Value() { return std::uniform_real_distribution<float>(0.0f, 1.0f)(gen_); }

int ScriptedRandom::Range(int minInclusive, int maxExclusive) {
  if (maxExclusive <= minInclusive) return minInclusive;
  // Past the end of the script the last value repeats. With values 5 and 1, successive Range(0, 3)
  // calls give 2 (5 clamped), then 1, then 1 again.
  int v = values_.empty() ? minInclusive : values_[std::min(next_, values_.size() - 1)];
  ++next_;
  if (v < minInclusive) v = minInclusive;
  if (v >= maxExclusive) v = maxExclusive - 1;
  return v;
}

Services Services::TestDoubles() {
  Services s;
  // The process id keeps test processes that run at the same time out of each other's folder.
  auto dir = std::filesystem::temp_directory_path() / ("knotty-paws-test-" + std::to_string(getpid()));
  s.app = std::make_shared<DesktopApplication>(dir.string());
  s.device = std::make_shared<FixedDevice>("test-device");
  s.clock = std::make_shared<ManualClock>();
  s.random = std::make_shared<SeededRandom>();
  s.analytics = std::make_shared<RecordingAnalytics>();
  return s;
}

namespace {
Services* g_installed = nullptr;
Services& Default() {
  static Services s = Services::TestDoubles();
  return s;
}
}  // namespace

Services& Services::Current() { return g_installed ? *g_installed : Default(); }
// Only the pointer is kept: the caller owns the set and must keep it alive while installed. Null
// goes back to the default set.
void Services::Install(Services* services) { g_installed = services; }

}  // namespace engine
