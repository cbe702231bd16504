// The shelter as a player meets it, on the shipped scene through the pointer
// path: a returning player with a cat ready for a family opens the shelter
// from the lobby, gives the cat away and sees the family's stars in the
// total; a player who wins a level goes there from the result screen (the
// game's bot plays). After a relaunch the cats given away are gone from the
// cat file.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/object/scene.h"
#include "engine/runner.h"
#include "engine/scene/scene_loader.h"
#include "game/app/LobbyController.h"
#include "game/map/MapScreen.h"
#include "game/data/JsonMapper.h"
#include "game/data/UserCatsContainer.h"
#include "game/data/UserCoreProgressContainer.h"
#include "game/data/UserHavenContainer.h"
#include "game/data/UserModels.h"
#include "game/shelter/Shelter_CatListScreen.h"
#include "game/shelter/Shelter_CatPage.h"
#include "game/shelter/Shelter_Giveaway.h"
#include "game/shelter/Shelter_SceneController.h"
#include "game/shelter/ShelterState.h"
#include "game/shelter/ShelterUi.h"
#include "game/app/TapReach.h"
#include "engine/ui/button.h"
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

// A player's files for the shelter table below.
struct ShelterState {
  const char* name;
  bool tutorialDone;
  int havenLevel;
  int cats;          // cats waiting in the shelter
  bool firstReady;   // the first of them has had every need met
  int resources;     // of each of the three resources
  int savedOnLevel = 0;  // cats given away since the shelter reached its level
};

void SeedShelterState(const test::DataFolder& folder, const ShelterState& s) {
  folder.Write("user_data", std::string(R"({"tutorial_completed":)") + (s.tutorialDone ? "true" : "false") +
                                R"(,"is_first_run":false,"is_comics_active":false,"is_policy_accepted":true})");
  std::string progress = R"({"level_progress":[)";
  for (int level = 1; level < 8; ++level)
    progress += std::string(level > 1 ? "," : "") + R"({"level_id":)" + std::to_string(level) + R"(,"stars":3,"got_cat":1})";
  folder.Write("core_data", progress + R"(],"max_level":8,"active_level":8,"free_stars":0})");
  std::string cats;
  for (int i = 1; i <= s.cats; ++i) {
    const int given = i == 1 && s.firstReady ? 1 : 0;
    cats += std::string(i > 1 ? "," : "") + R"({"cat_id":)" + std::to_string((i - 1) % 5 + 1) + R"(,"cat_uniq_id":)" +
            std::to_string(i) + R"(,"user_cat_satisfied_requirements_models":[)";
    for (int r = 1; r <= 3; ++r)
      cats += std::string(r > 1 ? "," : "") + R"({"resource_id":)" + std::to_string(r) + R"(,"resource_count":)" +
              std::to_string(given) + "}";
    cats += R"(],"haven_slot_id":)" + std::to_string(i - 1) + R"(,"catSaved":false,"shelterSlotId":)" +
            std::to_string(i) + R"(,"isNew":false})";
  }
  folder.Write("cat_data", R"({"cats":[)" + cats + "]}");
  folder.Write("haven_data", R"({"level":)" + std::to_string(s.havenLevel) + R"(,"cats_saved_on_level":)" +
                                  std::to_string(s.savedOnLevel) + R"(,"add_slots":0})");
  const std::string n = std::to_string(s.resources);
  folder.Write("resources_data", R"({"resources":[{"id":1,"count":)" + n + R"(},{"id":2,"count":)" + n +
                                     R"(},{"id":3,"count":)" + n + "}]}");
}

const char* StateName(Shelter_SceneController::States s) {
  using S = Shelter_SceneController::States;
  switch (s) {
    case S::catsList: return "the list";
    case S::prepareCat: return "a cat's page";
    case S::giveAwayCat: return "the giveaway";
    case S::family: return "the family";
    case S::catsListTutorial: return "the tutorial list";
  }
  return "?";
}

// The buttons of the shelter a finger can reach now: the ones tapped least
// often first, of those the likeliest way out.
std::vector<engine::GameObject*> WaysOn(engine::GameObject& shelter, const std::map<engine::GameObject*, int>& taps) {
  std::vector<std::pair<int, engine::GameObject*>> found;
  for (engine::Button* b : shelter.GetComponentsInChildren<engine::Button>(false)) {
    engine::GameObject& o = b->gameObject();
    if (!b->isActiveAndEnabled() || !b->interactable || !TapReaches(o)) continue;
    const std::string& name = o.name();
    const int rank = name.find("Back") != std::string::npos ? 0
                     : name.find("Play") != std::string::npos || name.find("CallToAction") != std::string::npos ? 1
                     : name.find("Take") != std::string::npos || name.find("Close") != std::string::npos ? 2
                     : name.find("Find") != std::string::npos ? 3
                                                                : 4;
    const auto tapped = taps.find(&o);
    found.emplace_back((tapped == taps.end() ? 0 : tapped->second) * 10 + rank, &o);
  }
  std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<engine::GameObject*> out;
  for (const auto& [rank, o] : found) out.push_back(o);
  return out;
}

// Whatever the player's files hold, every screen of the shelter offers a
// button a finger can reach that leads on, and following them (the least
// tapped first, a back or play button before others) leads out of the
// shelter — on the first visit of a run and on the next, from where the way
// out led.
TEST(ShelterFlow, FromEveryStoredStateEveryShelterScreenOffersAWayOut) {
  const ShelterState states[] = {
      {"tutorial to do, no cat", false, 1, 0, false, 2},
      {"tutorial to do, a cat, resources", false, 1, 1, false, 2},
      {"tutorial to do, a cat, no resources", false, 1, 1, false, 0},
      {"tutorial to do, a ready cat", false, 1, 1, true, 0},
      {"tutorial to do, a ready cat and another, level 10", false, 10, 2, true, 0},
      {"tutorial to do, two cats, level 10", false, 10, 2, false, 2},
      {"tutorial to do, a cat, level 12", false, 12, 1, false, 0},
      {"tutorial to do, a ready cat and another, a level-up due", false, 10, 2, true, 0, 10},
      {"tutorial to do, six cats, level 20", false, 20, 6, false, 2},
      {"tutorial done, three cats, level 10", true, 10, 3, false, 0},
      {"tutorial done, a ready cat, level 12", true, 12, 1, true, 2},
  };
  for (const ShelterState& state : states) {
    SCOPED_TRACE(state.name);
    const test::DataFolder folder("shelter-way-out");
    SeedShelterState(folder, state);
    // Each state is a new install: nothing of the last one stays in this
    // process (the screen flow is the new launch's own session).
    UserCatsContainer::Instance().GetCatsData() = UserCatsContainer::CatsDict{};
    test::Launch p(folder);
    ASSERT_TRUE(p.WaitFor("LobbyLayer", 0.5));
    p.Tap(&p.Layer("LobbyLayer")->GetComponent<LobbyController>()->shelterButton->gameObject());
    ASSERT_TRUE(p.WaitFor("ShelterLayer", 1.5));
    engine::GameObject& shelter = *p.Layer("ShelterLayer");
    std::string path;
    std::map<engine::GameObject*, int> taps;
    for (int visit = 1; visit <= 2; ++visit) {
      if (visit == 2) {  // again, from the lobby or the map the way out led to, in the same run
        p.r.RunUntil([&] { return p.Up("LobbyLayer") || p.Up("MapLayer") || p.Up("CoreGameLayer"); }, 15);
        p.r.Advance(0.5);
        if (p.Up("LobbyLayer"))
          p.Tap(&p.Layer("LobbyLayer")->GetComponent<LobbyController>()->shelterButton->gameObject());
        else if (p.Up("MapLayer"))
          p.Tap(&p.Layer("MapLayer")->GetComponentInChildren<MapScreen>(false)->ShelterBtn->gameObject());
        else
          break;  // into a round
        ASSERT_TRUE(p.WaitFor("ShelterLayer", 1.5));
        path += "| again: ";
        taps.clear();
      }
      bool out = false;
      for (int step = 0; step < 30 && !out; ++step) {
        const auto screen = Shelter_SceneController::ActiveState();
        auto ways = WaysOn(shelter, taps);
        if (ways.empty()) {  // a screen may lead on by itself (the giveaway's leaves)
          p.r.Advance(3);
          if (Shelter_SceneController::ActiveState() != screen || !shelter.activeSelf()) {
            out = !shelter.activeSelf();
            continue;
          }
          ways = WaysOn(shelter, taps);
        }
        ASSERT_FALSE(ways.empty()) << "no way out of " << StateName(screen) << " after " << path;
        path += std::string(StateName(screen)) + " > " + ways.front()->name() + "; ";
        ++taps[ways.front()];
        p.Tap(ways.front());
        p.r.Advance(2);
        out = !shelter.activeSelf();
      }
      EXPECT_TRUE(out) << "still in the shelter after " << path;
    }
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
