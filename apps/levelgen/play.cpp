#include "play.h"

#include <filesystem>

#include "engine/object/scene.h"
#include "engine/runner.h"
#include "engine/scene/scene_loader.h"
#include "engine/services/services.h"
#include "game/app/GameTypes.h"
#include "game/app/LevelBot.h"
#include "game/app/ScreenManager.h"
#include "game/app/ScreenManagerEventManager.h"
#include "game/data/ConfigCitiesContainer.h"
#include "game/data/UserContainer.h"
#include "game/data/UserCoreProgressContainer.h"

namespace levelgen {

CityRun PlayCity(int city, float dragSeconds, int startStars, const std::string& dataDir) {
  namespace fs = std::filesystem;
  fs::remove_all(dataDir);
  engine::Runtime::Options opt;
  opt.services = engine::Services::TestDoubles();
  opt.services.app = std::make_shared<engine::DesktopApplication>(dataDir);
  engine::HeadlessRunner r(opt);
  RegisterGameTypes();
  engine::SceneLoader::LoadScene(r.scene(), "scenes/main");
  r.Step();
  UserContainer::Instance().SetPolicyAccepted();
  auto& progress = UserCoreProgressContainer::Instance();
  const int first = 30 * (city - 1) + 1;
  // Every earlier level passed with no stars of its own: the arriving stars come as free stars.
  while (progress.GetMaxLevel() < first) {
    progress.SetNewActiveLevel(progress.GetMaxLevel());
    progress.UpdateMaxLevel(false);
  }
  progress.AddFreeStars(startStars);
  progress.SetCityOpenById(city);
  progress.SetNewActiveCityId(city);
  progress.SetNewActiveLevel(first);
  ScreenManagerEventManager::TriggerOnScreenLayerUpdate(ScreenManager::LAYER_NAME_LOADING, ScreenManagerParamsModel(0, false));
  ScreenManagerEventManager::TriggerOnScreenLayerUpdate(ScreenManager::LAYER_NAME_CORE_GAME, ScreenManagerParamsModel(0, true));
  auto* bot = r.scene().CreateObject("Bot").AddComponent<LevelBot>();
  bot->settings.levelsToPlay = 30;
  bot->settings.dragSeconds = dragSeconds;
  CityRun run;
  run.city = city;
  const bool done = r.RunUntil([&] { return r.runtime().quitRequested().has_value(); }, 30 * 400.0);
  (void)done;
  for (int id = first; id < first + 30; ++id)
    if (auto record = progress.GetLevelProgressById(id)) {
      ++run.levelsFinished;
      run.stars += record->stars;
      run.threeStarWins += record->stars >= 3;
    }
  run.starsAfter = progress.GetStarsCount();
  run.failed = run.levelsFinished < 30;
  if (auto next = ConfigCitiesContainer::Instance().GetCityConfigById(city + 1)) run.nextGate = next->need_stars;
  fs::remove_all(dataDir);
  return run;
}

}  // namespace levelgen
