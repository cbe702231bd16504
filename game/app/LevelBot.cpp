/*
 * Plays the game by queuing pointer events into the engine's input. Start fills solutions_ and
 * hands over to Play, a single coroutine that polls the scene for the active screen and suspends
 * between steps so the game can react. Each level goes through reaching a round, dragging, waiting
 * for the result and moving on. A failure before the result leaves the loop, and the count of
 * finished levels then decides the exit code.
 */
#include "game/app/LevelBot.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>

#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/object/scene.h"
#include "engine/res/resources.h"
#include "engine/runtime.h"
#include "game/app/ComicsController.h"
#include "game/app/PolicyScript.h"
#include "game/core/CoreGameController.h"
#include "game/data/UserCoreProgressContainer.h"
#include "game/results/VictoryScreen_Base.h"
#include "game/results/VictoryScreen_SceneController.h"

using engine::GameObject;
using engine::Vec2;

namespace {

constexpr int kBotPointer = 7;

template <class T>
T* FindActive(engine::Scene& scene) {
  for (T* c : scene.root().GetComponentsInChildren<T>(false))
    if (c->isActiveAndEnabled()) return c;
  return nullptr;
}

bool SplashShown(engine::Scene& scene) {
  GameObject* splash = scene.root().Find("Splash");
  return splash && splash->activeInHierarchy();
}

// Level coordinates are 720 wide with y growing upwards over a height of 1280, while the pointer's
// y grows downwards. Both axes share the width's scale: on a screen 1080 wide s is 1.5, so level
// (360, 1000) becomes (540, 420).
Vec2 ScreenOf(Vec2 level) {
  const float s = engine::Screen::width() / 720.0f;
  return {level.x * s, (1280 - level.y) * s};
}

const char* StateName(int s) {
  static const char* names[] = {"State3stars",          "State3starsTutorial", "State3starsNoSpace",
                                "State2stars",          "State1star",          "State2starsNoRewards",
                                "State3starsNoRewards", "State3starsNoCatInHaven"};
  return s >= 0 && s < 8 ? names[s] : "unknown";
}

}  // namespace

// A missing asset gives an empty map. A level is stored only once its positions and id have been
// read, so an error further on keeps the levels before it and leaves no half-read one; a repeated
// id replaces the earlier entry.
std::map<int, std::vector<Vec2>> LevelBot::LoadSolutions() {
  std::map<int, std::vector<Vec2>> out;
  auto text = engine::Resources::Load<engine::TextAsset>("DataDefaults/level_solutions");
  if (!text) return out;
  try {
    auto j = nlohmann::json::parse(text->text());
    for (const auto& level : j.at("levels")) {
      std::vector<Vec2> positions;
      for (const auto& p : level.at("positions")) positions.push_back({p.at(0).get<float>(), p.at(1).get<float>()});
      out[level.at("id").get<int>()] = std::move(positions);
    }
  } catch (const std::exception& e) {
    engine::Log::Error(std::string("The level solutions cannot be read: ") + e.what());
  }
  return out;
}

void LevelBot::Start() {
  solutions_ = LoadSolutions();
  StartCoroutine(Play());
}

engine::Routine LevelBot::Play() {
  engine::Runtime* rt = engine::Runtime::Current();
  engine::Scene& scene = gameObject().scene();
  engine::Input& input = engine::Input::Get();
  auto tap = [&](Vec2 at) {
    input.QueueDown(kBotPointer, at);
    input.QueueUp(kBotPointer, at);
  };
  int finished = 0;
  for (int played = 0; played < levelsToPlay; ++played) {
    // Reach a round, accepting the policy on the way.
    const double deadline = engine::Time::time() + levelTimeout;
    // The one deadline covers both waits of this level, for the round and for the result; the
    // drags in between do not check it.
    CoreGameController* round = nullptr;
    while (engine::Time::time() < deadline) {
      // The intro comics: turn their pages as a player would.
      if (auto* comics = FindActive<ComicsController>(scene); comics && !SplashShown(scene)) {
        if (comics->pagesWrapper) tap(comics->pagesWrapper->transform().position());
        co_await engine::WaitSeconds(0.4);
        continue;
      }
      round = FindActive<CoreGameController>(scene);
      if (round && !round->countdownRunning() && round->board() && !round->board()->catDots().empty() &&
          !SplashShown(scene))
        break;
      // Cleared so that running out of time leaves null, which is reported below as no round
      // reached.
      round = nullptr;
      if (auto* policy = FindActive<PolicyScript>(scene); policy && !SplashShown(scene)) {
        // The policy screen refuses to go on while its box is unticked, so one pass ticks it and a
        // later one presses play.
        if (policy->PolicyChecked && !policy->PolicyChecked->isOn())
          tap(policy->PolicyChecked->transform().position());
        else if (policy->PolicyPlayBtn)
          tap(policy->PolicyPlayBtn->transform().position());
        co_await engine::WaitSeconds(0.3);
        continue;
      }
      co_await engine::WaitSeconds(0.1);
    }
    const int level = UserCoreProgressContainer::Instance().GetActiveLevel();
    auto solution = solutions_.find(level);
    if (!round || solution == solutions_.end()) {
      std::printf("level %d: not finished (%s)\n", level, round ? "no known solution" : "no round reached");
      std::fflush(stdout);
      break;
    }
    // Drag each cat to its solved place.
    const int steps = std::max(2, static_cast<int>(dragSeconds * 60));
    float timeLeft = 0;
    const auto& cats = round->board()->catDots();
    for (std::size_t i = 0; i < cats.size() && i < solution->second.size(); ++i) {
      // Checked before the press, so leaving here cannot strand the pointer in the down state.
      if (round->board()->isGameFinished()) break;
      GameObject* cat = cats[i].get();
      // Cat i goes to position i, so an empty reference is skipped without shifting the later
      // pairs.
      if (!cat) continue;
      const Vec2 from = cat->transform().position(), to = ScreenOf(solution->second[i]);
      input.QueueDown(kBotPointer, from);
      co_await engine::NextFrame{};
      for (int k = 1; k <= steps; ++k) {
        input.QueueMove(kBotPointer, Vec2::Lerp(from, to, static_cast<float>(k) / steps));
        co_await engine::NextFrame{};
      }
      input.QueueUp(kBotPointer, to);
      co_await engine::NextFrame{};
      co_await engine::NextFrame{};
    }
    if (round->timer()) timeLeft = round->timer()->GetTimeLeft();
    // The result screen.
    VictoryScreen_Base* result = nullptr;
    while (engine::Time::time() < deadline) {
      result = FindActive<VictoryScreen_Base>(scene);
      if (result && !SplashShown(scene)) break;
      result = nullptr;
      co_await engine::WaitSeconds(0.1);
    }
    if (!result) {
      std::printf("level %d: not finished (the board was not solved)\n", level);
      std::fflush(stdout);
      break;
    }
    // Uses the level number read before the drags, so the line describes the level played even if
    // the active level has changed since.
    auto record = UserCoreProgressContainer::Instance().GetLevelProgressById(level);
    std::printf("level %d: stars %d, time left %.2f, result %s\n", level, record ? record->stars : 0, timeLeft,
                StateName(VictoryScreen_SceneController::activeScenario));
    std::fflush(stdout);
    ++finished;
    co_await engine::WaitSeconds(0.5);
    // On to the next level, also after the last one played, so that the
    // player is left where a player pressing play would be.
    GameObject* play = result->playButton ? result->playButton.get() : result->nextButton.get();
    if (play) tap(play->transform().position());
    const int next = UserCoreProgressContainer::Instance().GetMaxLevel();
    auto entered = [&] {
      auto* r = FindActive<CoreGameController>(scene);
      return r && UserCoreProgressContainer::Instance().GetActiveLevel() == next;
    };
    // Gives the switch about 10 s, 100 polls of 0.1 s. Running out is not a failure: this level is
    // already counted, and the next pass has its own deadline.
    for (int i = 0; i < 100 && !entered(); ++i) co_await engine::WaitSeconds(0.1);
  }
  if (rt) rt->RequestQuit(finished == levelsToPlay ? 0 : 1);
}
