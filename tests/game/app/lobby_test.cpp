// The lobby on the shipped scene: its texts, its city list and pager, its
// buttons; and EventsTriggers on a small fixture.
#include <gtest/gtest.h>

#include "engine/object/scene.h"
#include "engine/ui/button.h"
#include "game/app/EventsTriggers.h"
#include "game/app/LobbyController.h"
#include "game/data/UserCatsContainer.h"
#include "game/map/CityCardController.h"
#include "game/map/PageSwiper.h"
#include "../map/screens_fixture.h"

namespace {

using engine::Vec2;

LobbyController* Lobby(test::Screens& g) { return g.Layer("LobbyLayer")->GetComponent<LobbyController>(); }

// The content's x is -(activeCity - 1) * (cardWidth + 30). For city 2 with 600-wide cards that is
// -630, for city 3 with 690-wide cards -2 * 720 = -1440, and city 1 sits at 0.
TEST(Lobby, TheListHoldsACardPerCityAndOneForCitiesToComeAndSitsAtTheActiveCity) {
  struct Case {
    int cities, activeCity;
    float cardWidth;
    float x;
  };
  const Case cases[] = {
      {3, 2, 600, -630},    // a card plus its 30-unit gap per city before the active one
      {3, 1, 600, 0},
      {5, 3, 690, -1440},  // the shipped card: one card and gap is one screen wide
  };
  for (const Case& c : cases) {
    test::Screens g;
    std::vector<int> gates(static_cast<std::size_t>(c.cities), 0);
    // The cities, the standing and the template's width are all set before the lobby opens, since
    // the list and its position are checked right after opening.
    test::SetCities(gates);
    test::SetStanding(test::Standing().MaxLevel(12).OpenedCity(c.activeCity).ActiveCity(c.activeCity));
    Lobby(g)->cityCardTemplate->transform().sizeDelta.x = c.cardWidth;
    g.Open(Layer::Lobby);
    engine::GameObject* content = Lobby(g)->citiesScrollContentArea.get();
    EXPECT_EQ(content->childCount(), static_cast<std::size_t>(c.cities + 1)) << c.cities << " cities";
    // The card for cities to come is a child without a CityCardController, so this search finds
    // one fewer than childCount. The pager does count it as a page.
    EXPECT_EQ(content->GetComponentsInChildren<CityCardController>(false).size(), static_cast<std::size_t>(c.cities));
    EXPECT_EQ(content->transform().anchoredPosition, (Vec2{c.x, 0})) << "active city " << c.activeCity;
    auto* pager = content->GetComponent<PageSwiper>();
    EXPECT_EQ(pager->currentPage, c.activeCity);
    EXPECT_EQ(pager->totalPages, c.cities + 1);
  }
}

// The drag is 400 pixels long, yet the content must end a whole page on, from -720 to -1440: the
// pager finishes the turn by itself in the second that follows.
TEST(Lobby, ASwipeTurnsToTheNextCardExactlyOnePageOn) {
  test::Screens g;
  test::SetStanding(test::Standing().MaxLevel(40).OpenedCity(2).ActiveCity(2));
  g.Open(Layer::Lobby);
  engine::GameObject* content = Lobby(g)->citiesScrollContentArea.get();
  g.runner->Drag({600, 640}, {200, 640}, 8);
  g.runner->Advance(1);
  EXPECT_EQ(content->GetComponent<PageSwiper>()->currentPage, 3);
  EXPECT_FLOAT_EQ(content->transform().anchoredPosition.x, -2 * 720.0f);
  // City 3's card now fills the screen: its locked face takes the tap.
  auto cards = content->GetComponentsInChildren<CityCardController>(false);
  // Index 2 is city 3, and 360 is the middle of the 720-wide screen.
  EXPECT_FLOAT_EQ(BotContext::CentreOf(cards[2]->gameObject()).x, 360);
}

// Opening once and reshowing twice sends lobby_opened three times but must leave a single listener
// on the shelter button. The star counter adds earned and free stars: 3 + 2 + 1 + 10 = 16.
TEST(Lobby, TextsAndTheShelterButtonWhichSwitchesOnceHoweverOftenTheLobbyWasShown) {
  test::Screens g;
  test::SetStanding(test::Standing().Stars({3, 2, 1}).FreeStars(10).MaxLevel(6));
  g.Open(Layer::Lobby);
  for (int i = 0; i < 2; ++i) g.Reshow(Layer::Lobby);
  LobbyController* lobby = Lobby(g);
  EXPECT_EQ(lobby->starsCounter->text, "16");
  EXPECT_EQ(lobby->curCatCounter->text, std::to_string(UserCatsContainer::Instance().GetCatsCount()));
  EXPECT_EQ(lobby->maxCatCounter->text, std::to_string(UserCatsContainer::SlotsCount()));
  EXPECT_EQ(test::Count(R"(lobby {"lobby_opened":1})"), 3);
  EXPECT_EQ(lobby->shelterButton->onClick.ListenerCount(), 1u);
  // Drops the events recorded so far, so the counts below belong to the tap.
  g.TakeEvents();
  g.Tap(lobby->shelterButton);
  EXPECT_TRUE(g.SplashUp());
  g.PastSplash();
  EXPECT_TRUE(g.Visible("ShelterLayer"));
  EXPECT_FALSE(g.Visible("LobbyLayer"));
  EXPECT_EQ(test::Count("lobby_haven_clicked"), 1);
  EXPECT_EQ(test::Count("haven_users_entered_1_times"), 1);
}

// Levels 1 to 35 are done and 36 is active, in city 2, whose card has index 1. One tap on it gives
// three events in a fixed order, the last being the map's own play event although only the lobby's
// button was tapped.
TEST(Lobby, TheCardsPlayButtonOpensTheMapOfItsCity) {
  test::Screens g;
  test::SetStanding(test::Standing().Stars(std::vector<int>(35, 3)).MaxLevel(36).ActiveLevel(36).OpenedCity(2).ActiveCity(2));
  g.Open(Layer::Lobby);
  auto cards = Lobby(g)->citiesScrollContentArea->GetComponentsInChildren<CityCardController>(false);
  g.TakeEvents();
  g.Tap(cards[1]->playMapButtonWide);
  g.PastSplash();
  EXPECT_TRUE(g.Visible("MapLayer"));
  EXPECT_EQ(UserCoreProgressContainer::Instance().GetCurCityId(), 2);
  auto events = g.TakeEvents();
  const std::vector<std::string> expected{R"(lobby {"lobby_play_clicked":1})", R"(map {"city_id_2":{"map_opened":1}})",
                                          R"(map {"city_id_2":{"map_play_clicked":1}})"};
  // Guards begin() + 3 below, which would run past the end of a shorter list. Further events after
  // the first three are allowed.
  ASSERT_GE(events.size(), expected.size());
  EXPECT_EQ(std::vector<std::string>(events.begin(), events.begin() + 3), expected);
  EXPECT_EQ(test::Count("new_users_map_opened"), 0) << "past level 5 the player is no longer new";
}

// The exact list at the end proves both rules at once: showing the object again repeats neither
// "a" nor "b", and "c" comes once for the one press, where a listener added at each showing would
// send it several times.
TEST(EventsTriggers, SendsItsLoadEventsOnceAndItsClickEventsOncePerPress) {
  engine::HeadlessRunner r{engine::Runtime::Options{}};
  engine::GameObject& o = r.scene().CreateObject("Button");
  o.AddComponent<engine::Image>();
  auto* button = o.AddComponent<engine::Button>();
  auto* triggers = o.AddComponent<EventsTriggers>();
  // Filled before the first Step, so that the load events are there when the component starts.
  triggers->eventsForLoad = {Events("a"), Events("b")};
  triggers->eventsForLoad[0].eventGroup = "lobby";
  triggers->eventsForLoad[1].eventGroup = "map";
  triggers->eventsForClick = {Events("c")};
  triggers->eventsForClick[0].eventGroup = "lobby";
  r.Step();
  for (int i = 0; i < 2; ++i) {  // shown again: still one listener of its own
    o.SetActive(false);
    o.SetActive(true);
  }
  button->Press();
  EXPECT_EQ(test::Events(), (std::vector<std::string>{R"(lobby {"a":1})", R"(map {"b":1})", R"(lobby {"c":1})"}));
}

}  // namespace
