// The lobby's city cards on the shipped card template.
#include <gtest/gtest.h>

#include "engine/anim/animator.h"
#include "engine/object/scene.h"
#include "game/app/LobbyController.h"
#include "game/data/Session.h"
#include "game/map/CityCardController.h"
#include "screens_fixture.h"

namespace {

// Everything a card shows, gathered into plain values so that one comparison covers the whole
// card.
struct Face {
  bool open, locked, mask;
  std::string activeName, lockedName, got, next, need;
  std::string picture;
  bool operator==(const Face&) const = default;
};
// Lets a failed comparison print both cards in readable form instead of raw bytes.
std::ostream& operator<<(std::ostream& os, const Face& f) {
  return os << (f.open ? "open" : "") << (f.locked ? "locked" : "") << (f.mask ? "+mask" : "") << " '" << f.activeName
            << "' '" << f.lockedName << "' got " << f.got << " next " << f.next << " need " << f.need << " " << f.picture;
}

// Reads the texts of both layers, including the one that is switched off, so stale text on the
// hidden side is noticed too. A preview without a sprite gives an empty path.
Face FaceOf(CityCardController* card) {
  auto* preview = card->cityPreview.get();
  return {card->activeCityLayer->activeSelf(),
          card->disableCityLayer->activeSelf(),
          preview->previewMask->activeSelf(),
          card->activeLayerCityName->text,
          card->disableLayerCityName->text,
          card->activeLayerGotStarsCount->text,
          card->activeLayerNextCityStarsCount->text,
          card->disableLayerNeedStarsCount->text,
          preview->previewImage->sprite ? preview->previewImage->sprite->path() : ""};
}

// The veil of clouds over the picture marks a locked city only: an opened
// city shows its picture clear.
TEST(CityCards, TheFacesForAGivenCityAndProgress) {
  struct Case {
    int cityId, openedCity;
    Face face;
  };
  const Case cases[] = {
      {0, 1, {true, false, false, "Кэттаун", "Кэттаун", "150", "220", "0", "Cities/map_bg_1"}},
      {-2, 1, {true, false, false, "Кэттаун", "Кэттаун", "150", "220", "0", "Cities/map_bg_1"}},
      {2, 1, {false, true, true, "Мурлыкино", "Мурлыкино", "150", "440", "220", "Cities/map_bg_2"}},
      {3, 1, {false, true, true, "Хвостоград", "Хвостоград", "150", "0", "440", "Cities/map_bg_3"}},
      {2, 2, {true, false, false, "Мурлыкино", "Мурлыкино", "150", "440", "220", "Cities/map_bg_2"}},
      {3, 2, {false, true, true, "Хвостоград", "Хвостоград", "150", "0", "440", "Cities/map_bg_3"}},
      {3, 3, {true, false, false, "Хвостоград", "Хвостоград", "150", "0", "440", "Cities/map_bg_3"}},
      // Not configured: the card stays as the template has it.
      {9, 1, {true, false, false, "", "", "0", "0", "0", "Cities/map_bg_1"}},
  };
  for (const Case& c : cases) {
    test::Screens g;
    test::SetCities({0, 220, 440});
    test::SetStanding(test::Standing().FreeStars(150).MaxLevel(12).OpenedCity(c.openedCity));
    auto* lobby = g.Layer("LobbyLayer")->GetComponent<LobbyController>();
    engine::GameObject& copy = g.scene().Instantiate(*lobby->cityCardTemplate, &g.scene().root());
    auto* card = copy.GetComponent<CityCardController>();
    card->HandSession(Session::OverStores());  // as the lobby hands it to the cards it makes
    card->SetCityId(c.cityId).InitializeCard();
    EXPECT_EQ(FaceOf(card), c.face) << "city " << c.cityId << ", opened up to " << c.openedCity;
  }
}

// A tap on a locked card changes no screen: it is counted, and the card's
// lock shakes with the "not yet" sound, then rests again.
TEST(CityCards, TheLastCityOpenNeedsNothingMoreAndALockedCardOnlyCountsItsTapAndShakes) {
  test::Screens g;
  test::SetCities({0, 220, 440});
  test::SetStanding(test::Standing().FreeStars(500).MaxLevel(70).OpenedCity(3).ActiveCity(3));
  g.Open(Layer::Lobby);
  auto cards = g.Layer("LobbyLayer")->GetComponentsInChildren<CityCardController>(false);
  ASSERT_EQ(cards.size(), 3u);
  // The last city has no city to open next: its card shows no such row.
  EXPECT_FALSE(cards[2]->activeLayerNextCityStarsCount->gameObject().parent()->activeSelf());
  EXPECT_TRUE(cards[1]->activeLayerNextCityStarsCount->gameObject().parent()->activeSelf());
  EXPECT_TRUE(FaceOf(cards[2]).open);

  test::SetStanding(test::Standing().FreeStars(150).MaxLevel(12).ActiveCity(2));
  g.Reshow(Layer::Lobby);  // shown again: the list is rebuilt
  cards = g.Layer("LobbyLayer")->GetComponentsInChildren<CityCardController>(false);
  ASSERT_EQ(cards.size(), 3u);
  ASSERT_TRUE(cards[1]->disableCityLayer->activeSelf());
  g.TakeEvents();
  engine::GameObject* lock = cards[1]->disableCityLayer->Find("Lock");
  ASSERT_EQ(cards[1]->disableLayerLock.get(), lock->GetComponent<engine::Animator>());
  EXPECT_EQ(test::Screens::StateOf(lock), "Default_State");
  g.Tap(*cards[1]->disableCityLayer);
  EXPECT_EQ(test::Screens::StateOf(lock), "Locked_Shake");
  EXPECT_EQ(g.Sounding("not_yet"), 1);
  g.runner->Advance(2);
  EXPECT_EQ(g.TakeEvents(), (std::vector<std::string>{R"(lobby {"lobby_locked_card_clicked":1})"}));
  EXPECT_EQ(test::Screens::StateOf(lock), "Default_State");
  EXPECT_EQ(lock->Find("Body")->transform().localRotation, 0);
  EXPECT_TRUE(g.Visible("LobbyLayer"));
  EXPECT_FALSE(g.Visible("MapLayer"));
}

}  // namespace
