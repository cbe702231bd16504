// The shelter as a player meets it, on the shipped scene through the pointer
// path: a returning player with a cat ready for a family opens the shelter
// from the lobby, gives the cat away and sees the family's stars in the
// total; a player who wins a level goes there from the result screen (the
// game's bot plays). After a relaunch the cats given away are gone from the
// cat file.
#include <gtest/gtest.h>

#include "engine/object/scene.h"
#include "engine/runner.h"
#include "engine/scene/scene_loader.h"
#include "game/app/LobbyController.h"
#include "game/data/JsonMapper.h"
#include "game/data/UserCatsContainer.h"
#include "game/data/UserCoreProgressContainer.h"
#include "game/data/UserHavenContainer.h"
#include "game/data/UserModels.h"
#include "game/shelter/Shelter_CatListScreen.h"
#include "game/shelter/Shelter_CatPage.h"
#include "game/shelter/Shelter_Giveaway.h"
#include "game/shelter/Shelter_SceneController.h"
#include "game/shelter/ShelterUi.h"
#include "launch.h"

namespace {

// The same returning player's files: levels 1 to 3 won, a cat that has had
// every need met waiting in the shelter.
void SeedReturningPlayer(const test::DataFolder& folder, int maxLevel) {
  folder.Write("user_data",
               R"({"tutorial_completed":true,"is_first_run":false,"is_comics_active":false,"is_policy_accepted":true,"resource_given":true})");
  std::string progress = R"({"level_progress":[)";
  for (int level = 1; level < maxLevel; ++level)
    progress += std::string(level > 1 ? "," : "") + R"({"level_id":)" + std::to_string(level) + R"(,"stars":3,"got_cat":1})";
  progress += R"(],"max_level":)" + std::to_string(maxLevel) + R"(,"active_level":)" + std::to_string(maxLevel) +
              R"(,"free_stars":0})";
  folder.Write("core_data", progress);
  folder.Write("cat_data",
               R"({"cats":[{"cat_id":1,"cat_uniq_id":1,"user_cat_satisfied_requirements_models":[)"
               R"({"resource_id":1,"resource_count":1},{"resource_id":2,"resource_count":1},{"resource_id":3,"resource_count":1}],)"
               R"("haven_slot_id":0,"catSaved":false,"shelterSlotId":1,"isNew":false}]})");
}

// From the lobby into the shelter, by the pointer.
void OpenTheShelterFromTheLobby(test::Launch& p) {
  ASSERT_TRUE(p.WaitFor("LobbyLayer", 0.5));
  p.Tap(&p.Layer("LobbyLayer")->GetComponent<LobbyController>()->shelterButton->gameObject());
  ASSERT_TRUE(p.WaitFor("ShelterLayer", 0.5)) << "the lobby's shelter button opens the shelter";
}

// The first slot's cat through its page and the giveaway to the family
// screen, by the pointer.
void GiveTheFirstCatAway(test::Launch& p) {
  auto* list = p.r.scene().root().GetComponentInChildren<Shelter_CatListScreen>(false);
  ASSERT_NE(list, nullptr);
  // The slot's find-home button opens the cat's page, whose own one starts the giveaway.
  p.Tap(shelter::Child(list->slotObjects[0].get(), "FindHomeButton"));
  ASSERT_TRUE(p.r.RunUntil([] { return Shelter_SceneController::ActiveState() == Shelter_SceneController::States::prepareCat; }, 10));
  p.r.Advance(1);
  auto* page = p.r.scene().root().GetComponentInChildren<Shelter_CatPageController>(false);
  ASSERT_NE(page, nullptr);
  p.Tap(page->findHomeButton.get());
  // The advertisement, then its leaves lead on to the family.
  ASSERT_TRUE(p.r.RunUntil([] { return Shelter_SceneController::ActiveState() == Shelter_SceneController::States::family; }, 30));
  p.r.Advance(0.5);
}

TEST(ShelterFlow, AReturningPlayerGivesAReadyCatAwayFromTheLobbyAndItIsGoneAfterARelaunch) {
  const test::DataFolder folder("shelter-lobby");
  SeedReturningPlayer(folder, 6);
  {
    test::Launch p(folder);
    OpenTheShelterFromTheLobby(p);
    if (HasFatalFailure()) return;
    const int starsBefore = UserCoreProgressContainer::Instance().GetStarsCount();
    GiveTheFirstCatAway(p);
    if (HasFatalFailure()) return;
    EXPECT_EQ(UserCoreProgressContainer::Instance().GetStarsCount(), starsBefore + 5) << "the family's stars in the total";
    EXPECT_EQ(UserHavenContainer::Instance().GetCatsSavedOnLevel(), 1);
    auto* family = p.r.scene().root().GetComponentInChildren<Shelter_FamilyController>(false);
    ASSERT_NE(family, nullptr);
    p.Tap(family->takePrizesButton.get());
    // Back to the list, and out of the shelter, which lets the given cat go.
    ASSERT_TRUE(p.r.RunUntil([] { return Shelter_SceneController::ActiveState() == Shelter_SceneController::States::catsList; }, 10));
    p.r.Advance(1);
    auto* list = p.r.scene().root().GetComponentInChildren<Shelter_CatListScreen>(false);
    ASSERT_NE(list, nullptr);
    p.Tap(list->backButton.get());
    ASSERT_TRUE(p.WaitFor("LobbyLayer", 0)) << "back where the player came from";
    p.r.runtime().NotifyQuit();
  }
  auto cats = folder.Record<CatsModel>("cat_data");
  ASSERT_TRUE(cats);
  EXPECT_TRUE(cats->cats.empty()) << folder.Read("cat_data");
  {
    test::Launch next(folder);
    next.r.Step();
    EXPECT_FALSE(UserCatsContainer::Instance().GetCatByUniqId(1)) << "gone after a relaunch";
    EXPECT_EQ(UserCoreProgressContainer::Instance().GetStarsCount(), 5 + 3 * 5);
  }
}

TEST(ShelterFlow, AReadyCatGoesToAFamilyFromTheResultScreenAndIsGoneAfterARelaunch) {
  const test::DataFolder folder("shelter");
  // A returning player on level 4 with a cat fed, brushed and cured.
  SeedReturningPlayer(folder, 4);
  {
    test::Launch play(folder);
    auto& r = play.r;
    play.StartBot(2);
    // The bot wins level 4, takes the result screen's shelter button and
    // gives away every cat it can make ready.
    ASSERT_TRUE(r.RunUntil([&] { return play.Layer("ShelterLayer")->activeSelf(); }, 120))
        << "the shelter did not open from the result screen";
    const int starsBefore = UserCoreProgressContainer::Instance().GetStarsCount();
    ASSERT_TRUE(r.RunUntil([&] { return Shelter_SceneController::ActiveState() == Shelter_SceneController::States::family; }, 30));
    r.Step();
    EXPECT_EQ(UserCoreProgressContainer::Instance().GetStarsCount(), starsBefore + 5) << "the family's stars";
    EXPECT_EQ(UserHavenContainer::Instance().GetCatsSavedOnLevel(), 1);
    ASSERT_TRUE(r.RunUntil([&] { return !play.Layer("ShelterLayer")->activeSelf(); }, 60)) << "the bot stays in the shelter";
    r.runtime().NotifyQuit();
  }
  auto cats = folder.Record<CatsModel>("cat_data");
  ASSERT_TRUE(cats);
  // The cat won on level 4 was fed, brushed, cured and given away too: the
  // second cat of the shelter's first level (capacity 2) raised it to level 2.
  EXPECT_TRUE(cats->cats.empty()) << folder.Read("cat_data");
  auto haven = folder.Record<UserHavenModel>("haven_data");
  ASSERT_TRUE(haven);
  EXPECT_EQ(haven->level, 2);
  EXPECT_EQ(haven->cats_saved_on_level, 0);
  auto core = folder.Record<UserCoreProgressModel>("core_data");
  ASSERT_TRUE(core);
  EXPECT_EQ(core->free_stars, 5 + 5 + 10) << "two families and the level-up";

  {
    test::Launch next(folder);
    next.r.Step();
    EXPECT_FALSE(UserCatsContainer::Instance().GetCatByUniqId(1)) << "gone after a relaunch";
    EXPECT_EQ(UserCoreProgressContainer::Instance().GetStarsCount(), 20 + 3 * 4);
    EXPECT_EQ(UserHavenContainer::Instance().GetLevel(), 2);
  }
}

}  // namespace

// A cat given away from a full shelter leaves the cat file at once: a player
// who quits on the family screen and wins a level after a relaunch gets the
// level's cat (or, with no room, the full-shelter result and no cat recorded),
// never a cat recorded as won that is not in the shelter.
TEST(ShelterFlow, ACatGivenAwayFromAFullShelterFreesItsSlotEvenWhenThePlayerQuitsOnTheFamilyScreen) {
  const test::DataFolder folder("shelter-full-quit");
  SeedReturningPlayer(folder, 6);
  // Six cats fill the first shelter level's six slots; the first is ready.
  std::string cats = R"({"cats":[)";
  for (int i = 0; i < 6; ++i) {
    const int need = i == 0 ? 1 : 0;
    cats += std::string(i ? "," : "") + R"({"cat_id":1,"cat_uniq_id":)" + std::to_string(i + 1) +
            R"(,"user_cat_satisfied_requirements_models":[{"resource_id":1,"resource_count":)" + std::to_string(need) +
            R"(},{"resource_id":2,"resource_count":)" + std::to_string(need) + R"(},{"resource_id":3,"resource_count":)" +
            std::to_string(need) + R"(}],"haven_slot_id":)" + std::to_string(i) + R"(,"catSaved":false,"shelterSlotId":)" +
            std::to_string(i + 1) + R"(,"isNew":false})";
  }
  folder.Write("cat_data", cats + "]}");
  {
    test::Launch p(folder);
    OpenTheShelterFromTheLobby(p);
    if (HasFatalFailure()) return;
    GiveTheFirstCatAway(p);
    if (HasFatalFailure()) return;
    p.r.runtime().NotifyQuit();  // the player closes the game on the family screen
  }
  auto stored = folder.Record<CatsModel>("cat_data");
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->cats.size(), 5u) << "the given cat left the file when it was given: " << folder.Read("cat_data");
  {
    test::Launch next(folder);
    next.StartBot(1, 0.1f);
    // Looked at in the frame the win is recorded, before the bot goes on to
    // care for the cats.
    auto& progress = UserCoreProgressContainer::Instance();
    ASSERT_TRUE(next.r.RunUntil([&] { return progress.GetLevelProgressById(6) != nullptr; }, 120)) << "level 6 was not won";
    auto record = progress.GetLevelProgressById(6);
    ASSERT_EQ(record->stars, 3);
    EXPECT_EQ(record->got_cat, 1);
    int arrived = 0;
    for (const auto& [id, cat] : UserCatsContainer::Instance().GetCatsData()) arrived += cat && cat->isNew && !cat->catSaved;
    EXPECT_EQ(arrived, 1) << "the level's cat is in the shelter";
  }
}
