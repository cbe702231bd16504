// The whole game in English, as a new player plays it: the bot goes from the
// privacy policy through the comics, the tutorials, results, the lobby, the
// map and the shelter's screens; on every screen it reaches, no text shown is
// Cyrillic. Each screen is drawn with the window's renderer (software,
// offscreen); with KP_SCREENSHOT_DIR set, each is written there as a PNG.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "../e2e/launch.h"
#include "engine/i18n/strings.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/core/CoreGameController.h"
#include "game/i18n/GameLanguage.h"
#include "support/screen_camera.h"

namespace {

bool HasCyrillic(const std::string& s) {
  for (std::size_t i = 0; i + 1 < s.size(); ++i) {
    const auto b = static_cast<unsigned char>(s[i]), c = static_cast<unsigned char>(s[i + 1]);
    if (b >= 0xD0 && b <= 0xD3 && (c & 0xC0) == 0x80) return true;
  }
  return false;
}

engine::GameObject* ActiveNamed(engine::GameObject& o, const std::string& name) {
  if (!o.activeInHierarchy()) return nullptr;
  if (o.name() == name) return &o;
  for (std::size_t i = 0; i < o.childCount(); ++i)
    if (auto* f = ActiveNamed(*o.GetChild(i), name)) return f;
  return nullptr;
}

void RussianTexts(const engine::GameObject& o, const std::string& path, std::vector<std::string>& out) {
  if (!o.activeInHierarchy()) return;
  o.ForEachComponent<engine::Text>([&](engine::Text* t, engine::Component&) {
    if (t->enabled() && HasCyrillic(t->text)) out.push_back(path + ": \"" + t->text + "\"");
  });
  for (std::size_t i = 0; i < o.childCount(); ++i)
    RussianTexts(*o.GetChild(i), path + "/" + o.GetChild(i)->name(), out);
}

struct Camera {
  test::ScreenCamera camera;
  std::vector<std::string> taken;

  void Shoot(engine::Scene& scene, const std::string& name) {
    taken.push_back(name);
    std::vector<std::string> russian;
    RussianTexts(scene.root(), "", russian);
    for (const std::string& r : russian) ADD_FAILURE() << name << ": a Russian text on an English screen: " << r;
    camera.Shoot(scene, name);
  }
};

// A screen is shot when it comes up, `settle` seconds later (its showing
// animated); meanwhile a clear cover over everything takes the pointer, so
// the bot, which only taps what it can reach, waits.
struct Watch {
  std::string name;
  std::function<bool()> up;
  double settle = 0.8;
  bool done = false;
};

engine::GameObject& Cover(engine::Scene& scene) {
  engine::GameObject& o = scene.CreateObject("ScreenshotCover");
  o.SetActive(false);
  auto& rt = o.transform();
  rt.anchorMin = {0, 0};
  rt.anchorMax = {1, 1};
  rt.sizeDelta = {0, 0};
  auto* canvas = o.AddComponent<engine::Canvas>();
  canvas->overrideSorting = true;
  canvas->sortingOrder = 30000;
  auto* image = o.AddComponent<engine::Image>();
  image->color = engine::Color{0, 0, 0, 0};
  image->raycastTarget = true;
  return o;
}


// The screen's language switch, pressed twice: to Russian and back to English.
void SwitchToRussianAndBack(test::Launch& game) {
  engine::GameObject* language = ActiveNamed(game.r.scene().root(), "Language");
  ASSERT_NE(language, nullptr);
  game.Tap(language);
  EXPECT_EQ(engine::Strings::Instance().language(), "ru");
  game.Tap(language);
  EXPECT_EQ(engine::Strings::Instance().language(), "en");
}
TEST(EnglishGame, EveryScreenANewPlayerReachesIsInEnglish) {
  const test::DataFolder folder("english");
  Camera camera;
  GameLanguage::SetRequested("en");
  {
    test::Launch game(folder);
    GameLanguage::ApplyRequested(game.r.scene());
    engine::GameObject& root = game.r.scene().root();
    auto named = [&](const char* n) { return [&root, n] { return ActiveNamed(root, n) != nullptr; }; };
    auto layer = [&](const char* n) { return [&game, n] { return game.Up(n); }; };
    std::vector<Watch> watches = {
        {"policy", layer("PolicyLayer")},
        {"comics", named("ComicsView"), 0.6},
        {"tutorial_level1", named("CoreTutorial"), 1.2},
        {"tutorial_level4_card", named("Card"), 0.6},
        {"tutorial_level4_clock", named("UseBoosterText"), 0.8},
        {"result", named("VictoryLayer"), 3.5},
        {"map", layer("MapLayer"), 1.0},
        {"shelter_cats_list", named("CatsList"), 1.0},
        {"shelter_cats_list_tutorial", named("CatsListTutorial"), 1.0},
        {"shelter_prepare_cat", named("PrepareCat"), 1.0},
        {"shelter_not_enough", named("NotEnoughPopup"), 0.6},
        {"shelter_level_up", named("LevelUpPopup"), 0.8},
        {"shelter_giveaway", named("GiveAway"), 1.2},
        {"shelter_family", named("Family"), 1.0},
    };
    engine::GameObject& cover = Cover(game.r.scene());
    game.StartBot(12);
    double t = 0;
    const double step = 1.0 / 60;
    while (!game.r.runtime().quitRequested() && t < 900) {
      game.r.Advance(step);
      t += step;
      for (Watch& w : watches) {
        if (w.done || !w.up()) continue;
        cover.SetActive(true);
        game.r.Advance(w.settle);
        t += w.settle;
        camera.Shoot(game.r.scene(), w.name);
        cover.SetActive(false);
        w.done = true;
      }
    }
    ASSERT_EQ(game.r.runtime().quitRequested().value_or(-1), 0) << "the bot played its levels in English";
    for (const char* must : {"policy", "comics", "tutorial_level1", "tutorial_level4_card", "tutorial_level4_clock",
                             "result", "map", "shelter_cats_list", "shelter_prepare_cat", "shelter_giveaway",
                             "shelter_family"})
      EXPECT_NE(std::find(camera.taken.begin(), camera.taken.end(), must), camera.taken.end()) << must << " never came up";
    game.r.runtime().NotifyQuit();
  }
  {
    // A returning player past level four opens the lobby.
    test::Launch game(folder);
    GameLanguage::ApplyRequested(game.r.scene());
    game.Start();
    ASSERT_TRUE(game.r.RunUntil([&] { return ActiveNamed(game.r.scene().root(), "LobbyLayer") != nullptr; }, 20));
    game.r.Advance(1.5);
    camera.Shoot(game.r.scene(), "lobby");
    SwitchToRussianAndBack(game);
    if (HasFatalFailure()) return;
    game.r.runtime().NotifyQuit();
  }
  {
    // The pause popup over a round of a returning player.
    test::Launch game(folder);
    GameLanguage::ApplyRequested(game.r.scene());
    game.r.scene().CreateObject("StartLevel").AddComponent<StartLevelOption>()->level = 8;
    game.Start();
    ASSERT_TRUE(game.WaitFor("CoreGameLayer", 4));
    auto* round = game.Layer("CoreGameLayer")->GetComponent<CoreGameController>();
    ASSERT_NE(round, nullptr);
    game.Tap(round->timerPauseButton->gameObject());
    game.r.Advance(0.6);
    camera.Shoot(game.r.scene(), "pause_popup");
    // The switch there: to Russian and back, every text redrawn at once.
    SwitchToRussianAndBack(game);
    if (HasFatalFailure()) return;
    camera.Shoot(game.r.scene(), "pause_popup_after_switching");
  }
  std::printf("screens drawn: %zu\n", camera.taken.size());
}

}  // namespace
