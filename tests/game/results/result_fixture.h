#pragma once
// The shipped scene with the result layer shown for a chosen state, driven
// in virtual time, plus a timeline that notes when the screen's visible parts
// change (a star shows, the counter moves, the rewards window opens...).
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "game/app/ScreenManager.h"
#include "game/common/ScreenManagerEventManager.h"
#include "game/data/UserCoreProgressContainer.h"
#include "game/results/VictoryScreen_SceneController.h"
#include "game/results/VictoryScreens.h"
#include "../round/game_fixture.h"
#include "support/analytics.h"
#include "support/layer_requests.h"

namespace test {

using VS = VictoryScreen_SceneController;

// A frame length that no step time of the sequence (multiples of 0.05 s)
// falls on for the first seconds, so "seen in the first frame at or after
// its time" pins each step to one frame.
constexpr double kDt = 0.0137;

using Requests = std::vector<std::string>;
inline const Requests kToMap{"hide 3 +0.75", "show 1 +0.75", "splash"};
inline const Requests kToShelter{"hide 3 +0.75", "show 4 +0.75", "splash"};
inline const Requests kReplay{"hide 3 +0.75", "show 2 +0.75", "splash"};
inline const Requests kToNextLevel{"hide 3 +0.00", "show 2 +0.00"};

// What the player was doing when the result came: the level, the highest
// level after the win, whether it was a replay. Every level before the
// highest has three stars, so the star total is 3 × (maxLevel − 1).
struct Round {
  int level = 9;
  int maxLevel = 10;
  bool rerun = false;
  int stars = 3;            // what the round earned
  bool gotCat = false;      // the win put a cat into the shelter
  int catKind = 1;          // the kind of the level's cat
  int openedCity = 1;
  int starTotal() const { return 3 * (maxLevel - 1); }
};

struct ResultGame : Game {
  LayerRequests requests;

  // Records the round as won and shows the result layer with `state`.
  VictoryScreen_Base& ShowResult(ResultScreen state, const Round& r) {
    UserCoreProgressModel m;
    for (int l = 1; l < r.maxLevel; ++l)
      m.level_progress.push_back(std::make_shared<LevelProgressModel>(LevelProgressModel{l, 3, l >= 4 ? 1 : 0}));
    m.max_level = r.maxLevel;
    m.active_level = r.level;
    m.active_city_id = (r.level - 1) / 30 + 1;
    m.opened_city = r.openedCity;
    auto& progress = UserCoreProgressContainer::Instance();
    progress.SetUserModel(m);
    progress.SetRerun(r.rerun);
    RoundOutcome outcome;
    outcome.level = r.level;
    outcome.stars = r.stars;
    outcome.replay = r.rerun;
    outcome.maxLevelAfter = r.maxLevel;
    outcome.catAdded = r.gotCat;
    outcome.catRecorded = r.gotCat;
    outcome.catKind = r.catKind;
    outcome.screen = state;
    ScreenManagerEventManager::OnScreenLayerUpdate.Raise(Layer::Loading, ScreenManagerParamsModel(0, false));
    ScreenManagerParamsModel show(0, true);
    show.roundOutcome = outcome;
    ScreenManagerEventManager::OnScreenLayerUpdate.Raise(Layer::Victory, show);
    requests.Take();
    started = runner->runtime().frameTime();
    return *Screen();
  }
  // The live result layer's controller.
  VS* LiveLayer() { return VS::Instance.get(); }
  // Makes the live layer show another screen's state (its relays follow it).
  void SetShownScreen(ResultScreen screen) { VS::Instance->outcome.screen = screen; }
  void HideResult() {
    ScreenManagerEventManager::OnScreenLayerUpdate.Raise(Layer::Victory, ScreenManagerParamsModel(0, false));
    runner->Step(kDt);
    requests.Take();
  }

  // The live result screen.
  VictoryScreen_Base* Screen() {
    for (auto* s : scene().root().GetComponentsInChildren<VictoryScreen_Base>(false))
      if (s->isActiveAndEnabled()) return s;
    return nullptr;
  }
  // Seconds since the result layer was shown.
  double Elapsed() { return runner->runtime().frameTime() - started; }
  void RunTo(double secondsAfterStart) {
    while (Elapsed() < secondsAfterStart - 1e-9) runner->Step(kDt);
  }

  // A tap through the pointer path at a point of the screen.
  void TapAt(engine::Vec2 p) { runner->Tap(p); }
  // Taps the rewards window's take button.
  void TakeRewards() {
    engine::GameObject* take = Screen()->rewardsWrapper->Find("TakeButton");
    ASSERT_TRUE(take && take->activeInHierarchy()) << "the take button is not shown";
    TapOn(*take);
  }

  // Events that carry the statistic `name`, whatever their group.
  static int Sent(const std::string& name) { return Count("\"" + name + "\""); }

  double started = 0;
};

// When each visible part of the screen first took each value.
struct Timeline {
  std::map<std::string, std::function<std::string()>> probes;
  std::map<std::pair<std::string, std::string>, double> firstSeen;

  explicit Timeline(ResultGame& g) : game(g) {
    VictoryScreen_Base* s = g.Screen();
    auto shown = [](engine::Ref<engine::GameObject> o) {
      return [o] { return std::string(o && o->activeInHierarchy() ? "on" : "off"); };
    };
    probes["starLeft"] = shown(s->starLeft);
    probes["starCenter"] = shown(s->starCenter);
    probes["starRight"] = shown(s->starRight);
    probes["cat"] = shown(s->cat);
    probes["rewards"] = shown(s->rewardsWrapper);
    probes["next"] = shown(s->nextButton);
    probes["flight"] = shown(s->boosterFlyingIcon);
    engine::Ref<engine::Text> score = s->scoreText;
    probes["score"] = [score] { return score ? score->text : std::string(); };
    engine::Ref<engine::GameObject> arc = s->pawsProgress;
    probes["paws"] = [arc] { return arc ? std::to_string(arc->childCount()) : std::string(); };
    engine::Ref<engine::Text> count = s->boosterTimeIconCount;
    probes["boosterCount"] = [count] { return count ? count->text : std::string(); };
    Sample();
  }
  void Sample() {
    const double t = game.Elapsed();
    for (auto& [name, probe] : probes) firstSeen.try_emplace({name, probe()}, t);
  }
  void RunTo(double seconds) {
    while (game.Elapsed() < seconds - 1e-9) {
      game.runner->Step(kDt);
      Sample();
    }
  }
  // The time `probe` first showed `value`, or -1.
  double When(const std::string& probe, const std::string& value) const {
    auto it = firstSeen.find({probe, value});
    return it == firstSeen.end() ? -1 : it->second;
  }
  ResultGame& game;
};

// A step due at `due` is seen in the first frame at or after it.
inline void ExpectAt(const Timeline& tl, const std::string& probe, const std::string& value, double due) {
  const double seen = tl.When(probe, value);
  EXPECT_GE(seen, due - 1e-6) << probe << " = " << value << " came early, at " << seen << " s";
  EXPECT_LT(seen, due + kDt) << probe << " = " << value << " came at " << seen << " s, due at " << due << " s";
}

}  // namespace test
