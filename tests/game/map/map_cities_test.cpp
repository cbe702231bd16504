// The map of each shipped city after the first, opened with the player five
// levels into it: the markers carry the city's own level numbers, styles and
// places and start their own levels; the previous city's card and the next
// city's preview show the neighbours' pictures.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/data/ConfigCitiesContainer.h"
#include "game/map/CityCardController.h"
#include "game/map/CityPreviewController.h"
#include "game/map/MapScroller.h"
#include "map_markers.h"
#include "screens_fixture.h"

namespace {

using engine::GameObject;
using engine::Vec2;
using map_markers::Marker;
using map_markers::Style;


std::shared_ptr<engine::Sprite> CityPicture(int city) {
  return engine::Resources::Load<engine::Sprite>("Cities/map_bg_" + std::to_string(city));
}

TEST(MapCities, EachLaterCityShowsItsOwnLevelsAndItsNeighboursPictures) {
  constexpr int cities = 5;
  for (int city = 2; city <= cities; ++city) {
    SCOPED_TRACE("city " + std::to_string(city));
    const int first = 30 * (city - 1) + 1;  // the city's first level
    test::Screens g;
    ASSERT_EQ(ConfigCitiesContainer::Instance().GetModels().size(), static_cast<std::size_t>(cities));
    // Every level before the city's fifth won with three stars; cats on all
    // but the city's second level; the fifth the highest.
    std::vector<int> stars(static_cast<std::size_t>(first + 3), 3);
    stars[static_cast<std::size_t>(first + 1 - 1)] = 2;
    std::vector<int> cats;
    for (int l = 1; l < first + 4; ++l)
      if (l != first + 1) cats.push_back(l);
    test::SetStanding(
        test::Standing().Stars(stars).CatsOn(cats).MaxLevel(first + 4).ActiveLevel(first + 4).OpenedCity(city).ActiveCity(city));
    MapScreen* map = g.OpenMap(city);
    ASSERT_EQ(map->CatWrapper->childCount(), 30u);
    EXPECT_EQ(map->MapBg->sprite, CityPicture(city));

    struct Case {
      int index;
      const char* style;
    };
    for (const Case& c : {Case{0, "done"}, Case{1, "not done"}, Case{2, "done"}, Case{3, "done"}, Case{4, "current"},
                          Case{5, "closed"}, Case{29, "closed"}}) {
      SCOPED_TRACE("marker " + std::to_string(c.index));
      GameObject* m = Marker(map, c.index);
      EXPECT_EQ(m->GetComponentInChildren<engine::Text>(true)->text, std::to_string(first + c.index));
      EXPECT_EQ(Style(map, m), c.style);
      EXPECT_EQ(m->transform().anchoredPosition,
                MapScreen::coords[static_cast<std::size_t>(29 - c.index)] + MapScreen::otherCityOffset);
    }
    // The view opens on the current marker, past the previous city's card.
    EXPECT_EQ(map->currLevelConfigId, 25);
    EXPECT_EQ(map->ScrollObject->GetComponent<MapScroller>()->endPos, (Vec2{360 - MapScreen::coords[25].x - 720, 0}));

    // The previous city's card: its picture, open (no veil), its title.
    ASSERT_TRUE(map->PrevCity->activeSelf());
    auto* prevCard = map->PrevCity->GetChild(0)->GetComponent<CityCardController>();
    ASSERT_TRUE(prevCard && prevCard->cityPreview);
    EXPECT_EQ(prevCard->cityPreview->previewImage->sprite, CityPicture(city - 1));
    EXPECT_FALSE(test::Screens::Shown(prevCard->cityPreview->previewMask));
    EXPECT_EQ(prevCard->activeLayerCityName->text,
              ConfigCitiesContainer::Instance().GetCityConfigById(city - 1)->title);
    // The next city's preview: its picture under the veil; none after the last city.
    ASSERT_TRUE(map->NextCityPreview);
    EXPECT_EQ(test::Screens::Shown(map->NextCityPreview), city < cities);
    if (city < cities) {
      EXPECT_EQ(map->NextCityPreview->previewImage->sprite, CityPicture(city + 1));
      EXPECT_TRUE(test::Screens::Shown(map->NextCityPreview->previewMask));
      EXPECT_EQ(map->NextCityTitle->text, ConfigCitiesContainer::Instance().GetCityConfigById(city + 1)->title);
    }

    // A closed marker does nothing; the current one starts its own level.
    g.Tap(*Marker(map, 5));
    EXPECT_TRUE(g.Visible("MapLayer"));
    EXPECT_EQ(test::Count("map_level_"), 0);
    g.Tap(*Marker(map, 4));
    EXPECT_FALSE(g.Visible("MapLayer"));
    EXPECT_EQ(UserCoreProgressContainer::Instance().GetActiveLevel(), first + 4);
    EXPECT_EQ(test::Count("map {\"map_level_" + std::to_string(first + 4) + "_started\":1}"), 1);
  }
}

}  // namespace
