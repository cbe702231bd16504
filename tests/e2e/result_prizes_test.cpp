// The bot plays through the result screens as a player would: it takes every
// level's prizes with the take button, waits for them to land and presses on.
// The stored resources end up as the shipped ones plus every prize won.
#include <gtest/gtest.h>

#include <map>

#include "engine/object/scene.h"
#include "engine/runner.h"
#include "engine/scene/scene_loader.h"
#include "game/common/GameEventsManager.h"
#include "game/app/ScreenManager.h"
#include "game/common/ScreenManagerEventManager.h"
#include "game/data/CatModelsFactory.h"
#include "game/data/ConfigLevelsContainer.h"
#include "game/data/UserCatsContainer.h"
#include "game/data/UserContainer.h"
#include "game/data/UserCoreProgressContainer.h"
#include "game/data/UserResourcesContainer.h"
#include "launch.h"

namespace {

struct BotRun : ::testing::Test {
  test::DataFolder folder{"prizes"};
  std::unique_ptr<test::Launch> game = std::make_unique<test::Launch>(folder);
  engine::HeadlessRunner* runner = &game->r;

  void StartBot(int levels) { game->StartBot(levels); }
  // The bot plays `levels` levels; the run stops where the bot asks to quit.
  void Play(int levels) {
    StartBot(levels);
    const int code = game->RunBot(900);
    ASSERT_NE(code, -1) << "the bot did not finish";
    EXPECT_EQ(code, 0);
  }
  static std::map<int, int> Resources() {
    std::map<int, int> r;
    for (int id = 1; id <= 3; ++id) r[id] = UserResourcesContainer::Instance().GetResourceCountById(id);
    return r;
  }
  // The resources plus every prize of levels first..last.
  static std::map<int, int> WithPrizes(std::map<int, int> r, int first, int last) {
    for (int level = first; level <= last; ++level)
      for (const auto& prize : ConfigLevelsContainer::Instance().GetLevelConfigById(level)->prizes_models)
        r[prize->entity_id] += prize->count;
    return r;
  }
  engine::GameObject* Layer(const char* name) { return game->Layer(name); }

  // What the shelter spends on cats' needs and how many cats it gives away,
  // as the stores report them: the resources only ever fall in the shelter.
  std::map<int, int> spent, last;
  int catsGivenAway = 0;
  void OnResource(int id, int count) {
    if (count < last[id]) spent[id] += last[id] - count;
    last[id] = count;
  }
  void OnCatSaved() { ++catsGivenAway; }
  void WatchShelter() {
    last = Resources();
    GameEventsManager::OnResourceCountChanged.Subscribe(this, &BotRun::OnResource);
    GameEventsManager::OnCatSaved.Subscribe(this, &BotRun::OnCatSaved);
  }
  void TearDown() override {
    GameEventsManager::OnResourceCountChanged.Unsubscribe(this, &BotRun::OnResource);
    GameEventsManager::OnCatSaved.Unsubscribe(this, &BotRun::OnCatSaved);
  }
  std::map<int, int> LessSpent(std::map<int, int> r) const {
    for (const auto& [id, n] : spent) r[id] -= n;
    return r;
  }
};

TEST_F(BotRun, TheFirstCatsScreenPaysLevelFoursPrizeAndLeadsToTheShelter) {
  runner->Step();
  const auto shipped = Resources();
  // The bot has no way through the shelter yet: the run is watched until the shelter opens.
  StartBot(4);
  ASSERT_TRUE(runner->RunUntil([&] { return Layer("ShelterLayer")->activeSelf(); }, 600));
  EXPECT_EQ(Resources(), WithPrizes(shipped, 4, 4));
  EXPECT_EQ(UserCoreProgressContainer::Instance().GetMaxLevel(), 5);
  EXPECT_EQ(UserCatsContainer::Instance().GetCatsCount(), 1);
}

TEST_F(BotRun, LevelsFiveToTwelvePayEveryPrizeOnceAndTheFullShelterScreensLetThePlayerGoOn) {
  runner->Step();
  UserContainer::Instance().SetPolicyAccepted();
  // As after the first cat: levels 1 to 4 won, the first cat in the shelter.
  auto& progress = UserCoreProgressContainer::Instance();
  for (int level = 1; level <= 4; ++level) {
    progress.SetNewActiveLevel(level);
    progress.UpdateMaxLevel(false);
    progress.UpdateUserLevelProgress(level, 3, 1);
  }
  UserCatsContainer::Instance().SetModels({});
  UserCatsContainer::Instance().AddNewCatModel(CatModelsFactory::GetCatModelById(1));
  progress.SetNewActiveLevel(5);
  ScreenManagerEventManager::OnScreenLayerUpdate.Raise(Layer::Loading, ScreenManagerParamsModel(0, false));
  ScreenManagerEventManager::OnScreenLayerUpdate.Raise(Layer::CoreGame, ScreenManagerParamsModel(0, true));
  const auto before = Resources();
  WatchShelter();
  Play(8);
  // Every prize once, less what the bot spent in the shelter on the way.
  EXPECT_EQ(Resources(), LessSpent(WithPrizes(before, 5, 12)));
  EXPECT_EQ(progress.GetMaxLevel(), 13);
  // Every three-star win brought a cat while the shelter had room.
  EXPECT_EQ(UserCatsContainer::Instance().GetCatsCount() + catsGivenAway, 9);
  EXPECT_EQ(progress.GetActiveLevel(), 13);
}

}  // namespace
