// The map screen on the shipped scene: marker styles, the next city's lock,
// the scroll target and the first-run glide, and the buttons.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/data/UserCatsContainer.h"
#include "game/map/CityCardController.h"
#include "game/map/MapScroller.h"
#include "map_markers.h"
#include "screens_fixture.h"

namespace {

using engine::GameObject;
using engine::Vec2;
using map_markers::Marker;
using map_markers::Style;


TEST(MapMarkers, StylesOfTheFirstCityForAGivenProgress) {
  test::Screens g;
  // Levels 1-6 won with 3 stars, cats on 4 and 6, level 7 the highest.
  test::SetStanding(test::Standing().Stars({3, 3, 3, 3, 3, 3}).CatsOn({4, 6}).MaxLevel(7).ActiveLevel(7));
  MapScreen* map = g.OpenMap(1);
  ASSERT_EQ(map->CatWrapper->childCount(), 30u);

  struct Case {
    int level;
    const char* style;
    Vec2 picture;
    bool bar, points;
  };
  const Case cases[] = {
      {1, "tutor", {104, 104}, true, true},     {3, "tutor", {104, 104}, true, true},
      {4, "done", {190, 224}, true, true},      {5, "not done", {190, 224}, true, true},
      {6, "done", {190, 224}, true, true},      {7, "current", {171, 220}, false, false},
      {8, "closed", {91, 140}, false, false},   {30, "closed", {91, 140}, false, false},
  };
  for (const Case& c : cases) {
    GameObject* m = Marker(map, c.level - 1);
    EXPECT_EQ(Style(map, m), c.style) << "level " << c.level;
    EXPECT_EQ(m->Find("CatBg")->transform().sizeDelta, c.picture) << "level " << c.level;
    EXPECT_EQ(m->Find("CatProgressBg")->activeSelf(), c.bar) << "level " << c.level;
    EXPECT_EQ(m->Find("CatPoints")->activeSelf(), c.points) << "level " << c.level;
    EXPECT_EQ(m->GetComponentInChildren<engine::Text>(true)->text, std::to_string(c.level));
    // Level L sits at point 30 - L, exactly, in the first city.
    EXPECT_EQ(m->transform().anchoredPosition, MapScreen::coords[static_cast<std::size_t>(30 - c.level)]) << c.level;
  }
  EXPECT_FLOAT_EQ(Marker(map, 3)->Find("CatProgressBg/CatProgress")->GetComponent<engine::Image>()->fillAmount(), 1.0f);
  EXPECT_EQ(Marker(map, 0)->Find("CatProgressBg")->transform().anchoredPosition, (Vec2{0, -20}));
  auto* closedPlace = Marker(map, 7)->Find("CatPlace")->GetComponent<engine::Image>();
  EXPECT_EQ(closedPlace->sprite, map->placeClosed);

  // The view opens centred on level 7's point, P[23]; a later run has no glide.
  auto* scroller = map->ScrollObject->GetComponent<MapScroller>();
  EXPECT_EQ(scroller->endPos, (Vec2{360 - MapScreen::coords[23].x, 0}));
  EXPECT_FALSE(scroller->needAnimation);
  EXPECT_EQ(map->currLevelConfigId, 23);

  // Level 8 is above the highest: its marker does nothing; level 7 starts its round.
  g.Tap(*Marker(map, 7));
  EXPECT_TRUE(g.Visible("MapLayer"));
  EXPECT_EQ(test::Count("map_level_"), 0);
  g.Tap(*Marker(map, 6));
  EXPECT_FALSE(g.Visible("MapLayer"));
  EXPECT_TRUE(g.Visible("CoreGameLayer"));
  EXPECT_EQ(UserCoreProgressContainer::Instance().GetActiveLevel(), 7);
  EXPECT_EQ(test::Count(R"(map {"map_level_7_started":1})"), 1) << "the marker's own event, besides the round's";
}

TEST(MapMarkers, OtherCitiesAreShiftedAndACityWithoutTheHighestLevelOpensAtItsStart) {
  test::Screens g;
  test::SetStanding(test::Standing().Stars(std::vector<int>(35, 2)).MaxLevel(36).ActiveLevel(36).OpenedCity(2).ActiveCity(2));
  MapScreen* map = g.OpenMap(1);
  // City 1 does not hold level 36: no marker is current; the view opens at P[29].
  int current = 0;
  for (std::size_t i = 0; i < map->CatWrapper->childCount(); ++i)
    current += map->CatWrapper->GetChild(i)->Find("CatCurrentArrow")->activeSelf() ? 1 : 0;
  EXPECT_EQ(current, 0);
  EXPECT_EQ(map->currLevelConfigId, 29);
  EXPECT_EQ(map->ScrollObject->GetComponent<MapScroller>()->endPos, (Vec2{360 - MapScreen::coords[29].x, 0}));

  UserCoreProgressContainer::Instance().SetCurCityId(2);
  g.ReshowMap();
  // City 2: level 31 at P[29] moved by (85, -40); the previous city's card takes the first 720 units.
  EXPECT_EQ(Marker(map, 0)->transform().anchoredPosition, (MapScreen::coords[29] + Vec2{85, -40}));
  EXPECT_TRUE(map->PrevCity->activeSelf());
  // The previous city's card names no city to open next: this map's own city is open.
  auto* prevCard = map->PrevCity->GetChild(0)->GetComponent<CityCardController>();
  ASSERT_TRUE(prevCard);
  EXPECT_FALSE(prevCard->activeLayerNextCityStarsCount->gameObject().parent()->activeSelf());
  // Nor a play button of its own over the map's: its back button stands there.
  EXPECT_FALSE(g.Shown(prevCard->playMapButtonWide));
  EXPECT_TRUE(g.Shown(prevCard->backMapButtonWide));
  EXPECT_EQ(prevCard->backMapButtonWide->gameObject().GetComponentInChildren<engine::Text>(true)->text, "Назад");
  EXPECT_TRUE(g.Shown(prevCard->activeLayerCityName));
  // The city 2 map's next city is closed: its preview lies under the veil.
  EXPECT_TRUE(g.Shown(map->NextCityPreview->previewMask.get()));
  // City 1's map, city 2 open: the preview of city 2 shows clear.
  UserCoreProgressContainer::Instance().SetCurCityId(1);
  g.ReshowMap();
  EXPECT_TRUE(g.Shown(map->NextCityPreview));
  EXPECT_FALSE(g.Shown(map->NextCityPreview->previewMask.get()));
  UserCoreProgressContainer::Instance().SetCurCityId(2);
  g.ReshowMap();
  EXPECT_EQ(map->MapBg->transform().anchoredPosition.x, 720);
  EXPECT_EQ(map->ScrollObject->transform().rect().width, map->MapBg->transform().rect().width + 720);
  EXPECT_EQ(Style(map, Marker(map, 5)), "current");
  EXPECT_EQ(map->ScrollObject->GetComponent<MapScroller>()->endPos, (Vec2{360 - MapScreen::coords[24].x - 720, 0}));
}

// The next city's panel for a given standing, with fixture star gates of 220.
TEST(MapLock, TheCasesOfTheNextCityPanel) {
  struct Case {
    const char* name;
    int stars, maxLevel, openedCity, city;
    bool lock, unlock, travel, info, soon;
    const char* needText;  // null: not checked
  };
  const Case cases[] = {
      {"stars but levels left", 230, 25, 1, 1, true, false, false, true, false, "Пройдите все уровни,\n чтобы открыть город"},
      {"stars and all levels", 230, 31, 1, 1, true, true, false, true, false, nullptr},
      {"exactly the stars", 220, 31, 1, 1, true, true, false, true, false, nullptr},
      {"one star short", 219, 31, 1, 1, true, false, false, true, false, "Соберите звезды,\n чтобы открыть город"},
      {"few stars", 200, 31, 1, 1, true, false, false, true, false, "Соберите звезды,\n чтобы открыть город"},
      {"opened", 100, 31, 2, 1, false, false, true, false, false, nullptr},
      {"last city", 900, 150, 3, 3, false, false, false, false, true, nullptr},
  };
  for (const Case& c : cases) {
    test::Screens g;
    test::SetCities({0, 220, 440});
    test::SetStanding(test::Standing().MaxLevel(c.maxLevel).ActiveLevel(c.maxLevel - 1).FreeStars(c.stars).OpenedCity(c.openedCity).ActiveCity(c.openedCity));
    MapScreen* map = g.OpenMap(c.city);
    EXPECT_EQ(g.Shown(map->CityLock), c.lock) << c.name;
    EXPECT_EQ(g.Shown(map->CityOpen), c.unlock) << c.name;
    EXPECT_EQ(g.Shown(map->NextPlayBtn), c.travel) << c.name;
    EXPECT_EQ(g.Shown(map->NextCityInfo.get()), c.info) << c.name;
    EXPECT_EQ(g.Shown(map->CitySoon.get()), c.soon) << c.name;
    if (c.needText) {
      EXPECT_EQ(map->NextCityNeedText->text, c.needText) << c.name;
    }
    if (!c.soon) {
      EXPECT_EQ(map->NextCityPoints->text, "220") << c.name;
    }
  }
}

TEST(MapLock, TheUnlockBreaksTheLockThenTheTravelButtonLeadsToTheNextCity) {
  test::Screens g;
  test::SetCities({0, 60, 140});
  test::SetStanding(test::Standing().Stars(std::vector<int>(30, 3)).MaxLevel(31).ActiveLevel(30));
  MapScreen* map = g.OpenMap(1);
  ASSERT_TRUE(g.Shown(map->CityOpen));
  g.Tap(map->CityOpen);
  auto& progress = UserCoreProgressContainer::Instance();
  EXPECT_EQ(progress.GetActiveCityId(), 2);
  EXPECT_TRUE(progress.IsCityOpenedById(2));
  // A second press while the lock breaks changes nothing.
  g.Tap(map->CityOpen);
  g.runner->RunUntil([&] { return !g.Shown(map->CityOpen); }, 2);
  EXPECT_FALSE(g.Shown(map->NextCityInfo.get()));
  EXPECT_TRUE(g.Shown(map->CityLock)) << "the lock goes at the animation's end";
  g.runner->RunUntil([&] { return g.Shown(map->NextPlayBtn); }, 2);
  EXPECT_FALSE(g.Shown(map->CityLock));

  // The next showing of this city shows the travel button at once.
  g.ReshowMap();
  EXPECT_TRUE(g.Shown(map->NextPlayBtn));
  EXPECT_FALSE(g.Shown(map->CityLock));
  EXPECT_FALSE(g.Shown(map->CityOpen));

  g.Tap(map->NextPlayBtn);
  EXPECT_TRUE(g.SplashUp());
  g.PastSplash();
  EXPECT_EQ(progress.GetCurCityId(), 2);
  EXPECT_EQ(map->CityTitle->text, "Мурлыкино");
  // Back through the previous city's card: its back button, or a tap on the
  // card anywhere (its own play button is not shown), once however often the
  // map was shown.
  for (const char* where : {CityCardController::BACK_BUTTON_PATH, CityCardController::CITY_NAME_PATH}) {
    SCOPED_TRACE(where);
    progress.SetCurCityId(2);
    g.ReshowMap();
    g.ReshowMap();
    g.runner->Step();
    ASSERT_TRUE(map->PrevCity->activeSelf());
    GameObject* card = map->PrevCity->GetChild(0);
    ASSERT_FALSE(g.Shown(card->Find(CityCardController::PLAY_BUTTON_PATH)));
    map->ScrollObject->GetComponent<MapScroller>()->scrollObject->transform().anchoredPosition = {0, 0};
    g.runner->Step();
    EXPECT_EQ(map->PrevCity->GetComponent<engine::Button>()->onClick.ListenerCount(), 1u);
    g.Tap(*card->Find(where));
    EXPECT_TRUE(g.SplashUp());
    g.PastSplash();
    EXPECT_EQ(progress.GetCurCityId(), 1);
    EXPECT_EQ(map->CityTitle->text, "Кэттаун");
  }
}

// What is still locked answers a tap: a marker above the highest reached
// level and the next city's closed lock shake with the "not yet" sound and
// rest again; nothing else happens. A reached marker does not shake.
TEST(MapLock, ALockedMarkerAndTheClosedLockShakeWhenTapped) {
  test::Screens g;
  test::SetCities({0, 220, 440});
  test::SetStanding(test::Standing().Stars({3, 3, 3, 3, 3, 3}).MaxLevel(7).ActiveLevel(7));
  MapScreen* map = g.OpenMap(1);
  struct Case {
    const char* what;
    GameObject* target;
    GameObject* shaken;
  };
  GameObject* lock = &map->CityLock->gameObject();
  const Case cases[] = {
      {"the marker just above the highest level", Marker(map, 7), Marker(map, 7)},
      {"the city's last marker", Marker(map, 29), Marker(map, 29)},
      {"the lock", lock->Find("Body"), lock},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // In view, wherever it is on the path.
    auto& content = map->ScrollObject->transform();
    const float x = c.shaken->transform().LocalToWorld().Apply({0, 0}).x - content.anchoredPosition.x;
    content.anchoredPosition.x = std::clamp(360 - x, 720 - content.rect().width, 0.0f);
    g.runner->Advance(1);
    ASSERT_NE(test::Screens::StateOf(c.shaken), "Locked_Shake");
    g.TakeEvents();
    g.Tap(*c.target);
    EXPECT_EQ(test::Screens::StateOf(c.shaken), "Locked_Shake");
    EXPECT_EQ(g.Sounding("not_yet"), 1);
    g.runner->Advance(1);
    EXPECT_NE(test::Screens::StateOf(c.shaken), "Locked_Shake");
    EXPECT_EQ(c.shaken->transform().localRotation, 0);
    EXPECT_TRUE(g.Visible("MapLayer"));
    EXPECT_FALSE(g.SplashUp());
    EXPECT_EQ(test::Count("map_level_"), 0);
  }
  // The marker of the highest level starts its round and does not shake.
  g.Tap(*Marker(map, 6));
  EXPECT_NE(test::Screens::StateOf(Marker(map, 6)), "Locked_Shake");
  EXPECT_EQ(g.Sounding("not_yet"), 0);
  EXPECT_TRUE(g.Visible("CoreGameLayer"));
}

TEST(MapScroll, TheFirstRunGlidesFromTheRightEndToTheCurrentLevelInItsDuration) {
  test::Screens g;
  UserContainer::Instance().GetModel()->is_first_run = true;
  // Level 45 in city 2: the target, P[15], lies well inside the content (no edge clamping).
  test::SetStanding(test::Standing().Stars(std::vector<int>(44, 3)).MaxLevel(45).ActiveLevel(45).OpenedCity(2).ActiveCity(2));
  UserCoreProgressContainer::Instance().SetCurCityId(2);
  g.ShowLayer(Layer::Map);
  auto* map = g.Layer("MapLayer")->GetComponent<MapScreen>();
  auto* scroller = map->ScrollObject->GetComponent<MapScroller>();
  const Vec2 start{720 - (2300 + 720), 0}, end{360 - MapScreen::coords[15].x - 720, 0};
  EXPECT_EQ(scroller->startPos, start);
  EXPECT_EQ(scroller->endPos, end);
  ASSERT_TRUE(scroller->needAnimation);
  auto at = [&] { return map->ScrollObject->transform().anchoredPosition; };
  // The showing put the content at the right end. Frames of half the duration
  // (exact in binary) land half way, then exactly on the target: the frame in
  // which the time reaches the duration ends the glide.
  EXPECT_EQ(at(), start);
  const float half = scroller->duration / 2;
  g.runner->Step(half);
  EXPECT_FALSE(scroller->alreadyScrollerToLevel);
  EXPECT_EQ(at(), (start + end) * 0.5f);
  g.runner->Step(half);
  EXPECT_TRUE(scroller->alreadyScrollerToLevel);
  EXPECT_EQ(at(), end);
  g.runner->Step(half);
  EXPECT_EQ(at(), end);
}

TEST(MapScroll, WithoutTheFirstRunTheMapOpensAtItsTargetAndThePlayButtonAtACityEndShowsTheLock) {
  test::Screens g;
  test::SetCities({0, 220, 440});
  test::SetStanding(test::Standing().Stars(std::vector<int>(30, 2)).MaxLevel(31).ActiveLevel(30));
  MapScreen* map = g.OpenMap(1);
  auto at = [&] { return map->ScrollObject->transform().anchoredPosition; };
  // At the city's last level the view opens at its right end (P[0], clamped to the edge).
  EXPECT_EQ(at(), (Vec2{720 - 2300, 0}));
  // Scrolled away by hand, the play button (city 2 still closed) glides back to the lock.
  map->ScrollObject->transform().anchoredPosition = {0, 0};
  g.runner->Step();
  g.Tap(map->LevelPlayButton);
  EXPECT_TRUE(g.Visible("MapLayer")) << "no round starts";
  // Once the end is in view, the lock shakes: that is why no round started.
  const GameObject* lock = &map->CityLock->gameObject();
  EXPECT_NE(test::Screens::StateOf(lock), "Locked_Shake") << "not before the end is in view";
  ASSERT_TRUE(g.runner->RunUntil([&] { return test::Screens::StateOf(lock) == "Locked_Shake"; }, 2));
  EXPECT_LE(at().x, 720 - 2300 + 0.5f);
  EXPECT_EQ(g.Sounding("not_yet"), 1);
  g.runner->Advance(1.5);
  EXPECT_EQ(at(), (Vec2{720 - 2300, 0}));
  EXPECT_TRUE(g.Shown(map->CityLock));
}

// Every level of every city won: the play button has no round to start. On
// the last city's map the view glides to the end of the path and "CitySoon"
// calls for attention there, with the "not yet" sound; on an earlier city's
// map it leads to the last city's.
TEST(MapScroll, AtTheEndOfEveryCityThePlayButtonShowsThatNewCitiesAreComing) {
  test::Screens g;
  test::SetCities({0, 60, 140});
  test::SetStanding(test::Standing().Stars(std::vector<int>(90, 3)).MaxLevel(91).ActiveLevel(90).OpenedCity(3).ActiveCity(3));
  MapScreen* map = g.OpenMap(3);
  ASSERT_TRUE(g.Shown(map->CitySoon.get()));
  GameObject* soon = map->CitySoon.get();
  auto at = [&] { return map->ScrollObject->transform().anchoredPosition; };
  const Vec2 end{720 - (2300 + 720), 0};
  EXPECT_EQ(at(), end) << "the map opens at the end of its path";
  // Scrolled away by hand, then the play button.
  map->ScrollObject->transform().anchoredPosition = {-300, 0};
  g.runner->Step();
  g.TakeEvents();
  g.Tap(map->LevelPlayButton);
  EXPECT_EQ(test::Screens::StateOf(soon), "Idle") << "not before the end is in view";
  ASSERT_TRUE(g.runner->RunUntil([&] { return test::Screens::StateOf(soon) == "Attention"; }, 2));
  EXPECT_LE(at().x, end.x + 0.5f);
  EXPECT_EQ(g.Sounding("not_yet"), 1);
  g.runner->Advance(1.5);
  EXPECT_EQ(at(), end);
  EXPECT_EQ(test::Screens::StateOf(soon), "Idle");
  EXPECT_EQ(soon->transform().localScale, (Vec2{1, 1}));
  EXPECT_TRUE(g.Visible("MapLayer"));
  EXPECT_FALSE(g.Visible("CoreGameLayer"));
  EXPECT_EQ(test::Count("progress_level_loaded"), 0);
  // Pressed again at the end: it calls again, no glide needed.
  g.Tap(map->LevelPlayButton);
  g.runner->Step();
  EXPECT_EQ(test::Screens::StateOf(soon), "Attention");

  // On city 1's map: the play button leads to the last city's map.
  UserCoreProgressContainer::Instance().SetCurCityId(1);
  g.ReshowMap();
  g.Tap(map->LevelPlayButton);
  EXPECT_TRUE(g.SplashUp());
  g.PastSplash();
  EXPECT_EQ(UserCoreProgressContainer::Instance().GetCurCityId(), 3);
  EXPECT_TRUE(g.Shown(map->CitySoon.get()));
  EXPECT_FALSE(g.Visible("CoreGameLayer"));
}

// The city's last level, reached but not yet won (active and highest level
// 30): the play button starts it, though the next city is closed.
TEST(MapScroll, ThePlayButtonStartsTheCitysLastLevelWhileItIsStillToWin) {
  test::Screens g;
  test::SetCities({0, 220, 440});
  test::SetStanding(test::Standing().Stars(std::vector<int>(29, 2)).MaxLevel(30).ActiveLevel(30));
  MapScreen* map = g.OpenMap(1);
  g.Tap(map->LevelPlayButton);
  g.runner->Advance(2);
  EXPECT_TRUE(g.Visible("CoreGameLayer"));
  EXPECT_EQ(UserCoreProgressContainer::Instance().GetActiveLevel(), 30);
}

// The city's title shows while the view is short of the right end, and the
// rule holds where the map opens, not only after a drag: opened at the right
// end (the city's last level) it hides, opened at the start it shows, also
// when the view was dragged before the map was shown again.
TEST(MapScroll, TheTitleRuleHoldsWhereTheMapOpens) {
  test::Screens g;
  test::SetCities({0, 220, 440});
  struct Case {
    int maxLevel, activeLevel;
    bool titleShown;
  };
  for (const Case& c : {Case{30, 30, false}, Case{2, 2, true}, Case{30, 30, false}}) {
    SCOPED_TRACE(c.maxLevel);
    test::SetStanding(test::Standing().Stars(std::vector<int>(static_cast<std::size_t>(c.maxLevel - 1), 3))
                          .MaxLevel(c.maxLevel).ActiveLevel(c.activeLevel));
    MapScreen* map = g.OpenMap(1);
    g.runner->Step();
    EXPECT_EQ(g.Shown(map->CityTitle), c.titleShown);
    EXPECT_EQ(map->ScrollWrapper->normalizedPosition().x < 0.8f, c.titleShown);
    // Dragged away by hand before leaving: the next opening decides again.
    map->ScrollObject->transform().anchoredPosition = {0, 0};
    g.runner->Step();
    ScreenManagerEventManager::OnScreenLayerUpdate.Raise(Layer::Map, ScreenManagerParamsModel(0, false));
    g.runner->Step();
  }
}

TEST(MapButtons, OnePressOneSwitchAndOneEventHoweverOftenTheMapWasShown) {
  struct Case {
    const char* button;
    const char* layer;
    const char* event;
  };
  const Case cases[] = {
      {"ShelterBtn", "ShelterLayer", "map_haven_opened_not_full"},
      {"backToLobbyButton", "LobbyLayer", "lobby_opened"},
      {"LevelPlayButton", "CoreGameLayer", "progress_level_loaded"},
  };
  for (const Case& c : cases) {
    test::Screens g;
    test::SetStanding(test::Standing().Stars({3, 3, 3, 3, 3, 3}).MaxLevel(7).ActiveLevel(7));
    MapScreen* map = g.OpenMap(1);
    for (int i = 0; i < 4; ++i) g.ReshowMap();
    engine::Button* button = std::string(c.button) == "ShelterBtn"        ? map->ShelterBtn.get()
                             : std::string(c.button) == "backToLobbyButton" ? map->backToLobbyButton.get()
                                                                            : map->LevelPlayButton.get();
    EXPECT_EQ(button->onClick.ListenerCount(), 1u) << c.button;
    g.TakeEvents();
    g.Tap(button->gameObject());
    g.runner->Advance(2);
    EXPECT_TRUE(g.Visible(c.layer)) << c.button;
    EXPECT_FALSE(g.Visible("MapLayer")) << c.button;
    EXPECT_EQ(test::Count(c.event), 1) << c.button;
  }
}

}  // namespace
