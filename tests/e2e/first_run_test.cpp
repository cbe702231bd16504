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
#include "game/app/GameTypes.h"
#include "game/app/LevelBot.h"
#include "game/app/ScreenManager.h"
#include "game/core/CoreGameController.h"
#include "game/data/JsonMapper.h"
#include "game/data/UserCoreProgressContainer.h"
#include "game/data/UserModels.h"

namespace {

std::string Read(const std::filesystem::path& p) {
  std::ifstream in(p);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

engine::Runtime::Options OptionsFor(const std::filesystem::path& dataDir) {
  engine::Runtime::Options opt;
  opt.services = engine::Services::TestDoubles();
  opt.services.app = std::make_shared<engine::DesktopApplication>(dataDir.string());
  return opt;
}

engine::GameObject* Layer(engine::Scene& scene, const char* name) { return scene.root().Find(std::string("Layers/") + name); }

TEST(FirstRun, PolicyThenTwoLevelsThenTheNextLaunchGoesOnAtLevelThree) {
  auto dir = std::filesystem::temp_directory_path() / ("kp-e2e-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  {
    engine::HeadlessRunner r(OptionsFor(dir));
    RegisterGameTypes();
    engine::SceneLoader::LoadScene(r.scene(), "scenes/main");
    auto* bot = r.scene().CreateObject("Bot").AddComponent<LevelBot>();
    bot->settings.levelsToPlay = 2;
    bot->settings.dragSeconds = 0.2f;
    ASSERT_TRUE(r.RunUntil([&] { return r.runtime().quitRequested().has_value(); }, 240)) << "the bot did not finish";
    EXPECT_EQ(*r.runtime().quitRequested(), 0);
    EXPECT_GE(UserCoreProgressContainer::Instance().GetMaxLevel(), 3);
    r.runtime().NotifyQuit();
  }
  auto core = JsonMapper::Read<UserCoreProgressModel>(Read(dir / "DeviceData" / "core_data.txt"));
  ASSERT_TRUE(core && core.value());
  EXPECT_EQ((*core.value()).max_level, 3);
  EXPECT_EQ((*core.value()).level_progress.size(), 2u);
  auto user = JsonMapper::Read<UserModel>(Read(dir / "DeviceData" / "user_data.txt"));
  ASSERT_TRUE(user && user.value());
  EXPECT_TRUE((*user.value()).is_policy_accepted);
  EXPECT_FALSE((*user.value()).is_first_run);

  {
    engine::HeadlessRunner r(OptionsFor(dir));
    RegisterGameTypes();
    engine::SceneLoader::LoadScene(r.scene(), "scenes/main");
    ASSERT_TRUE(r.RunUntil([&] { return Layer(r.scene(), "CoreGameLayer")->activeSelf(); }, 10))
        << "a returning player below level 5 goes straight into the round";
    EXPECT_EQ(UserCoreProgressContainer::Instance().GetActiveLevel(), 3);
    EXPECT_FALSE(Layer(r.scene(), "PolicyLayer")->activeSelf());
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
