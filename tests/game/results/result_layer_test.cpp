// The result layer on a bare headless scene: which screen starts, the flags
// it takes and clears, the gift boosters it credits, and that buttons bound
// anew at every showing still switch once; and the shelter statistic.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "../data/fixtures.h"
#include "engine/runner.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "game/app/GameTypes.h"
#include "game/common/Events.h"
#include "game/data/ConfigCitiesContainer.h"
#include "game/data/ConfigHavensContainer.h"
#include "game/data/ConfigLevelsContainer.h"
#include "game/data/Session.h"
#include "game/data/UserBoostersContainer.h"
#include "game/data/UserCatsContainer.h"
#include "game/data/UserCoreProgressContainer.h"
#include "game/results/VictoryScreen_SceneController.h"
#include "game/results/VictoryScreens.h"
#include "support/analytics.h"
#include "support/layer_requests.h"

namespace {

using C = VictoryScreen_SceneController;
using Log = std::vector<std::string>;

// The arguments follow the field order of PrizeModel: type, id, count. Prize("boosters", 2, 2) is
// therefore two pieces of booster 2, not one piece of two boosters.
std::shared_ptr<PrizeModel> Prize(const std::string& type, int id, int count) {
  return std::make_shared<PrizeModel>(PrizeModel{type, id, count});
}

// A result layer as the scene holds it: the controller and eight screen roots,
// each with every button (hidden) and a score text. The roots are left active,
// so only the controller's choice keeps the other seven from starting.
struct ResultLayer : ::testing::Test {
  // Declared first and so destroyed last: the objects that the raw pointers below refer to live in
  // this runner's scene.
  engine::HeadlessRunner runner;
  test::LayerRequests requests;
  engine::GameObject* layer = nullptr;
  C* controller = nullptr;
  std::shared_ptr<Session> session = Session::OverStores();

  // The layer is switched off before the controller and the roots are added, so nothing starts
  // while the canvas fields are still being filled. A test starts the layer by activating it,
  // through Show or directly.
  ResultLayer() {
    RegisterGameTypes();
    layer = &runner.scene().CreateObject("VictoryLayer");
    layer->SetActive(false);
    controller = layer->AddComponent<C>();
    AddScreen<VictoryScreen_3stars>("3stars", &C::canvas3stars);
    AddScreen<VictoryScreen_3starsTutorial>("3starsTutorial", &C::canvas3starsTutorial);
    AddScreen<VictoryScreen_3starsNoSpace>("3starsNoSpace", &C::canvas3starsNoSpace);
    AddScreen<VictoryScreen_2stars>("2stars", &C::canvas2stars);
    AddScreen<VictoryScreen_1star>("1star", &C::canvas1star);
    AddScreen<VictoryScreen_2starsNoRewards>("2starsNoRewards", &C::canvas2starsNoRewards);
    AddScreen<VictoryScreen_3starsNoRewards>("3starsNoRewards", &C::canvas3starsNoRewards);
    AddScreen<VictoryScreen_3starsNoCatInHaven>("3starsNoCatInHaven", &C::canvas3starsNoCatInHaven);
    // City 1 holds levels 1..30, city 2 levels 31..60.
    std::vector<int> first, second;
    // One loop fills both lists through the comma: i = 30 adds level 30 to the first city and
    // level 60 to the second.
    for (int i = 1; i <= 30; ++i) first.push_back(i), second.push_back(30 + i);
    ConfigCitiesContainer::Instance().SetModels({fixtures::City(1, 0, first), fixtures::City(2, 220, second)});
  }

  // The canvas field comes in as a pointer to member, so one helper can build the root, its parts
  // and the controller's link to it for eight different screen classes. The order of the calls
  // becomes the order of the layer's children.
  template <class Screen>
  void AddScreen(const std::string& name, engine::Ref<engine::GameObject> C::*field) {
    engine::GameObject& root = runner.scene().CreateObject(name, layer);
    auto* screen = root.AddComponent<Screen>();
    screen->HandSession(session);
    // The buttons start hidden, and Press refuses a hidden one. A test that presses a button thus
    // also proves that the screen's own steps brought it up.
    auto button = [&](const char* n) {
      engine::GameObject& b = runner.scene().CreateObject(n, &root);
      b.AddComponent<engine::Button>();
      b.SetActive(false);
      return &b;
    };
    screen->nextButton = button("Next");
    screen->playButton = button("Play");
    screen->reloadButton = button("Reload");
    screen->mapButton = button("Map");
    screen->shelter = button("Shelter");
    screen->scoreText = runner.scene().CreateObject("Score", &root).AddComponent<engine::Text>();
    controller->*field = &root;
  }

  // The replay flag is kept apart from the model and is written on every call. Leaving the
  // argument out therefore clears a flag set by an earlier call.
  void Progress(int activeLevel, int maxLevel, int activeCity = 1, int openedCity = 1, bool rerun = false) {
    UserCoreProgressModel m;
    m.active_level = activeLevel;
    m.max_level = maxLevel;
    m.active_city_id = activeCity;
    m.opened_city = openedCity;
    m.free_stars = 40;
    auto& progress = UserCoreProgressContainer::Instance();
    progress.SetUserModel(m);
    progress.SetRerun(rerun);
  }
  // The state has to be in the outcome before the layer wakes, because the controller picks its
  // root on activation. A second showing needs a Hide in between. The other outcome fields stay as
  // the test set them.
  void Show(ResultScreen state) {
    controller->outcome.screen = state;
    layer->SetActive(true);
  }
  void Hide() { layer->SetActive(false); }
  // Clicks the button as many times as asked, straight on the button (no
  // pointer, no splash in the way).
  static void Press(const engine::Ref<engine::GameObject>& o, int times = 1) {
    // A fatal assertion needs a void function and leaves only this helper, so the calling test
    // runs on after a failed press.
    ASSERT_TRUE(o && o->activeInHierarchy()) << o->name() << " is not shown";
    for (int i = 0; i < times; ++i) o->GetComponent<engine::Button>()->Press();
  }

  std::vector<std::string> ShownRoots() const {
    std::vector<std::string> out;
    // Reads each root's own flag, which is what the controller switches, and keeps child order, so
    // the result can be compared with a plain list.
    for (std::size_t i = 0; i < layer->childCount(); ++i)
      if (layer->GetChild(i)->activeSelf()) out.push_back(layer->GetChild(i)->name());
    return out;
  }
};

TEST_F(ResultLayer, EachStateShowsItsOwnScreenAndNoOther) {
  // Before any round the tutorial screen is the one chosen.
  layer->SetActive(true);
  EXPECT_EQ(ShownRoots(), (std::vector<std::string>{"3starsTutorial"}));
  Hide();
  const std::map<int, std::vector<std::string>> expected{
      {0, {"3stars"}},          {1, {"3starsTutorial"}},  {2, {"3starsNoSpace"}},
      {3, {"2stars"}},          {4, {"1star"}},           {5, {"2starsNoRewards"}},
      {6, {"3starsNoRewards"}}, {7, {"3starsNoCatInHaven"}}, {8, {}}, {-1, {}},
  };
  // States 8 and -1 belong to no screen: the layer opens with no root shown.
  for (const auto& [state, roots] : expected) {
    SCOPED_TRACE("state " + std::to_string(state));
    Show(static_cast<ResultScreen>(state));
    EXPECT_EQ(ShownRoots(), roots);
    Hide();
  }
  // One showing before the loop and ten inside it make 11. The two states without a screen count
  // as openings too.
  EXPECT_EQ(test::Sent(Events::GROUP_VICTORY_SCREEN, Events::RESULT_SCENE_OPENED), 11);
  // Eleven activations still leave eight entries, so the list must not grow with each showing.
  EXPECT_EQ(controller->canvases.size(), 8u);
}

TEST_F(ResultLayer, TheScreensReadTheOutcomeHandedToTheirLayer) {
  Progress(7, 8, 1, 1, /*rerun=*/true);
  // The flags go straight into the outcome; Show changes nothing there but the screen, so they are
  // still set when the layer wakes.
  controller->outcome.replay = true;
  controller->outcome.catAdded = true;
  Show(ResultScreen::OneStar);
  EXPECT_EQ(C::Instance.get(), controller);
  // Every object of the layer reads the outcome the layer was handed.
  engine::GameObject* deep = layer->GetChild(layer->childCount() - 1);
  // The last child is the root of another screen than the one shown. The lookup must reach the
  // controller from there as well.
  EXPECT_EQ(C::Of(*deep), controller);
  EXPECT_TRUE(C::OutcomeOf(*deep).replay);
  EXPECT_TRUE(C::OutcomeOf(*deep).catAdded);
  // Outside a result layer there is no outcome but the default one.
  engine::GameObject& outside = layer->scene().CreateObject("Outside");
  // The layer is still live here, so a lookup that fell back on Instance would wrongly find it.
  // Belonging to the layer is what counts.
  EXPECT_EQ(C::Of(outside), nullptr);
  EXPECT_FALSE(C::OutcomeOf(outside).replay);
  EXPECT_FALSE(C::OutcomeOf(outside).catAdded);
  Hide();
}

TEST_F(ResultLayer, GiftBoostersAreCreditedEachTimeAResultScreenStarts) {
  auto level = std::make_shared<LevelModel>();
  level->id = 12;
  // One piece of booster 1 and two of booster 2: the unequal counts show that the count is
  // credited and not just one piece per entry.
  level->drop_boosters = {Prize("boosters", 1, 1), Prize("boosters", 2, 2)};
  ConfigLevelsContainer::Instance().SetModels({level});
  auto& boosters = UserBoostersContainer::Instance();

  Progress(12, 13);
  Show(ResultScreen::TwoStars);
  // No frame has run since Show, so the credit must happen during activation itself.
  EXPECT_EQ(boosters.GetBoostersCountById(1), 1);
  EXPECT_EQ(boosters.GetBoostersCountById(2), 2);
  Hide();
  // A replay of the level, on another screen, credits them again.
  Progress(12, 13, 1, 1, /*rerun=*/true);
  Show(ResultScreen::OneStar);
  // The second start adds to the first: 1 + 1 = 2 here and 2 + 2 = 4 below.
  EXPECT_EQ(boosters.GetBoostersCountById(1), 2);
  EXPECT_EQ(boosters.GetBoostersCountById(2), 4);
}

TEST_F(ResultLayer, ButtonsLeadToTheirLayersOnceEvenAfterManyShowings) {
  UserCatsContainer::Instance().SetModels({fixtures::Cat(1, 1)});
  struct Case {
    engine::Ref<engine::GameObject> VictoryScreen_Base::*button;
    const char* name;
    Log requests;
    std::vector<std::pair<std::string, std::string>> events;  // group, name
    // The active level after the press, from a start at 12: Play moves on to 13, the other three
    // leave it alone.
    int activeAfter;
  };
  const Case cases[] = {
      {&VictoryScreen_Base::playButton, "Play", {"hide 3 +0.00", "show 2 +0.00"},
       {{Events::GROUP_BETWEEN_LEVELS, Events::BETWEEN_LEVELS_PLAY_NEXT_CLICKED}}, 13},
      {&VictoryScreen_Base::mapButton, "Map", {"hide 3 +0.75", "show 1 +0.75", "splash"},
       {{Events::GROUP_BETWEEN_LEVELS, Events::BETWEEN_LEVELS_MAP_OPENED},
        {Events::GROUP_VICTORY_SCREEN, Events::RESULT_SCENE_MAP_BUTTON_CLICKED}}, 12},
      {&VictoryScreen_Base::reloadButton, "Reload", {"hide 3 +0.75", "show 2 +0.75", "splash"},
       {{Events::GROUP_BETWEEN_LEVELS, Events::BETWEEN_LEVELS_REPLAY_CLICKED}}, 12},
      {&VictoryScreen_Base::shelter, "Shelter", {"hide 3 +0.75", "show 4 +0.75", "splash"},
       {{Events::GROUP_NEW_USERS, Events::NEW_USERS_VICTORY_SCREEN_TO_CAT_SHELTER}}, 12},
  };
  VictoryScreen_Base* screen = layer->Find("1star")->GetComponent<VictoryScreen_Base>();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Set anew for each button, since the Play case leaves the active level at 13.
    Progress(12, 13);
    // Three showings bind the buttons three times; pressed twice, a button
    // still makes one switch and sends its events once.
    for (int i = 0; i < 3; ++i) {
      Show(ResultScreen::OneStar);
      // The third showing stays up for the presses.
      if (i < 2) Hide();
    }
    // Long enough for the one-star steps to bring up Next. Pressing it then reveals the four
    // buttons under test within the half second that follows.
    runner.Advance(3);
    Press(screen->nextButton);
    runner.Advance(0.5);
    // Drops what was logged so far, so the next Take holds just the requests caused by the press.
    requests.Take();
    for (const auto& [group, name] : c.events) EXPECT_EQ(test::Sent(group, name), 0) << name << " before the press";
    Press(screen->*c.button, 2);
    EXPECT_EQ(requests.Take(), c.requests);
    for (const auto& [group, name] : c.events) EXPECT_EQ(test::Sent(group, name), 1) << name;
    EXPECT_EQ(UserCoreProgressContainer::Instance().GetActiveLevel(), c.activeAfter);
    Hide();
  }
}

TEST(ShelterStatistic, FullOnceTheWaitingCatsReachTheLevelCapacity) {
  fixtures::Services services;
  auto haven = std::make_shared<ConfigHavenModel>();
  haven->level = 1;
  haven->level_capacity = 7;
  // Different from the capacity on purpose: 7 waiting cats are full although there are 9 slots, so
  // the comparison must use level_capacity.
  haven->slots_count = 9;
  ConfigHavensContainer::Instance().SetModels({haven});
  struct Case {
    int waiting, givenAway;
    const char* expected;
  };
  for (const Case& c : {Case{6, 0, "between_levels_haven_opened_not_full"},
                        Case{6, 2, "between_levels_haven_opened_not_full"},  // given-away cats do not count
                        Case{7, 0, "between_levels_haven_opened_full"}}) {
    SCOPED_TRACE(std::to_string(c.waiting) + " cats waiting");
    RecordList<CatModel> list;
    // The cats numbered above `waiting` are marked as given away. With 6 and 2 the list holds 8
    // cats, more than the capacity of 7, yet the shelter is not full.
    for (int i = 1; i <= c.waiting + c.givenAway; ++i) list.push_back(fixtures::Cat(i, i, i > c.waiting));
    UserCatsContainer::Instance().SetModels(list);
    // The recorder is shared by the cases; without this the exact list below would also hold the
    // previous case's events.
    services.analytics().events.clear();
    VictoryScreen_SceneController::SendHavenStat(*Session::OverStores());
    // Compares the whole log in order: the fullness event first, then the new-user event, and
    // nothing else.
    EXPECT_EQ(services.names(),
              (std::vector<std::string>{std::string("between_levels {\"") + c.expected + "\":1}",
                                        R"(new_users {"new_users_victory_screen_to_cat_shelter":1})"}));
  }
}

}  // namespace
