// Every text of the result screens fits its box with the real font, at the
// longest values the game writes into them (level 150, a four-digit star
// total, a shelter of twelve): no title runs over its ribbon, no label out of
// its button.
#include <gtest/gtest.h>

#include <SDL_ttf.h>

#include <cmath>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/object/scene.h"
#include "engine/runner.h"
#include "engine/scene/scene_loader.h"
#include "engine/ui/text.h"
#include "game/app/GameTypes.h"

namespace {

const char* kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char* kBoldFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

// The widest value the game writes into a text that the scene leaves as a placeholder.
std::string Longest(const std::string& placeholder) {
  if (placeholder == "Уровень 1") return "Уровень 150";
  if (placeholder.find('/') != std::string::npos) return "12/12";
  if (placeholder == "0") return "9999";
  if (placeholder == "1") return "99";
  if (placeholder == "+1") return "+99";
  return placeholder;
}

struct Fonts {
  std::map<std::pair<int, bool>, TTF_Font*> open;
  Fonts() { TTF_Init(); }
  ~Fonts() {
    for (auto& [key, f] : open) TTF_CloseFont(f);
    TTF_Quit();
  }
  TTF_Font* Get(int size, bool bold) {
    auto& f = open[{size, bold}];
    if (!f) f = TTF_OpenFont(bold ? kBoldFont : kFont, size);
    return f;
  }
};

void ExpectTextsFit(engine::GameObject& root, const std::string& file, Fonts& fonts) {
  for (engine::Text* text : root.GetComponentsInChildren<engine::Text>(true)) {
    const std::string value = Longest(text->text);
    if (value.empty()) continue;
    TTF_Font* font = fonts.Get(text->fontSize, text->bold);
    ASSERT_NE(font, nullptr);
    const engine::Vec2 box = text->transform().size();
    float outline = 0;
    if (auto* o = text->gameObject().GetComponent<engine::Outline>()) outline = std::abs(o->effectDistance.x);
    std::istringstream lines(value);
    std::string line;
    int count = 0;
    while (std::getline(lines, line)) {
      int w = 0, h = 0;
      TTF_SizeUTF8(font, line.c_str(), &w, &h);
      EXPECT_LE(w + 2 * outline, box.x) << file << ": " << text->gameObject().Path() << " \"" << line << "\"";
      ++count;
    }
    EXPECT_LE(count * TTF_FontLineSkip(font), box.y + 1)
        << file << ": " << text->gameObject().Path() << " has " << count << " lines";
  }
}

TEST(ResultTexts, EveryTextOfTheResultScreensFitsItsBox) {
  engine::HeadlessRunner runner;
  RegisterGameTypes();
  Fonts fonts;
  for (const char* file : {"scenes/layers/victory", "templates/victory_reward", "templates/victory_resource_drop"}) {
    engine::GameObject& root = engine::SceneLoader::LoadTemplate(runner.scene(), file);
    ExpectTextsFit(root, file, fonts);
  }
}

}  // namespace
