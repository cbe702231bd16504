#include "game/debug/TesterOptions.h"

#include <algorithm>

#include "engine/object/game_object.h"
#include "game/app/LoadingController.h"
#include "game/app/ScreenManager.h"
#include "game/common/ScreenSwitch.h"
#include "game/data/UserContainer.h"
#include "game/data/UserCoreProgressContainer.h"
#include "game/debug/DebugController.h"
#include "game/debug/LogPanel.h"

void ShowTesterButtons(engine::Scene& scene) {
  for (DebugPanelOpener* opener : scene.root().GetComponentsInChildren<DebugPanelOpener>(true)) opener->ShowButton();
  for (LogPanel* panel : scene.root().GetComponentsInChildren<LogPanel>(true)) panel->ShowButton();
}

void StartLevelOption::Start() { StartCoroutine(Run()); }

int StartLevelOption::ReachLevel(int n) {
  const int last = DebugController::LastLevelId();
  const int target = std::max(1, last > 0 ? std::min(n, last) : n);
  auto& progress = UserCoreProgressContainer::Instance();
  for (int level = 1; level < target; ++level) {
    auto record = progress.GetLevelProgressById(level);
    if (!record || record->stars < 3) progress.UpdateUserLevelProgress(level, 3, 0);
  }
  // The highest level reached moves on one level at a time, as wins move it.
  while (progress.GetMaxLevel() < target) {
    progress.SetNewActiveLevel(progress.GetMaxLevel());
    if (!progress.UpdateMaxLevel(true)) break;
  }
  progress.SetNewActiveLevel(target);
  return target;
}

engine::Routine StartLevelOption::Run() {
  // Done however the routine ends (each way out below, or stopped).
  struct MarkDone {
    bool& done;
    ~MarkDone() { done = true; }
  } markDone{done_};
  auto loaded = engine::WaitUntil([] { return UserContainer::modelIsReady; });
  co_await loaded;
  // A level past the last one opens the last one.
  const int target = ReachLevel(level);
  auto& progress = UserCoreProgressContainer::Instance();
  // The jump leaves the cities as they were; the level's city becomes the
  // player's, as if it had been opened on the way (every level before has
  // three stars), so the round and its result treat the level as in its city.
  const int city = progress.GetCityIdByLevelId(target);
  if (!progress.IsCityOpenedById(city)) progress.SetCityOpenById(city);
  progress.SetNewActiveCityId(city);
  progress.SetCurCityId(city);

  // Where the start-up lands in the lobby, the tester goes into the round.
  ScreenManager* screens = gameObject().scene().root().GetComponentInChildren<ScreenManager>(true);
  if (!screens || static_cast<int>(screens->screenLayersList.size()) <= LayerIndex(Layer::Lobby)) co_return;
  engine::Ref<engine::GameObject> lobby = screens->screenLayersList[LayerIndex(Layer::Lobby)];
  engine::Ref<engine::GameObject> loading = screens->screenLayersList[LayerIndex(Layer::Loading)];
  // The loading screen asks for its switch at every fixed step until it is
  // hidden, each request landing SWITCH_DELAY later: the lobby is settled
  // once that much time has passed after the loading screen went.
  auto leftLoading = engine::WaitUntil([loading] { return !loading || !loading->activeInHierarchy(); });
  co_await leftLoading;
  co_await engine::WaitSeconds(LoadingController::SWITCH_DELAY);
  co_await engine::NextFrame{};
  if (!lobby || !lobby->activeInHierarchy()) co_return;
  SwitchLayers(Layer::Lobby, 0, Layer::CoreGame, 0, false);
}
