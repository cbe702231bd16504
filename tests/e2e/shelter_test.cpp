// The shelter as a player meets it, on the shipped scene through the pointer
// path: a player with a cat ready for a family wins a level, goes to the
// shelter from the result screen, gives the cat away and sees the family's
// stars in the total; after a relaunch the cat is gone from the cat file.
// The game's bot is the player (the lobby's way into the shelter is not on
// this branch yet; the result screen's shelter button is).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/object/scene.h"
#include "engine/runner.h"
#include "engine/scene/scene_loader.h"
#include "game/app/GameTypes.h"
#include "game/app/LevelBot.h"
#include "game/data/JsonMapper.h"
#include "game/data/UserCatsContainer.h"
#include "game/data/UserCoreProgressContainer.h"
#include "game/data/UserHavenContainer.h"
#include "game/data/UserModels.h"
#include "game/shelter/Shelter_SceneController.h"

namespace {

namespace fs = std::filesystem;

std::string Read(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}
void Write(const fs::path& p, const std::string& text) {
  fs::create_directories(p.parent_path());
  std::ofstream(p) << text;
}

engine::Runtime::Options OptionsFor(const fs::path& dataDir) {
  engine::Runtime::Options opt;
  opt.services = engine::Services::TestDoubles();
  opt.services.app = std::make_shared<engine::DesktopApplication>(dataDir.string());
  return opt;
}

engine::GameObject* Layer(engine::Scene& scene, const char* name) { return scene.root().Find(std::string("Layers/") + name); }

TEST(ShelterFlow, AReadyCatGoesToAFamilyFromTheResultScreenAndIsGoneAfterARelaunch) {
  const fs::path dir = fs::temp_directory_path() / ("kp-e2e-shelter-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  // A returning player on level 4 with a cat fed, brushed and cured.
  Write(dir / "DeviceData" / "user_data.txt",
        R"({"tutorial_completed":true,"is_first_run":false,"is_comics_active":false,"is_policy_accepted":true,"resource_given":true})");
  Write(dir / "DeviceData" / "core_data.txt",
        R"({"level_progress":[{"level_id":1,"stars":3,"got_cat":1},{"level_id":2,"stars":3,"got_cat":1},)"
        R"({"level_id":3,"stars":3,"got_cat":1}],"max_level":4,"active_level":4,"free_stars":0})");
  Write(dir / "DeviceData" / "cat_data.txt",
        R"({"cats":[{"cat_id":1,"cat_uniq_id":1,"user_cat_satisfied_requirements_models":[)"
        R"({"resource_id":1,"resource_count":1},{"resource_id":2,"resource_count":1},{"resource_id":3,"resource_count":1}],)"
        R"("haven_slot_id":0,"catSaved":false,"shelterSlotId":1,"isNew":false}]})");
  {
    engine::HeadlessRunner r(OptionsFor(dir));
    RegisterGameTypes();
    engine::SceneLoader::LoadScene(r.scene(), "scenes/main");
    auto* bot = r.scene().CreateObject("Bot").AddComponent<LevelBot>();
    bot->settings.levelsToPlay = 2;
    bot->settings.dragSeconds = 0.2f;
    // The bot wins level 4, takes the result screen's shelter button and
    // gives away every cat it can make ready.
    ASSERT_TRUE(r.RunUntil([&] { return Layer(r.scene(), "ShelterLayer")->activeSelf(); }, 120))
        << "the shelter did not open from the result screen";
    const int starsBefore = UserCoreProgressContainer::Instance().GetStarsCount();
    ASSERT_TRUE(r.RunUntil([&] { return Shelter_SceneController::ActiveState() == Shelter_SceneController::States::family; }, 30));
    r.Step();
    EXPECT_EQ(UserCoreProgressContainer::Instance().GetStarsCount(), starsBefore + 5) << "the family's stars";
    EXPECT_EQ(UserHavenContainer::Instance().GetCatsSavedOnLevel(), 1);
    ASSERT_TRUE(r.RunUntil([&] { return !Layer(r.scene(), "ShelterLayer")->activeSelf(); }, 60)) << "the bot stays in the shelter";
    r.runtime().NotifyQuit();
  }
  auto cats = JsonMapper::Read<CatsModel>(Read(dir / "DeviceData" / "cat_data.txt"));
  ASSERT_TRUE(cats && cats.value());
  // The cat won on level 4 was fed, brushed, cured and given away too: the
  // second cat of the shelter's first level (capacity 2) raised it to level 2.
  EXPECT_TRUE((*cats.value()).cats.empty()) << Read(dir / "DeviceData" / "cat_data.txt");
  auto haven = JsonMapper::Read<UserHavenModel>(Read(dir / "DeviceData" / "haven_data.txt"));
  ASSERT_TRUE(haven && haven.value());
  EXPECT_EQ((*haven.value()).level, 2);
  EXPECT_EQ((*haven.value()).cats_saved_on_level, 0);
  auto core = JsonMapper::Read<UserCoreProgressModel>(Read(dir / "DeviceData" / "core_data.txt"));
  ASSERT_TRUE(core && core.value());
  EXPECT_EQ((*core.value()).free_stars, 5 + 5 + 10) << "two families and the level-up";

  {
    engine::HeadlessRunner r(OptionsFor(dir));
    RegisterGameTypes();
    engine::SceneLoader::LoadScene(r.scene(), "scenes/main");
    r.Step();
    EXPECT_FALSE(UserCatsContainer::Instance().GetCatByUniqId(1)) << "gone after a relaunch";
    EXPECT_EQ(UserCoreProgressContainer::Instance().GetStarsCount(), 20 + 3 * 4);
    EXPECT_EQ(UserHavenContainer::Instance().GetLevel(), 2);
  }
  fs::remove_all(dir);
}

}  // namespace
