// The shelter's states and its slot list on the shipped scene: how the
// shelter opens, the slots drawn for the cats and places, the requirement
// icons, the tap lock, and the list's ways out.
#include "engine/input/input.h"
#include "engine/runtime.h"
#include "game/app/ScreenManager.h"
#include "game/data/ConfigHavensContainer.h"
#include "game/shelter/Shelter_CatListScreen.h"
#include "game/common/Events.h"
#include "game/shelter/ShelterState.h"
#include "shelter_fixture.h"

namespace {

using test::ShelterGame;
using test::States;

// Counts all records marked given away, so a really given-away cat that is still in the store
// counts too, not just the fillers behind empty slots.
int Placeholders() {
  int n = 0;
  for (const auto& [id, cat] : UserCatsContainer::Instance().GetCatsData()) n += cat->catSaved;
  return n;
}

TEST(ShelterOpening, TheTutorialListOnlyWhileTheTutorialIsOnAndACatWaits) {
  struct Case {
    bool tutorialDone;
    int cats;
    States opens;
  };
  ShelterGame g;
  // The first case meets both conditions, and the other two drop one each, so neither the
  // unfinished tutorial nor the waiting cat is enough alone.
  for (const Case& c : {Case{false, 1, States::catsListTutorial}, Case{false, 0, States::catsList},
                        Case{true, 1, States::catsList}}) {
    // Close also hides the map, the round and the splash, so each case opens the shelter from the
    // same starting point; ClearCats then removes the fillers of the drawing before.
    g.Close();
    ShelterGame::ClearCats();
    ShelterGame::SetTutorialDone(c.tutorialDone);
    for (int i = 0; i < c.cats; ++i) g.AddCat(1);
    g.Open();
    EXPECT_EQ(g.State(), c.opens) << "tutorial done " << c.tutorialDone << ", cats " << c.cats;
    EXPECT_TRUE(ShelterGame::Shown(g.S(c.opens == States::catsList ? "CatsList" : "CatsListTutorial")));
    // The back button waits for the tutorial's cat.
    EXPECT_EQ(ShelterGame::Shown(g.S("CatsList/BackButton")), c.opens == States::catsList);
  }
}

TEST(ShelterList, OneSlotPerWaitingCatThenEmptySlotsUpToThePlaces) {
  struct Case {
    int cats;
    int catSlots, emptySlots;
    bool callToAction;
  };
  ShelterGame g;
  // There are 6 places: 2 cats leave 4 empty slots and none leaves 6, while 7 cats get 7 slots, so
  // the places are a minimum and not a cap.
  for (const Case& c : {Case{2, 2, 4, false}, Case{0, 0, 6, true}, Case{7, 7, 0, false}}) {
    g.Close();
    ShelterGame::ClearCats();
    // A given-away cat and last drawing's placeholder leave at the drawing.
    auto gone = g.AddCat(1);
    gone->catSaved = true;
    // The records go straight into the store under known keys, and cat_uniq_id has to repeat the
    // key. The kinds cycle through 1 to 5, so the seventh cat (i = 6) is of kind 2.
    for (int i = 0; i < c.cats; ++i) UserCatsContainer::Instance().GetCatsData().Set(100 + i, [&] {
      auto cat = CatModelsFactory::GetCatModelById(1 + i % 5);
      cat->cat_uniq_id = 100 + i;
      return cat;
    }());
    g.Open();
    auto slots = g.Slots();
    ASSERT_EQ(slots.size(), static_cast<std::size_t>(c.catSlots + c.emptySlots)) << c.cats << " cats";
    for (int i = 0; i < c.catSlots; ++i) EXPECT_EQ(slots[i]->name(), "Slot");
    for (std::size_t i = c.catSlots; i < slots.size(); ++i) EXPECT_EQ(slots[i]->name(), "EmptySlot");
    EXPECT_EQ(ShelterGame::Shown(g.S("CatsList/PlayButton")), c.callToAction);
    for (const auto& [id, cat] : UserCatsContainer::Instance().GetCatsData()) EXPECT_NE(cat, gone);
    // Every slot is backed by a record numbered in drawing order; the empty
    // ones by placeholders marked given away.
    EXPECT_EQ(Placeholders(), c.emptySlots);
    // Slot numbers are collected in the store's own order and must run 1, 2, 3 and so on without a
    // gap, waiting cats and placeholders together; 2 cats and 4 placeholders give 1 to 6.
    std::vector<int> ids;
    for (const auto& [id, cat] : UserCatsContainer::Instance().GetCatsData()) ids.push_back(cat->shelterSlotId);
    for (int i = 0; i < static_cast<int>(ids.size()); ++i) EXPECT_EQ(ids[i], i + 1);
    // The store's count leaves the placeholders out: with 2 cats and 4 empty slots it is still 2.
    EXPECT_EQ(UserCatsContainer::Instance().GetCatsCount(), c.cats);
  }
}

TEST(ShelterList, TheNewMarkShowsOnTheFirstDrawingOnly) {
  ShelterGame g;
  g.AddCat(1);
  g.Open();
  // The drawing that shows the mark also clears isNew on the stored cat, which is why the second
  // drawing has no mark.
  EXPECT_TRUE(ShelterGame::Shown(g.Slots()[0]->Find("NewLabel")));
  // Shown again: drawn anew, and the mark is gone.
  Shelter_SceneController::Instance->SetSceneState(States::catsList);
  g.runner->Step();
  EXPECT_FALSE(ShelterGame::Shown(g.Slots()[0]->Find("NewLabel")));
  EXPECT_FALSE(UserCatsContainer::Instance().GetModels()[0]->isNew);
}

TEST(ShelterList, RequirementIconsFollowTheKindsOrderMetOrNot) {
  ShelterGame g;
  ShelterGame::Kind(9, {{1, 1}, {3, 1}});
  // The counts go by the order of the needs, not by resource id: food has 1 of 1 and the pill,
  // resource 3, has 0 of 1.
  g.AddCat(9, {1, 0});
  g.Open();
  engine::GameObject* wrapper = g.Slots()[0]->Find("RequirementsWrapper");
  ASSERT_TRUE(ShelterGame::Shown(wrapper));
  ASSERT_EQ(wrapper->childCount(), 2u);
  auto* list = Shelter_CatListScreen::Instance.get();
  const std::pair<const char*, std::shared_ptr<engine::Sprite>> expected[] = {
      {"RequirementDone", list->resourceFoodSprite}, {"Requirement", list->resourcePillSprite}};
  for (std::size_t i = 0; i < 2; ++i) {
    engine::GameObject* icon = wrapper->GetChild(i);
    EXPECT_EQ(icon->name(), expected[i].first) << i;
    EXPECT_EQ(icon->Find("ResourceIcon")->GetComponent<engine::Image>()->sprite, expected[i].second) << i;
  }
  // One open need is enough to keep the find-home button off the slot.
  EXPECT_FALSE(ShelterGame::Shown(g.Slots()[0]->Find("FindHomeButton")));
}

TEST(ShelterRequirements, ACatIsReadyWhenEveryNeedOfItsKindIsMet) {
  ShelterGame::Kind(9, {{1, 1}, {3, 1}});
  ShelterGame::Kind(10, {});
  auto cat = [](int kind, std::vector<std::pair<int, int>> given) {
    CatModel c;
    c.cat_id = kind;
    for (auto [res, n] : given)
      c.user_cat_satisfied_requirements_models.push_back(std::make_shared<CatRequirementsModel>(CatRequirementsModel{res, n}));
    return c;
  };
  struct Case {
    CatModel cat;
    bool ready;
    const char* what;
  };
  const Case cases[] = {
      {cat(9, {{1, 1}, {3, 0}}), false, "pill still needed"},
      {cat(9, {{1, 1}, {3, 1}}), true, "both met"},
      {cat(9, {{1, 2}, {3, 5}}), true, "more than needed"},
      {cat(9, {}), false, "nothing given at all"},
      {cat(9, {{1, 1}}), true, "a need with no entry does not block"},
      {cat(10, {{1, 0}}), true, "a kind that needs nothing"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ShelterState::CheckCatRequirements(ConfigCatsContainer::Instance(), c.cat), c.ready) << c.what;
  }
}

TEST(ShelterList, TheFirstSlotTapLocksTheListUntilItIsShownAgain) {
  ShelterGame g;
  auto first = g.AddCat(1);
  auto ready = g.AddCat(2, {2, 1});
  g.Open();
  // Two taps on two slots within one frame open the first one's page only.
  const engine::Vec2 a = BotContext::CentreOf(*g.Slots()[0]), b = BotContext::CentreOf(*g.Slots()[1]);
  engine::Input& input = engine::Input::Get();
  input.QueueDown(1, a);
  input.QueueUp(1, a);
  input.QueueDown(2, b);
  input.QueueUp(2, b);
  g.runner->Step();
  EXPECT_EQ(g.State(), States::prepareCat);
  EXPECT_EQ(g.session().shelter.activeCatData, first);

  // The lock holds slot taps while the list is up, not a ready cat's
  // find-home button.
  Shelter_SceneController::Instance->SetSceneState(States::catsList);
  g.runner->Step();
  Shelter_CatListScreen::stateLocked = true;
  g.session().shelter.activeCatData = nullptr;
  g.Slots()[2]->GetComponent<engine::Button>()->Press();
  EXPECT_EQ(g.State(), States::catsList);
  g.TapOn(g.Slots()[1]->Find("FindHomeButton"));
  EXPECT_EQ(g.State(), States::prepareCat);
  EXPECT_EQ(g.session().shelter.activeCatData, ready);
  EXPECT_EQ(test::Sent(Events::GROUP_HAVEN, Events::HAVEN_SLOTS_SCREEN_FIND_HOME_CLICKED), 1);

  // Shown again, the list takes a slot tap again.
  Shelter_SceneController::Instance->SetSceneState(States::catsList);
  g.runner->Step();
  EXPECT_FALSE(Shelter_CatListScreen::stateLocked);
  g.OpenSlot(2);
  EXPECT_EQ(g.State(), States::prepareCat);
  EXPECT_TRUE(g.session().shelter.activeCatData->catSaved) << "an empty slot's placeholder";
}

TEST(ShelterList, SetSceneStateOfTheShownListDrawsItAnew) {
  ShelterGame g;
  g.AddCat(1);
  g.Open();
  engine::GameObject* first = g.Slots()[0];
  // The new cat goes into the store while the list is up and gets its slot at the next drawing; 2
  // cats and 4 empty slots again make 6.
  g.AddCat(3);
  Shelter_SceneController::Instance->SetSceneState(States::catsList);
  g.runner->Step();
  EXPECT_EQ(g.Slots().size(), 6u);
  EXPECT_NE(g.Slots()[0], first);
  EXPECT_EQ(g.Slots()[1]->name(), "Slot");
  // Setting the state that is already shown counts as a fresh opening, so the event is sent a
  // second time.
  EXPECT_EQ(test::Sent(Events::GROUP_HAVEN, Events::HAVEN_SLOTS_SCREEN_OPENED), 2);
}

// The list scrolled down by a drag opens at its top the next time, its first
// row whole in the view.
TEST(ShelterList, AListScrolledDownOpensAtItsTopNextTime) {
  ShelterGame::SetMaxLevel(9);
  ShelterGame g;
  UserHavenContainer::Instance().SetModel(UserHavenModel{9, 0, 0});  // ten slots: more than the view holds
  g.Open();
  g.runner->Step();
  engine::GameObject* content = g.S("CatsList/Slots/Viewport/Content");
  g.runner->Drag({360, 500}, {360, 900}, 8);  // the finger moves up: the list scrolls down
  g.runner->Advance(1);
  ASSERT_GT(content->transform().anchoredPosition.y, 50.0f) << "the drag scrolled the list";
  Shelter_SceneController::Instance->SetSceneState(States::catsList);
  g.runner->Step();
  EXPECT_EQ(content->transform().anchoredPosition.y, 0.0f);
}

TEST(ShelterList, TheBackActionOnTheListOnlyClearsTheGivenAwayCats) {
  ShelterGame g;
  g.AddCat(1);
  g.Open();
  // One cat in 6 places leaves 5 placeholders; the back action takes their records out of the
  // store while the 6 drawn slots stay on the screen.
  ASSERT_EQ(Placeholders(), 5);
  Shelter_SceneController::OnBackButtonClick();
  EXPECT_EQ(Placeholders(), 0);
  EXPECT_EQ(g.State(), States::catsList);
  EXPECT_EQ(g.Slots().size(), 6u) << "not drawn again";
}

TEST(ShelterList, WaysOutOfTheList) {
  // The call-to-action: the map at level 5, else the highest level's round;
  // the back button: the map under the splash. Placeholders leave the store on
  // every way out but the one into a round.
  struct Case {
    int maxLevel;
    const char* button;
    const char* layerShown;
    int placeholdersLeft;
  };
  ShelterGame g;
  int plays = 0;
  // No cat is added, so the play button is there and all 6 places are placeholders, which is the 6
  // left when a round starts.
  for (const Case& c : {Case{5, "CatsList/PlayButton", "MapLayer", 0}, Case{9, "CatsList/PlayButton", "CoreGameLayer", 6},
                        Case{9, "CatsList/BackButton", "MapLayer", 0}}) {
    g.Close();
    ShelterGame::ClearCats();
    ShelterGame::SetMaxLevel(c.maxLevel);
    g.Open();
    g.TapPath(c.button);
    EXPECT_FALSE(g.Layer("ShelterLayer")->activeSelf()) << c.button;
    EXPECT_TRUE(g.Layer(c.layerShown)->activeSelf()) << c.maxLevel << " " << c.button;
    EXPECT_EQ(Placeholders(), c.placeholdersLeft);
    if (std::string(c.layerShown) == "CoreGameLayer") {
      EXPECT_EQ(UserCoreProgressContainer::Instance().GetActiveLevel(), 9);
    }
    // The events add up over the whole test, as all cases share one game, so the expected number
    // grows with each press of the play button and stays at 2 for the back button.
    plays += std::string(c.button) == "CatsList/PlayButton";
    EXPECT_EQ(test::Sent(Events::GROUP_HAVEN, Events::HAVEN_SLOTS_SCREEN_PLAY), plays);
  }
}

// The back button goes back where the player came from: the lobby to the
// lobby, the map or a result screen to the map.
TEST(ShelterList, TheBackButtonReturnsWhereThePlayerCameFrom) {
  struct Case {
    Layer from;
    const char* back;
  };
  for (const Case& c : {Case{Layer::Lobby, "LobbyLayer"}, Case{Layer::Map, "MapLayer"},
                        Case{Layer::Victory, "MapLayer"}}) {
    SCOPED_TRACE(LayerIndex(c.from));
    ShelterGame g;
    ShelterGame::SetMaxLevel(9);
    g.ShowLayer(c.from);
    g.runner->Step();
    ScreenManagerEventManager::OnScreenLayerUpdate.Raise(c.from, ScreenManagerParamsModel(0, false));
    ScreenManagerEventManager::OnScreenLayerUpdate.Raise(Layer::Shelter, ScreenManagerParamsModel(0, true));
    g.runner->Step();
    g.TapPath("CatsList/BackButton");
    g.runner->Advance(2);  // under the splash
    EXPECT_FALSE(g.Layer("ShelterLayer")->activeSelf());
    EXPECT_TRUE(g.Layer(c.back)->activeSelf());
  }
}

TEST(ShelterStates, AStateWithoutItsRootCannotBeEntered) {
  ShelterGame g;
  g.AddCat(2, {2, 1});
  g.Open();
  auto* scene = Shelter_SceneController::Instance.get();
  // Without its canvas the family is refused before anything changes: the state stays at the
  // giveaway and the giveaway's root stays visible, rather than leaving an empty screen.
  scene->canvases.erase(States::family);
  scene->SetSceneState(States::giveAwayCat);
  scene->SetSceneState(States::family);
  EXPECT_EQ(g.State(), States::giveAwayCat);
  EXPECT_TRUE(ShelterGame::Shown(g.S("GiveAway")));
}

TEST(ShelterStates, GivingAwayWithNoActiveCatStillCountsOne) {
  ShelterGame g;
  g.session().shelter.activeCatData = nullptr;
  Shelter_SceneController::SetCatSaved(g.session());
  EXPECT_EQ(UserHavenContainer::Instance().GetCatsSavedOnLevel(), 1);
}

}  // namespace
