/*
 * Sets up a playable board without the shipped scene and moves its cats the way a player would.
 * MakeLevel() turns coordinates and index pairs into a level, the Board constructor prepares
 * templates and areas, and Load() starts a level on them. Cat() and DragCat() work only after
 * Load(), because the cats come into being when the logic initialises a level. DragCat() takes
 * level positions and converts them with Screen() before the pointer uses them.
 */
#pragma once
// A small board built in code: cat dot and rope templates like the shipped
// ones, the two board areas, and a board logic object over them.
#include <memory>

#include "engine/object/scene.h"
#include "engine/physics/collider.h"
#include "engine/runner.h"
#include "engine/ui/image.h"
#include "game/app/GameTypes.h"
#include "game/core/CoreGameLogicHandler.h"
#include "game/core/DragNDropHandler.h"
#include "game/core/RopeHandler.h"

namespace test {

// Ropes name cats by their index in the first list, from 0, so {0, 1} ties the first two together.
// Indices are not checked here.
inline std::shared_ptr<LevelModel> MakeLevel(std::vector<std::pair<int, int>> cats, std::vector<std::pair<int, int>> ropes) {
  auto level = std::make_shared<LevelModel>();
  level->id = 9;
  level->time_capacity = 60;
  level->time_limit_config = {40, 20, 0};
  for (auto [x, y] : cats) {
    auto s = std::make_shared<BaseCatSphereModel>();
    s->position = {x, y};
    level->base_cats_spheres_models.push_back(s);
  }
  for (auto [a, b] : ropes) {
    auto r = std::make_shared<BaseRopeModel>();
    r->from_to = {a, b};
    level->base_ropes_models.push_back(r);
  }
  return level;
}

struct Board {
  engine::HeadlessRunner runner;
  engine::GameObject* catTemplate = nullptr;
  engine::GameObject* ropeTemplate = nullptr;
  engine::GameObject* ropes = nullptr;
  engine::GameObject* cats = nullptr;
  std::unique_ptr<CoreGameLogicHandler> logic;

  static constexpr float kCatRadius = 40;
  static constexpr float kRopeThickness = 16;
  // The diameter is 2 × 40 = 80; a kCatRadius of 55 or more would break this relation.
  static constexpr float kShorten = 110;  // above a cat's collision diameter

  explicit Board(CoreGameLogicHandler::Config extra = {}) {
    RegisterGameTypes();
    engine::Scene& s = runner.scene();
    auto area = [&](const char* name) {
      engine::GameObject& a = s.CreateObject(name);
      auto& t = a.transform();
      // Anchors at opposite corners with no extra size stretch the area over its whole parent, and
      // the pivot puts its origin at the lower left.
      t.anchorMin = {0, 0};
      t.anchorMax = {1, 1};
      t.pivot = {0, 0};
      t.sizeDelta = {0, 0};
      return &a;
    };
    ropes = area("Ropes");
    cats = area("Cats");

    catTemplate = &s.CreateObject("CatDot", &s.templates());
    catTemplate->SetTag("catdot");
    catTemplate->transform().sizeDelta = {100, 100};
    auto* drag = catTemplate->AddComponent<DragNDropFunctional::DragNDropHandler>();
    drag->needToResetWithoutCollision = false;
    drag->needToResetWithAlways = false;
    drag->circleColliderRadius = kCatRadius;
    drag->availablePlacing = {20, 150, 20, 150};
    catTemplate->AddChild("Background").AddComponent<engine::Image>();
    catTemplate->AddChild("SpineCat");
    catTemplate->AddChild("SpineCatFree");

    ropeTemplate = &s.CreateObject("Rope", &s.templates());
    ropeTemplate->SetTag("rope");
    ropeTemplate->transform().sizeDelta = {100, kRopeThickness};
    auto* img = ropeTemplate->AddComponent<engine::Image>();
    // Neither the picture nor the box of a rope takes the pointer, so a press where a rope crosses
    // a cat still reaches the cat.
    img->raycastTarget = false;
    auto* box = ropeTemplate->AddComponent<engine::BoxCollider2D>();
    box->size = {100, kRopeThickness};
    box->raycastTarget = false;
    auto* rh = ropeTemplate->AddComponent<RopeHandler>();
    rh->background = img;

    CoreGameLogicHandler::Config c = extra;
    // Set after the copy, so these four objects replace whatever the caller's configuration held
    // in their place.
    c.catDotBaseObject = catTemplate;
    c.ropeBaseObject = ropeTemplate;
    c.ropesArea = ropes;
    c.catsDotsArea = cats;
    // Zero counts as not given. The default is scaled from a width of 720 to the real screen: at
    // 1080 it is 110 × 1.5 = 165.
    if (c.ropeColliderCoefficient == 0) c.ropeColliderCoefficient = kShorten * engine::Screen::width() / 720;
    logic = std::make_unique<CoreGameLogicHandler>(c);
  }

  void Load(const LevelModel& level) {
    logic->InitializeGame(level);
    runner.Step();  // contacts settle at the first fixed steps
    runner.Step();
  }

  // at() throws for an index beyond the loaded cats.
  engine::GameObject* Cat(std::size_t i) const { return logic->catDots().at(i).get(); }
  // Screen position of a level position (x right, y down from the top).
  engine::Vec2 Screen(float x, float y) const {
    // At a width of 1080 the factor is 1.5, so level position (100, 200) becomes (150, 1620): y is
    // flipped by 1280 - 200 = 1080 before scaling.
    float s = engine::Screen::width() / 720;
    return {x * s, (1280 - y) * s};
  }
  // Drags cat i to a level position through the pointer path.
  void DragCat(std::size_t i, float x, float y, int steps = 12) {
    // Starts from where the cat is now, so drags can follow one another without the test tracking
    // positions.
    runner.Drag(Cat(i)->transform().position(), Screen(x, y), steps);
    runner.Step();
  }
};

}  // namespace test
