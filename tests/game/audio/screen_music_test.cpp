// The music each screen plays, on the shipped scene: a round its city's theme, the
// lobby and the map the lobby's, the shelter its own, each cat kind in its own coat.
#include <gtest/gtest.h>

#include "engine/ui/image.h"
#include "game/audio/AudioManager.h"
#include "game/data/CatsConfig.h"
#include "game/data/UserCoreProgressContainer.h"
#include "../shelter/shelter_fixture.h"

namespace {

std::string Playing() {
  engine::AudioSource* music = AudioManager::Instance().GetActiveSource();
  if (!music || !music->clip || !music->isPlaying()) return "<nothing>";
  return music->clip->name();
}

TEST(ScreenMusic, ARoundPlaysTheThemeOfItsLevelsCity) {
  struct Case {
    int level;
    const char* theme;
  };
  // Each city's first and last level: the theme changes exactly at the city's border.
  const Case cases[] = {{7, "core_theme_city_1"},  {30, "core_theme_city_1"},  {31, "core_theme_city_2"},
                        {60, "core_theme_city_2"}, {61, "core_theme_city_3"},  {90, "core_theme_city_3"},
                        {91, "core_theme_city_4"}, {121, "core_theme_city_5"}, {150, "core_theme_city_5"}};
  for (const Case& c : cases) {
    SCOPED_TRACE("level " + std::to_string(c.level));
    test::Game g;
    CoreGameController* round = g.OpenRound(c.level);
    g.runner->Step();
    EXPECT_EQ(Playing(), "<nothing>") << "the music waits for the countdown";
    g.runner->Tap({10, 700});  // ends the countdown
    ASSERT_TRUE(round->timerStarted);
    EXPECT_EQ(UserCoreProgressContainer::Instance().GetCityIdByLevelId(c.level), (c.level - 1) / 30 + 1);
    EXPECT_EQ(Playing(), c.theme);
  }
}

TEST(ScreenMusic, TheLobbyTheMapAndTheShelterPlayTheirOwn) {
  test::ShelterGame g(40);
  auto show = [&](Layer from, Layer to) {
    ScreenManagerEventManager::OnScreenLayerUpdate.Raise(from, ScreenManagerParamsModel(0, false));
    ScreenManagerEventManager::OnScreenLayerUpdate.Raise(to, ScreenManagerParamsModel(0, true));
    g.runner->Step();
    g.runner->Step();
  };
  show(Layer::Loading, Layer::Lobby);
  EXPECT_EQ(Playing(), CatsConfig::Sound::LOBBY_THEME);
  show(Layer::Lobby, Layer::Shelter);
  EXPECT_EQ(Playing(), CatsConfig::Sound::SHELTER_THEME);
  show(Layer::Shelter, Layer::Map);
  EXPECT_EQ(Playing(), CatsConfig::Sound::LOBBY_THEME);
}

// Every theme the screens name is a clip the audio manager holds, the five cities' included.
TEST(ScreenMusic, EveryThemeIsAClipOfTheManager) {
  test::Game g;
  const auto& clips = AudioManager::Instance().clipsByName();
  for (int city = 1; city <= 6; ++city) EXPECT_TRUE(clips.count(CatsConfig::Sound::CoreThemeOfCity(city))) << city;
  EXPECT_EQ(CatsConfig::Sound::CoreThemeOfCity(6), CatsConfig::Sound::CORE_THEME_CITY_1) << "past the fifth city, round again";
  for (const std::string* name : {&CatsConfig::Sound::LOBBY_THEME, &CatsConfig::Sound::SHELTER_THEME, &CatsConfig::Sound::COMICS_THEME})
    EXPECT_TRUE(clips.count(*name)) << *name;
}

TEST(ShelterCoats, EachCatKindShowsItsOwnCoat) {
  test::ShelterGame g;
  g.ClearCats();
  for (int kind = 1; kind <= 5; ++kind) g.AddCat(kind);
  g.Open();
  auto slots = g.Slots();
  std::set<std::string> portraits;
  ASSERT_GE(slots.size(), 5u);
  for (engine::GameObject* slot : slots)
    for (auto* image : slot->GetComponentsInChildren<engine::Image>(true))
      if (image->sprite && image->sprite->path().find("ShelterCatsList") != std::string::npos)
        portraits.insert(image->sprite->path());
  std::set<std::string> expected;
  for (int kind = 1; kind <= 5; ++kind) expected.insert("Sprites/Shelter/ShelterCatsList_cat-" + std::to_string(kind));
  EXPECT_EQ(portraits, expected);
}

}  // namespace
