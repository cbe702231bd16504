// Whole flows on the shipped scene, driven through the pointer path by the
// game's bot: a fresh player accepts the policy and plays the first levels;
// the progress is saved at quit and the next launch goes on from there.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/object/scene.h"
#include "engine/runner.h"
#include "engine/scene/scene_loader.h"
#include "game/app/ScreenManager.h"
#include "game/core/CoreGameController.h"
#include "game/data/JsonMapper.h"
#include "game/data/UserCoreProgressContainer.h"
#include "game/data/UserModels.h"
#include "launch.h"

namespace {

TEST(FirstRun, PolicyThenTwoLevelsThenTheNextLaunchGoesOnAtLevelThree) {
  const auto dir = test::FreshDataDir("kp-e2e-first-run");
  {
    test::Launch first(dir);
    first.StartBot(2);
    EXPECT_EQ(first.FinishBot(240), 0) << "the bot finishes both levels";
    EXPECT_GE(UserCoreProgressContainer::Instance().GetMaxLevel(), 3);
  }
  auto core = JsonMapper::Read<UserCoreProgressModel>(test::ReadFile(dir / "DeviceData" / "core_data.txt"));
  ASSERT_TRUE(core && core.value());
  EXPECT_EQ((*core.value()).max_level, 3);
  EXPECT_EQ((*core.value()).level_progress.size(), 2u);
  auto user = JsonMapper::Read<UserModel>(test::ReadFile(dir / "DeviceData" / "user_data.txt"));
  ASSERT_TRUE(user && user.value());
  EXPECT_TRUE((*user.value()).is_policy_accepted);
  EXPECT_FALSE((*user.value()).is_first_run);

  {
    test::Launch next(dir);
    ASSERT_TRUE(next.r.RunUntil([&] { return next.Layer("CoreGameLayer")->activeSelf(); }, 10))
        << "a returning player below level 5 goes straight into the round";
    EXPECT_EQ(UserCoreProgressContainer::Instance().GetActiveLevel(), 3);
    EXPECT_FALSE(next.Layer("PolicyLayer")->activeSelf());
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
