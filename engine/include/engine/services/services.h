#pragma once
// Platform services the game calls, each an interface with a desktop
// implementation and a test double. Services::Current() is the set in force:
// the runtime installs its own; without one, a process-wide default of test
// doubles serves (so plain logic can be tested without a running engine).
#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <string>

#include "engine/services/analytics.h"

namespace engine {

class AdsService;
class PushService;
class HttpClient;

class ApplicationService {
 public:
  virtual ~ApplicationService() = default;
  // The persistent per-application data folder, with a trailing '/'.
  virtual std::string persistentDataPath() const = 0;
  virtual std::string version() const = 0;
  virtual void OpenURL(const std::string& url) = 0;
  // Called by the storage code once a save is complete on disk. A platform
  // whose files live in memory until flushed (the browser's IndexedDB) flushes
  // them at the end of that frame; on a real disk there is nothing to do.
  virtual void PersistentDataCommitted() {}
};

class DeviceService {
 public:
  virtual ~DeviceService() = default;
  // Stable for a machine and user.
  virtual std::string UniqueIdentifier() const = 0;
};

class ClockService {
 public:
  virtual ~ClockService() = default;
  // Milliseconds since the Unix epoch, UTC. The wall clock: it may jump back or ahead.
  virtual std::int64_t UtcNowMs() const = 0;
  // Milliseconds since an arbitrary start, never going back: for measuring how
  // much real time has passed (flush intervals, retry waits). Game time is not
  // real time: a headless run plays minutes in a second.
  virtual std::int64_t MonotonicMs() const = 0;
};

class RandomService {
 public:
  virtual ~RandomService() = default;
  // Uniform integer in [minInclusive, maxExclusive); minInclusive when the range is empty.
  virtual int Range(int minInclusive, int maxExclusive) = 0;
  // Uniform float in [0, 1).
  virtual float Value() = 0;
};

// --- implementations -------------------------------------------------------

class DesktopApplication final : public ApplicationService {
 public:
  explicit DesktopApplication(std::string dataPath);
  std::string persistentDataPath() const override { return dataPath_; }
  void SetPersistentDataPath(std::string path);
  std::string version() const override;
  void OpenURL(const std::string& url) override;
  // The front end sets how a page is opened (the browser); tests record it.
  std::function<void(const std::string&)> urlOpener;

 private:
  std::string dataPath_;
};

// The identifier is the MD5 of the machine id and the user name.
class DesktopDevice final : public DeviceService {
 public:
  DesktopDevice();
  std::string UniqueIdentifier() const override { return id_; }

 private:
  std::string id_;
};

class FixedDevice final : public DeviceService {
 public:
  explicit FixedDevice(std::string id) : id_(std::move(id)) {}
  std::string UniqueIdentifier() const override { return id_; }

 private:
  std::string id_;
};

class SystemClock final : public ClockService {
 public:
  std::int64_t UtcNowMs() const override;
  std::int64_t MonotonicMs() const override;  // std::chrono::steady_clock
};

// Time that passes only when told. Set moves the wall clock alone (as a user
// setting the phone's clock does); Advance lets time pass on both.
class ManualClock final : public ClockService {
 public:
  explicit ManualClock(std::int64_t nowMs = 1'700'000'000'000) : now_(nowMs) {}
  std::int64_t UtcNowMs() const override { return now_; }
  std::int64_t MonotonicMs() const override { return monotonic_; }
  void Set(std::int64_t ms) { now_ = ms; }
  void Advance(std::int64_t ms) {
    now_ += ms;
    monotonic_ += ms;
  }

 private:
  std::int64_t now_;
  std::int64_t monotonic_ = 0;
};

// Mersenne twister with a chosen seed.
class SeededRandom final : public RandomService {
 public:
  explicit SeededRandom(std::uint32_t seed = 12345) : gen_(seed) {}
  int Range(int minInclusive, int maxExclusive) override;
  float Value() override;

 private:
  std::mt19937 gen_;
};

// Plays back a script of values (then repeats the last), for tests that must
// choose a branch of a random draw.
class ScriptedRandom final : public RandomService {
 public:
  explicit ScriptedRandom(std::vector<int> values) : values_(std::move(values)) {}
  int Range(int minInclusive, int maxExclusive) override;
  float Value() override { return 0.0f; }

 private:
  std::vector<int> values_;
  std::size_t next_ = 0;
};

struct Services {
  std::shared_ptr<ApplicationService> app;
  std::shared_ptr<DeviceService> device;
  std::shared_ptr<ClockService> clock;
  std::shared_ptr<RandomService> random;
  std::shared_ptr<AnalyticsService> analytics;
  std::shared_ptr<AdsService> ads;
  std::shared_ptr<PushService> push;
  std::shared_ptr<HttpClient> http;

  // Test doubles everywhere: data folder under the system temp dir, device
  // "test-device", a manual clock, a seeded random source, recording analytics.
  static Services TestDoubles();

  static Services& Current();
  static void Install(Services* services);  // nullptr restores the default
};

// Installs a set of services for the lifetime of the scope.
class ServicesScope {
 public:
  explicit ServicesScope(Services s) : services_(std::move(s)), previous_(&Services::Current()) {
    Services::Install(&services_);
  }
  ~ServicesScope() { Services::Install(previous_ == &services_ ? nullptr : previous_); }
  Services& get() { return services_; }

 private:
  Services services_;
  Services* previous_;
};

}  // namespace engine
