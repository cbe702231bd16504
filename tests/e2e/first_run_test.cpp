// Whole flows on the shipped scene, driven through the pointer path by the
// game's bot: a fresh player accepts the policy and plays the first levels;
// the progress is saved at quit and the next launch goes on from there.
#include <gtest/gtest.h>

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
  const test::DataFolder folder("first-run");
  {
    test::Launch first(folder);
    first.StartBot(2);
    EXPECT_EQ(first.FinishBot(240), 0) << "the bot finishes both levels";
    EXPECT_GE(UserCoreProgressContainer::Instance().GetMaxLevel(), 3);
  }
  auto core = folder.Record<UserCoreProgressModel>("core_data");
  ASSERT_TRUE(core);
  EXPECT_EQ(core->max_level, 3);
  EXPECT_EQ(core->level_progress.size(), 2u);
  auto user = folder.Record<UserModel>("user_data");
  ASSERT_TRUE(user);
  EXPECT_TRUE(user->is_policy_accepted);
  EXPECT_FALSE(user->is_first_run);

  {
    test::Launch next(folder);
    ASSERT_TRUE(next.r.RunUntil([&] { return next.Layer("CoreGameLayer")->activeSelf(); }, 10))
        << "a returning player below level 5 goes straight into the round";
    EXPECT_EQ(UserCoreProgressContainer::Instance().GetActiveLevel(), 3);
    EXPECT_FALSE(next.Layer("PolicyLayer")->activeSelf());
  }
}

}  // namespace
