/*
 * Builds the disk and network surroundings that a game runtime needs under test. GameFolders
 * writes settings and defaults under a fresh temporary root, points the asset loader at it and
 * hands out runtime options whose application uses the data folder beside it. Backend answers HTTP
 * on its own thread while the test thread scripts replies and reads what was recorded, so the two
 * sides share state only under its mutex. A Backend has to exist before the folders that name it,
 * because its port goes into the backend_url of settings.json. TimedHttp can be put between the
 * runtime and the curl client to log start times.
 */
#pragma once
// Shared by the storage, loading and request tests: a temporary data folder and
// assets root with small shipped defaults, a loopback backend with scripted
// answers, and the frame pump of support/pump.h.
#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/net/http.h"
#include "engine/res/assets.h"
#include "engine/res/resources.h"
#include "engine/runner.h"
#include "engine/runtime.h"
#include "engine/services/analytics.h"
#include "engine/services/services.h"
#include "support/files.h"
#include "support/pump.h"

namespace kp_test {

// --- shipped defaults of the fixture ---------------------------------------

// A playable configuration: `levels` levels (1 to N) of two cats and one rope,
// in cities of up to 30; nothing else.
inline nlohmann::ordered_json PlayableConfig(int levels, int version = 0) {
  using Json = nlohmann::ordered_json;
  Json levelModels = Json::array(), cities = Json::array();
  for (int id = 1; id <= levels; ++id) {
    // In these initialiser lists a list of pairs that start with a string becomes an object and
    // other lists become arrays, so {100, 500} stays an array of two numbers.
    levelModels.push_back({{"id", id},
                           {"time_limit_config", {40, 20, 0}},
                           {"time_capacity", 60},
                           {"base_cats_spheres_models", {{{"position", {100, 500}}}, {{"position", {300, 500}}}}},
                           {"base_ropes_models", {{{"from_to", {0, 1}}}}}});
    // The remainder is 0 at ids 1, 31, 61, so a city is opened before its first level and
    // cities.back() exists from the first pass. With 31 levels, city 1 holds 1 to 30 and city 2
    // holds only 31.
    if ((id - 1) % 30 == 0) cities.push_back({{"id", static_cast<int>(cities.size()) + 1}, {"levels_ids", Json::array()}});
    cities.back()["levels_ids"].push_back(id);
  }
  return {{"config_version", version}, {"city_models", cities}, {"levels_models", levelModels}};
}

// The smallest configuration the game accepts: levels 1 to 5 in one city.
inline std::string SmallConfig(int version = 1) {
  // Five levels give exactly one city, which is why index 0 below exists.
  auto config = PlayableConfig(5, version);
  config["city_models"][0]["title"] = "A";
  config["city_models"][0]["need_stars"] = 0;
  config["resources_models"] = nlohmann::ordered_json::parse(R"([{"id":1,"title":1,"ads_price":0}])");
  config["boosters_models"] = nlohmann::ordered_json::parse(R"([{"id":1,"limit":3,"title":"cut","ads_price":1}])");
  config["haven_models"] = nlohmann::ordered_json::parse(
      R"([{"level":1,"level_capacity":2,"background_id":1,"slots_count":3,"prize_models":[]}])");
  config["cats_models"] = nlohmann::ordered_json::parse(R"([{"cat_id":1,"cat_requirements_models":[],"add_points":5}])");
  // Compact text with the keys in insertion order, so equal calls give equal bytes and tests may
  // compare the whole string.
  return config.dump();
}
inline const std::string kDefaultConfig = SmallConfig();
inline const std::string kDefaultUser =
    R"({"device_id":"","tutorial_completed":false,"is_first_run":true,"is_comics_active":true,)"
    R"("is_policy_accepted":false,"resource_given":false,"haven_enter_count":0,"sound_active":true})";
inline const std::string kDefaultCore =
    R"({"level_progress":[],"max_level":1,"active_level":1,"free_stars":0,"active_city_id":1,"opened_city":1})";
inline const std::string kDefaultCats = R"({"cats":[]})";
inline const std::string kDefaultHaven = R"({"level":1,"cats_saved_on_level":0,"add_slots":0})";
inline const std::string kDefaultResources = R"({"resources":[{"id":1,"count":2},{"id":2,"count":0}]})";
inline const std::string kDefaultBoosters = R"({"boosters":[{"id":1,"count":3},{"id":2,"count":4}]})";

// Pairs each file's base name with its text. The table is filled from the constants above at the
// first call, so that call has to come after they are initialised, not from another global's
// initialiser.
inline const std::vector<std::pair<std::string, std::string>>& Defaults() {
  static const std::vector<std::pair<std::string, std::string>> all{
      {"config_data", kDefaultConfig},   {"user_data", kDefaultUser},       {"core_data", kDefaultCore},
      {"cat_data", kDefaultCats},        {"haven_data", kDefaultHaven},     {"resources_data", kDefaultResources},
      {"boosters_data", kDefaultBoosters}};
  return all;
}
// The names in Defaults() without config_data; a new player file has to be added to both lists.
inline const std::vector<std::string> kPlayerFiles{"user_data",  "core_data",      "cat_data",
                                                   "haven_data", "resources_data", "boosters_data"};
// Written to settings.json as request_salt and used again by the tests to recompute signatures, so
// both sides have to take it from here.
inline const std::string kSalt = "k7Qm2xRv9Lp";

// A temporary data folder and assets root (settings.json and DataDefaults/*.txt).
class GameFolders {
 public:
  explicit GameFolders(const std::string& backendUrl = "http://127.0.0.1:1") {
    // mkdtemp overwrites the X characters in place, so this must be a writable array. It also
    // creates the folder under a unique name, which keeps fixtures in parallel processes apart.
    char pattern[] = "/tmp/kp-storage-XXXXXX";
    root_ = mkdtemp(pattern);
    // The address and the salt are pasted into the JSON unescaped, so neither may contain a quote
    // or a backslash.
    WriteAll(root_ / "assets/settings.json",
             R"({"backend_url":")" + backendUrl + R"(","request_salt":")" + kSalt +
                 R"(","privacy_policy_url":"http://x/p","google_play_link":"http://x/g","ads_app_key":"5f3a9c1e"})");
    for (const auto& [base, text] : Defaults()) SetDefault(base, text);
    // The root is set by a free function, not per runtime: after this call assets come from this
    // object's folder, so it has to outlive the runtime that loads from it.
    engine::SetAssetsRoot((root_ / "assets").string());
  }
  ~GameFolders() {
    // The overload with an error code does not throw; an exception leaving a destructor would end
    // the whole test process.
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }
  // A copy would delete the same folder a second time, possibly while the other object still uses
  // it.
  GameFolders(const GameFolders&) = delete;
  GameFolders& operator=(const GameFolders&) = delete;

  std::string dataFolder() const { return (root_ / "data").string() + "/"; }
  std::filesystem::path File(const std::string& base, const std::string& suffix = ".txt") const {
    return root_ / "data/DeviceData" / (base + suffix);
  }
  std::string Read(const std::string& base) const { return ReadAll(File(base)); }
  void Write(const std::string& base, const std::string& text) const { WriteAll(File(base), text); }
  // The constructor writes under assets only, so in a new fixture this is false for a player file
  // until the game or Write() creates it.
  bool Exists(const std::string& base, const std::string& suffix = ".txt") const {
    return std::filesystem::exists(File(base, suffix));
  }
  void SetDefault(const std::string& base, const std::string& text) const {
    WriteAll(root_ / "assets/Resources/DataDefaults" / (base + ".txt"), text);
    // A default replaced in the middle of a test would otherwise be hidden by the text cached from
    // an earlier load.
    engine::Resources::ClearCache();
  }

  // Test doubles with this data folder; the curl client when `http`.
  engine::Runtime::Options Options(bool http = false) const {
    engine::Runtime::Options opt;
    opt.services = engine::Services::TestDoubles();
    // The same folder that File() looks into, so Read() and Write() work on the files of the
    // running game.
    opt.services.app = std::make_shared<engine::DesktopApplication>(dataFolder());
    if (http) opt.services.http = engine::MakeCurlHttpClient();
    return opt;
  }

 private:
  std::filesystem::path root_;
};

// Analytics events as "group {json}".
inline std::vector<std::string> AnalyticsLog(engine::Services& services) {
  std::vector<std::string> out;
  // The cast is unchecked: it holds only while the analytics service is the recording double, so a
  // test that swaps that service cannot use this helper.
  for (const auto& e : static_cast<engine::RecordingAnalytics&>(*services.analytics).events)
    out.push_back(e.name + " " + e.params.ToJson());
  return out;
}

// --- loopback backend -------------------------------------------------------

struct Answer {
  // Status comes first, so a script entry reads {500, ""}.
  int status = 200;
  std::string body;
};

// An httplib server on a free loopback port with scripted answers per path
// (in order; the last one repeats). Unscripted paths answer 404.
class Backend {
 public:
  Backend() {
    auto handle = [this](const httplib::Request& req, httplib::Response& res) {
      // Runs on the server's threads, while the test thread may be in Script() or Requests().
      // Holding the lock to the end also keeps the reference to the chosen answer valid, since
      // Script() replaces the vector it points into.
      std::lock_guard lock(mutex_);
      // Recorded before the script is looked up, so requests answered with 404 show up in
      // Requests() too.
      requests_.push_back(req);
      const int hit = hits_[req.path]++;
      auto it = script_.find(req.path);
      if (it == script_.end() || it->second.empty()) {
        res.status = 404;
        return;
      }
      // With three answers, hits 0, 1 and 2 take their own entry and hit 3 onwards takes index 2.
      // The empty check above keeps size() - 1 from wrapping around.
      const Answer& a = it->second[std::min<std::size_t>(hit, it->second.size() - 1)];
      res.status = a.status;
      res.set_content(a.body, "application/json");
    };
    // One handler serves both methods, so a GET and a POST to the same path draw on the same
    // script and hit count.
    server_.Get(".*", handle);
    server_.Post(".*", handle);
    // Bound here and not on the new thread, so the port is known before anyone can ask for base().
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    // Waits for the accept loop to come up, but for 5 s at most, so a server that fails to start
    // cannot hang the test run.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!server_.is_running() && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~Backend() {
    // Stopping makes listen_after_bind() return, so the join can finish. Both have to happen
    // before the members go, because the handler uses the mutex and the maps.
    server_.stop();
    if (thread_.joinable()) thread_.join();
  }
  Backend(const Backend&) = delete;
  Backend& operator=(const Backend&) = delete;

  std::string base() const { return "http://127.0.0.1:" + std::to_string(port_); }
  // Without a scheme, the form in which the worker's events are given their address; base() is the
  // form for settings.json.
  std::string hostAndPort() const { return "127.0.0.1:" + std::to_string(port_); }
  void Script(const std::string& path, std::vector<Answer> answers) {
    std::lock_guard lock(mutex_);
    script_[path] = std::move(answers);
    // Starts the new script at its first answer even if the path has been requested before.
    hits_[path] = 0;
  }
  std::vector<httplib::Request> Requests() {
    std::lock_guard lock(mutex_);
    // A copy made under the lock, so the caller can walk it while further requests arrive.
    return requests_;
  }

 private:
  httplib::Server server_;
  std::thread thread_;
  int port_ = -1;
  std::mutex mutex_;
  std::map<std::string, std::vector<Answer>> script_;
  std::map<std::string, int> hits_;
  std::vector<httplib::Request> requests_;
};

// Notes the game time at which every request starts, then hands it to the real client.
class TimedHttp final : public engine::HttpClient {
 public:
  explicit TimedHttp(std::shared_ptr<engine::HttpClient> inner) : inner_(std::move(inner)) {}
  void Start(engine::HttpRequest request, Callback done) override {
    starts.push_back(engine::Time::time());
    inner_->Start(std::move(request), std::move(done));
  }
  void Poll() override { inner_->Poll(); }
  std::size_t InFlight() const override { return inner_->InFlight(); }
  // One entry per attempt, retries included, so the difference between neighbours is the retry
  // interval in game seconds.
  std::vector<double> starts;

 private:
  std::shared_ptr<engine::HttpClient> inner_;
};

}  // namespace kp_test
