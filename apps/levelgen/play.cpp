/*
 * Plays one city from start to finish and reports what the bot earned. It boots the real game on a
 * wiped data folder with test services, raises the stored progress to the city's first level,
 * opens the core game screen and steps the runner until a quit is requested. The results are then
 * read back from the progress container, not from the bot.
 */
#include "play.h"

#include <filesystem>
#include <vector>

#include "engine/object/scene.h"
#include "engine/runner.h"
#include "engine/scene/scene_loader.h"
#include "engine/services/services.h"
#include "game/app/GameTypes.h"
#include "game/bot/LevelBot.h"
#include "game/app/ScreenManager.h"
#include "game/common/ScreenManagerEventManager.h"
#include "game/data/ConfigCitiesContainer.h"
#include "game/data/UserContainer.h"
#include "game/data/UserCoreProgressContainer.h"

namespace levelgen {

// `dataDir` is deleted with all its contents on entry and on both ways out, so pass a folder that
// holds nothing else.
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
  CityRun run;
  run.city = city;
  const auto model = ConfigCitiesContainer::Instance().GetCityConfigById(city);
  if (!model || model->levels_ids.empty()) {
    run.failed = true;
    fs::remove_all(dataDir);
    return run;
  }
  const std::vector<int> levels = model->levels_ids;  // the city's levels in play order
  const int count = static_cast<int>(levels.size());
  const int first = levels.front();
  // Every earlier level passed with no stars of its own: the arriving stars come as free stars.
  while (progress.GetMaxLevel() < first) {
    progress.SetNewActiveLevel(progress.GetMaxLevel());
    progress.UpdateMaxLevel(false);
  }
  progress.AddFreeStars(startStars);
  progress.SetCityOpenById(city);
  progress.SetNewActiveCityId(city);
  progress.SetNewActiveLevel(first);
  ScreenManagerEventManager::OnScreenLayerUpdate.Raise(Layer::Loading, ScreenManagerParamsModel(0, false));
  ScreenManagerEventManager::OnScreenLayerUpdate.Raise(Layer::CoreGame, ScreenManagerParamsModel(0, true));
  auto* bot = r.scene().CreateObject("Bot").AddComponent<LevelBot>();
  bot->settings.levelsToPlay = count;
  bot->settings.dragSeconds = dragSeconds;
  // The limit grows with the city: 10 levels give 4000. Running out of it is no error here, since
  // the missing level records show it below.
  const bool done = r.RunUntil([&] { return r.runtime().quitRequested().has_value(); }, count * 400.0);
  (void)done;
  for (int id : levels)
    if (auto record = progress.GetLevelProgressById(id)) {
      ++run.levelsFinished;
      run.stars += record->stars;
      run.threeStarWins += record->stars >= 3;
    }
  run.starsAfter = progress.GetStarsCount();
  // A level without a progress record counts as unfinished, so one gap marks the whole run failed.
  run.failed = run.levelsFinished < count;
  // With no city after this one, `nextGate` stays 0.
  if (auto next = ConfigCitiesContainer::Instance().GetCityConfigById(city + 1)) run.nextGate = next->need_stars;
  fs::remove_all(dataDir);
  return run;
}

}  // namespace levelgen
