#pragma once
// The shipped scene with the lobby, map and pause screens at hand: a player's
// progress set as one record, the screens opened through the layer requests,
// taps at the centre of scene objects, and the analytics sent since a mark.
#include <algorithm>
#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/audio/audio_device.h"
#include "engine/res/resources.h"
#include "game/app/ScreenManager.h"
#include "game/common/ScreenManagerEventManager.h"
#include "game/data/ConfigCitiesContainer.h"
#include "game/data/UserCoreProgressContainer.h"
#include "game/map/MapScreen.h"
#include "../round/game_fixture.h"
#include "support/analytics.h"

namespace test {

// Where the player stands: stars per level (levels 1 … stars.size()), free
// stars, the highest and the active level, the cities.
struct Standing {
  std::vector<int> stars;
  std::vector<int> catsOn;  // levels whose cat was won
  int maxLevel = 1;
  int activeLevel = 1;
  int freeStars = 0;
  int openedCity = 1;
  int activeCity = 1;

  Standing& Stars(std::vector<int> v) { stars = std::move(v); return *this; }
  Standing& CatsOn(std::vector<int> v) { catsOn = std::move(v); return *this; }
  Standing& MaxLevel(int v) { maxLevel = v; return *this; }
  Standing& ActiveLevel(int v) { activeLevel = v; return *this; }
  Standing& FreeStars(int v) { freeStars = v; return *this; }
  Standing& OpenedCity(int v) { openedCity = v; return *this; }
  Standing& ActiveCity(int v) { activeCity = v; return *this; }
};

inline void SetStanding(const Standing& s) {
  UserCoreProgressModel core;
  for (std::size_t i = 0; i < s.stars.size(); ++i) {
    const int level = static_cast<int>(i) + 1;
    const bool cat = std::find(s.catsOn.begin(), s.catsOn.end(), level) != s.catsOn.end();
    core.level_progress.push_back(std::make_shared<LevelProgressModel>(LevelProgressModel{level, s.stars[i], cat ? 1 : 0}));
  }
  core.max_level = s.maxLevel;
  core.active_level = s.activeLevel;
  core.free_stars = s.freeStars;
  core.opened_city = s.openedCity;
  core.active_city_id = s.activeCity;
  UserCoreProgressContainer::Instance().SetUserModel(core);
}

// Cities of 30 levels each with the given star gates (fixtures, so that the
// shipped balance may change).
inline void SetCities(const std::vector<int>& needStars) {
  RecordList<CityModel> cities;
  const char* titles[] = {"Кэттаун", "Мурлыкино", "Хвостоград", "Усатово", "Клубочек"};
  for (std::size_t i = 0; i < needStars.size(); ++i) {
    auto c = std::make_shared<CityModel>();
    c->id = static_cast<int>(i) + 1;
    c->title = titles[i % 5];
    c->need_stars = needStars[i];
    c->levels_ids.clear();
    for (int l = 1; l <= 30; ++l) c->levels_ids.push_back(static_cast<int>(i) * 30 + l);
    cities.push_back(c);
  }
  ConfigCitiesContainer::Instance().SetModels(cities);
}

struct Screens : Game {
  Screens() { UserContainer::Instance().UnsetFirstRun(); }

  // Events sent since the last call, as "name {params}".
  std::vector<std::string> TakeEvents() {
    std::vector<std::string> all = Events();
    std::vector<std::string> out(all.begin() + static_cast<std::ptrdiff_t>(std::min(seen_, all.size())), all.end());
    seen_ = all.size();
    return out;
  }

  // Leaves the loading screen for `layer`, at once.
  void Open(::Layer layer) {
    ShowLayer(layer);
    runner->Step();
  }
  MapScreen* OpenMap(int city = 1) {
    UserCoreProgressContainer::Instance().SetCurCityId(city);
    Open(Layer::Map);
    return Layer("MapLayer")->GetComponent<MapScreen>();
  }
  // Hides and shows a layer again (as a change of city does the map), without the splash.
  void Reshow(::Layer layer) {
    ScreenManagerEventManager::OnScreenLayerUpdate.Raise(layer, ScreenManagerParamsModel(0, false));
    ScreenManagerEventManager::OnScreenLayerUpdate.Raise(layer, ScreenManagerParamsModel(0, true));
    runner->Step();
  }
  void ReshowMap() { Reshow(Layer::Map); }

  // A tap at the object's centre, and the frame after it.
  void Tap(const engine::GameObject& o) {
    TapOn(o);
    runner->Step();
  }
  template <class C>
  void Tap(const engine::Ref<C>& c) {
    ASSERT_TRUE(c) << "nothing to tap";
    Tap(c->gameObject());
  }
  bool Visible(const char* layer) { return Layer(layer)->activeSelf(); }
  // How many voices of the clip are sounding now.
  int Sounding(const std::string& clip) {
    const auto& device = static_cast<const engine::NullAudioDevice&>(runner->runtime().audio());
    int n = 0;
    for (const auto& [id, v] : device.voices()) n += v.clip && v.clip->name() == clip;
    return n;
  }
  // The state the object's animator plays.
  static std::string StateOf(const engine::GameObject* o) {
    const auto* a = o ? o->GetComponent<engine::Animator>() : nullptr;
    return a ? std::string(a->GetCurrentAnimatorStateInfo(0).name()) : "";
  }
  bool SplashUp() { return scene().root().Find("Splash")->activeSelf(); }
  // Runs until the splash has gone (and the switch behind it happened).
  void PastSplash() { runner->RunUntil([&] { return !SplashUp(); }, 10); runner->Step(); }

 private:
  std::size_t seen_ = 0;
};

}  // namespace test
