#pragma once
// The shipped main scene, headless, with a fresh data folder: the stores are
// filled from the shipped defaults at the first frame, then a test opens the
// round it wants through the screen-layer requests, and is played as a
// player would: taps at the centre of what is shown, touches, keys.
#include <filesystem>
#include <memory>
#include <type_traits>

#include "engine/input/input.h"
#include "engine/object/scene.h"
#include "engine/runner.h"
#include "engine/scene/scene_loader.h"
#include "engine/services/ads.h"
#include "game/app/GameSession.h"
#include "game/app/GameTypes.h"
#include "game/app/ScreenManager.h"
#include "game/bot/BotContext.h"
#include "game/bot/LevelSolutions.h"
#include "game/common/ScreenManagerEventManager.h"
#include "game/core/BoardState.h"
#include "game/core/CoreGameController.h"
#include "game/core/TutorialController.h"
#include "game/data/Session.h"
#include "game/data/UserContainer.h"
#include "game/data/UserCoreProgressContainer.h"

namespace test {

struct Game {
  std::filesystem::path dir;
  std::shared_ptr<engine::FakeAds> ads = std::make_shared<engine::FakeAds>();
  std::unique_ptr<engine::HeadlessRunner> runner;

  Game() {
    dir = std::filesystem::temp_directory_path() / ("kp-game-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    engine::Runtime::Options opt;
    opt.services = engine::Services::TestDoubles();
    opt.services.app = std::make_shared<engine::DesktopApplication>(dir.string());
    opt.services.ads = ads;
    runner = std::make_unique<engine::HeadlessRunner>(opt);
    RegisterGameTypes();
    engine::SceneLoader::LoadScene(runner->scene(), "scenes/main");
    runner->Step();  // start-up: the stores are filled
    UserContainer::Instance().SetPolicyAccepted();
  }
  ~Game() {
    runner.reset();
    std::filesystem::remove_all(dir);
  }

  engine::Scene& scene() { return runner->scene(); }
  // The session the start-up hands the screens.
  Session& session() { return *scene().root().Find("Systems")->GetComponent<GameSession>()->session(); }
  engine::GameObject* Layer(const char* name) { return scene().root().Find(std::string("Layers/") + name); }

  // Leaves the loading screen for the screen layer `layer`, at once (the
  // layer starts in the next frame).
  void ShowLayer(::Layer layer) {
    ScreenManagerEventManager::OnScreenLayerUpdate.Raise(Layer::Loading, ScreenManagerParamsModel(0, false));
    ScreenManagerEventManager::OnScreenLayerUpdate.Raise(layer, ScreenManagerParamsModel(0, true));
  }

  // A tap through the pointer path at the centre of the object's rectangle.
  void TapOn(const engine::GameObject& o) { runner->Tap(BotContext::CentreOf(o)); }
  // A touch at `at` held down for `frames` frames, then lifted.
  void Touch(engine::Vec2 at, int frames = 1) {
    runner->PointerDown(at);
    for (int i = 0; i < frames; ++i) runner->Step();
    runner->PointerUp(at);
  }
  // A key pressed in one frame and released in the next.
  void PressKey(engine::Key k) {
    runner->runtime().input().QueueKey(k, true);
    runner->Step();
    runner->runtime().input().QueueKey(k, false);
    runner->Step();
  }

  // Whether an object, or the object of a component, is shown.
  static bool Shown(const engine::GameObject* o) { return o && o->activeInHierarchy(); }
  template <class C>
  static bool Shown(const engine::Ref<C>& c) {
    if constexpr (std::is_same_v<C, engine::GameObject>)
      return c && c->activeInHierarchy();
    else
      return c && c->gameObject().activeInHierarchy();
  }

  // Opens the round of `level` at once (the loading screen is left behind).
  CoreGameController* OpenRound(int level, int maxLevel = 0) {
    auto& progress = UserCoreProgressContainer::Instance();
    progress.SetNewActiveLevel(level);
    while (progress.GetMaxLevel() < std::max(level, maxLevel)) {
      progress.SetNewActiveLevel(progress.GetMaxLevel());
      progress.UpdateMaxLevel(false);
    }
    progress.SetNewActiveLevel(level);
    ShowLayer(Layer::CoreGame);
    const char* layer = level == 1 ? "TutorialCoreLayer" : level == 4 ? "TutorialTimerLayer" : "CoreGameLayer";
    return Layer(layer)->GetComponent<CoreGameController>();
  }

  // Level 4's tutorial, as a player goes through it: a tap on its card, a
  // touch when it asks for the time booster, then the wait until it has faded.
  void PassTimerTutorial(CoreGameController* round) {
    auto* tutorial = dynamic_cast<TutorialController*>(round);
    if (!tutorial) return;
    runner->Step();
    runner->Tap({360, 640});
    runner->RunUntil([&] { return tutorial->readyToUse; }, 5);
    Touch({360, 640});
    runner->RunUntil([&] { return !tutorial->TutorialShown(); }, 5);
  }

  // Drags every cat of the open round to its place in the level's known
  // solution, through the pointer path, until the board is solved.
  void SolveRound(CoreGameController* round) {
    static const auto solutions = LoadLevelSolutions();
    const auto& place = solutions.at(UserCoreProgressContainer::Instance().GetActiveLevel());
    CoreGameLogicHandler& board = *round->board();
    const float width = engine::Screen::width();
    std::vector<engine::Vec2> targets;
    for (const engine::Vec2 p : place) targets.push_back(BoardPositionOfLevel(p, board.rules()));
    // In the order in which each drop keeps the spacing from the other cats.
    for (const std::size_t i : OrderOfMoves(board.state(), targets).cats) {
      if (board.isGameFinished()) break;
      runner->Drag(ScreenOfBoard(board.state().cats[i], width, board.rules()),
                   ScreenOfBoard(targets[i], width, board.rules()), 6);
    }
    runner->Step();
  }
};

}  // namespace test
