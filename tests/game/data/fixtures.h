/*
 * Builds model records for the data-store tests and turns what the code under test emits into
 * strings that can be compared as one ordered list. Each builder sets the fields passed to it and
 * hands back a shared pointer ready to put in a store. The two recorders work by lifetime: they
 * catch only what is raised while they exist, so a test creates them before the action it checks.
 */
#pragma once
// Small builders and recorders shared by the data-store tests.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/services/analytics.h"
#include "engine/services/services.h"
#include "game/common/GameEventsManager.h"
#include "game/data/ConfigModels.h"
#include "game/data/UserModels.h"
#include "game/stats/DataStatistics.h"

namespace fixtures {

inline std::shared_ptr<CityModel> City(int id, int needStars, std::vector<int> levels) {
  auto c = std::make_shared<CityModel>();
  c->id = id;
  c->need_stars = needStars;
  c->levels_ids = std::move(levels);
  return c;
}

// The braces fill the model by position, and since the arguments are plain ints, reordering its
// fields would swap values without a compile error.
inline std::shared_ptr<LevelProgressModel> Progress(int level, int stars, int gotCat = 0) {
  return std::make_shared<LevelProgressModel>(LevelProgressModel{level, stars, gotCat});
}

// The unique id comes first and the kind last: Cat(7, 2) gives cat_uniq_id 7, haven_slot_id 2 and
// cat_id 1.
inline std::shared_ptr<CatModel> Cat(int uniqId, int slot, bool saved = false, int kind = 1) {
  auto c = std::make_shared<CatModel>();
  c->cat_id = kind;
  c->cat_uniq_id = uniqId;
  c->haven_slot_id = slot;
  c->catSaved = saved;
  return c;
}

inline std::shared_ptr<CatRequirementsModel> Need(int resource, int count) {
  return std::make_shared<CatRequirementsModel>(CatRequirementsModel{resource, count});
}

// Test doubles installed for the test's lifetime, with the analytics at hand.
struct Services {
  // Must stay the first member: members are built in order and destroyed in reverse, so the
  // doubles are in place for the whole life of the statistics.
  engine::ServicesScope scope{engine::Services::TestDoubles()};
  // The stores announce their events; the statistics send them, as in the game.
  DataStatistics statistics;
  engine::RecordingAnalytics& analytics() {
    // The cast is unchecked, so it relies on TestDoubles supplying a RecordingAnalytics.
    return static_cast<engine::RecordingAnalytics&>(*scope.get().analytics);
  }
  // Each entry is the event name, a space and its parameters as JSON, so expected strings must
  // spell out the parameters too.
  std::vector<std::string> names() {
    std::vector<std::string> out;
    for (const auto& e : analytics().events) out.push_back(e.name + " " + e.params.ToJson());
    return out;
  }
};

// Records the game-wide channels that the stores raise, in raise order.
struct ChannelLog {
  std::vector<std::string> raised;
  ChannelLog() {
    GameEventsManager::OnCityUnlocked.Subscribe(this, &ChannelLog::CityUnlocked);
    GameEventsManager::OnCatSaved.Subscribe(this, &ChannelLog::CatSaved);
    GameEventsManager::OnHavenLevelChanged.Subscribe(this, &ChannelLog::HavenLevel);
    GameEventsManager::OnResourceCountChanged.Subscribe(this, &ChannelLog::Resource);
    GameEventsManager::OnBoosterCountChanged.Subscribe(this, &ChannelLog::Booster);
    GameEventsManager::OnCatSatisfactionChanged.Subscribe(this, &ChannelLog::Satisfaction);
    GameEventsManager::OnSoundChanged.Subscribe(this, &ChannelLog::Sound);
  }
  // Mirrors the constructor: a channel left subscribed would go on pointing at a destroyed log.
  ~ChannelLog() {
    GameEventsManager::OnCityUnlocked.Unsubscribe(this, &ChannelLog::CityUnlocked);
    GameEventsManager::OnCatSaved.Unsubscribe(this, &ChannelLog::CatSaved);
    GameEventsManager::OnHavenLevelChanged.Unsubscribe(this, &ChannelLog::HavenLevel);
    GameEventsManager::OnResourceCountChanged.Unsubscribe(this, &ChannelLog::Resource);
    GameEventsManager::OnBoosterCountChanged.Unsubscribe(this, &ChannelLog::Booster);
    GameEventsManager::OnCatSatisfactionChanged.Unsubscribe(this, &ChannelLog::Satisfaction);
    GameEventsManager::OnSoundChanged.Unsubscribe(this, &ChannelLog::Sound);
  }
  // A copy would not be subscribed itself, since the channels hold the address of the original.
  ChannelLog(const ChannelLog&) = delete;
  ChannelLog& operator=(const ChannelLog&) = delete;

  void CityUnlocked(int id) { raised.push_back("city " + std::to_string(id)); }
  void CatSaved() { raised.push_back("cat saved"); }
  void HavenLevel(int level) { raised.push_back("haven " + std::to_string(level)); }
  void Resource(int id, int count) { raised.push_back("resource " + std::to_string(id) + "=" + std::to_string(count)); }
  void Booster(int id, int count) { raised.push_back("booster " + std::to_string(id) + "=" + std::to_string(count)); }
  void Satisfaction() { raised.push_back("satisfaction"); }
  void Sound(bool on) { raised.push_back(on ? "sound on" : "sound off"); }
};

}  // namespace fixtures
