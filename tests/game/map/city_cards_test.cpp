// The lobby's city cards on the shipped card template.
#include <gtest/gtest.h>

#include "engine/object/scene.h"
#include "game/app/LobbyController.h"
#include "game/data/Session.h"
#include "game/map/CityCardController.h"
#include "screens_fixture.h"

namespace {

struct Face {
  bool open, locked, mask;
  std::string activeName, lockedName, got, next, need;
  std::string picture;
  bool operator==(const Face&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Face& f) {
  return os << (f.open ? "open" : "") << (f.locked ? "locked" : "") << (f.mask ? "+mask" : "") << " '" << f.activeName
            << "' '" << f.lockedName << "' got " << f.got << " next " << f.next << " need " << f.need << " " << f.picture;
}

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

TEST(CityCards, TheFacesForAGivenCityAndProgress) {
  struct Case {
    int cityId;
    Face face;
  };
  const Case cases[] = {
      {0, {true, false, false, "Кэттаун", "Кэттаун", "150", "220", "0", "Cities/map_bg_1"}},
      {-2, {true, false, false, "Кэттаун", "Кэттаун", "150", "220", "0", "Cities/map_bg_1"}},
      {2, {false, true, true, "Мурлыкино", "Мурлыкино", "150", "440", "220", "Cities/map_bg_2"}},
      {3, {false, true, true, "Хвостоград", "Хвостоград", "150", "0", "440", "Cities/map_bg_3"}},
      // Not configured: the card stays as the template has it.
      {9, {true, false, false, "", "", "0", "0", "0", "Cities/map_bg_1"}},
  };
  for (const Case& c : cases) {
    test::Screens g;
    test::SetCities({0, 220, 440});
    test::SetStanding(test::Standing().FreeStars(150).MaxLevel(12));
    auto* lobby = g.Layer("LobbyLayer")->GetComponent<LobbyController>();
    engine::GameObject& copy = g.scene().Instantiate(*lobby->cityCardTemplate, &g.scene().root());
    auto* card = copy.GetComponent<CityCardController>();
    card->HandSession(Session::OverStores());  // as the lobby hands it to the cards it makes
    card->SetCityId(c.cityId).InitializeCard();
    EXPECT_EQ(FaceOf(card), c.face) << "city " << c.cityId;
  }
}

TEST(CityCards, TheLastCityOpenNeedsNothingMoreAndALockedCardOnlyCountsItsTap) {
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
  g.Tap(*cards[1]->disableCityLayer);
  g.runner->Advance(2);
  EXPECT_EQ(g.TakeEvents(), (std::vector<std::string>{R"(lobby {"lobby_locked_card_clicked":1})"}));
  EXPECT_TRUE(g.Visible("LobbyLayer"));
  EXPECT_FALSE(g.Visible("MapLayer"));
}

}  // namespace
