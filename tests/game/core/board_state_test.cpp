// The board's plain core: its rules for ropes and scales, its geometry and
// drag bounds on small boards, the scissors' aim, and its agreement with the
// board on screen (the scene's collision shapes, the ropes' pictures, the
// solved round) after every drop of random drags on every shipped level.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <optional>

#include "engine/core/splitmix.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/res/resources.h"
#include "engine/runner.h"
#include "game/app/GameTypes.h"
#include "game/bot/LevelSolutions.h"
#include "game/core/BoardState.h"
#include "game/core/CoreGameController.h"
#include "game/core/DragNDropTriggers.h"
#include "game/core/RopeHandler.h"
#include "game/data/JsonMapper.h"

using engine::Vec2;

namespace {

BoardState Board(std::vector<Vec2> cats, std::vector<BoardRope> ropes, float scale = 1) {
  BoardState s;
  s.cats = std::move(cats);
  s.ropes = std::move(ropes);
  s.cut.assign(s.ropes.size(), false);
  s.scale = scale;
  return s;
}

TEST(BoardCore, RopesAreChosenAsTheRoundBuildsThem) {
  BoardRules two;
  two.maxRopesOnCatDot = 2;
  BoardRules three;
  three.needRopesCount = 3;
  const struct {
    const char* what;
    BoardRules rules;
    std::vector<std::pair<int, int>> pairs;
    std::vector<BoardRope> built;
  } cases[] = {
      {"a cat full at two ropes skips the third", two, {{0, 1}, {0, 2}, {0, 3}, {1, 2}}, {{0, 1}, {0, 2}, {1, 2}}},
      {"building stops at the board's count", three, {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 0}}, {{0, 1}, {1, 2}, {2, 3}}},
      {"a pair twice is two ropes", BoardRules{}, {{0, 1}, {1, 0}}, {{0, 1}, {1, 0}}},
      {"a pair naming no cat is left out", BoardRules{}, {{0, 5}, {-1, 0}, {0, 1}}, {{0, 1}}},
  };
  for (const auto& c : cases) EXPECT_EQ(ChooseRopes(c.pairs, 5, c.rules), c.built) << c.what;
}

TEST(BoardCore, TheScaleIsTheFirstEntryWhoseCountHoldsTheCats) {
  const BoardRules rules;  // 6 → 1, 9 → 0.92, 12 → 0.86, 15 → 0.8
  const std::pair<int, float> cases[] = {{2, 1.0f}, {6, 1.0f}, {7, 0.92f}, {9, 0.92f}, {10, 0.86f}, {15, 0.8f}, {40, 0.8f}};
  for (auto [cats, scale] : cases) EXPECT_FLOAT_EQ(rules.ScaleFor(cats), scale) << cats << " cats";
  BoardRules none;
  none.catDotsCountScaleConfig.clear();
  EXPECT_FLOAT_EQ(none.ScaleFor(9, 0.64f), 0.64f) << "without a table the last scale stays";
}

// Crossings and contacts on small boards: a bow tie, a rope over a third cat,
// ropes clear of their own cats, a cut rope, and a rope too short for a box.
TEST(BoardCore, RopesAreInCollisionWhenTheirBoxesTouchARopeOrACat) {
  const std::vector<Vec2> square{{200, 400}, {500, 400}, {500, 800}, {200, 800}};
  const struct {
    const char* what;
    BoardState board;
    std::vector<bool> inCollision;
    int crossings, onCats;
  } cases[] = {
      {"a ring", Board(square, {{0, 1}, {1, 2}, {2, 3}, {3, 0}}), {false, false, false, false}, 0, 0},
      {"a bow tie", Board(square, {{0, 2}, {1, 3}}), {true, true}, 1, 0},
      {"over a third cat", Board({{200, 600}, {600, 600}, {400, 620}}, {{0, 1}}), {true}, 0, 1},
      {"beside a third cat", Board({{200, 600}, {600, 600}, {400, 660}}, {{0, 1}}), {false}, 0, 0},
      {"too short for a box", Board({{200, 600}, {300, 600}, {250, 610}}, {{0, 1}}), {false}, 0, 0},
  };
  for (const auto& c : cases) {
    const BoardCollisions found = FindCollisions(c.board);
    EXPECT_EQ(found.inCollision, c.inCollision) << c.what;
    EXPECT_EQ(found.crossings, c.crossings) << c.what;
    EXPECT_EQ(found.ropesOnCats, c.onCats) << c.what;
    EXPECT_EQ(IsSolved(c.board), found.ropesInCollision == 0) << c.what;
  }
  // Cutting one rope of the bow tie frees the other.
  BoardState tie = Board(square, {{0, 2}, {1, 3}});
  tie.cut[0] = true;
  EXPECT_TRUE(IsSolved(tie));
  EXPECT_FALSE(RopeInCollision(tie, 1));
  // A cat marked clear touches no rope.
  BoardState over = Board({{200, 600}, {600, 600}, {400, 620}}, {{0, 1}});
  over.clear = {false, false, true};
  EXPECT_FALSE(RopeInCollision(over, 0));
  EXPECT_TRUE(IsSolved(over));
}

// The scissors' aim, step by step on two ropes 50 units apart (0 at y 400, 2
// at y 450) and a third far above: the target is the rope they came onto
// last, lost as soon as they leave anything they touched, even while still
// on another rope.
TEST(BoardCore, TheScissorsAimAtTheRopeTheyCameOntoLast) {
  const BoardState board = Board({{200, 400}, {600, 400}, {200, 800}, {600, 800}, {200, 450}, {600, 450}},
                                 {{0, 1}, {2, 3}, {4, 5}});
  ASSERT_TRUE(IsSolved(board));
  auto square = [](Vec2 c) {  // the scissors' 64-unit box
    engine::WorldShape2D s;
    s.kind = engine::WorldShape2D::Kind::Box;
    s.corners = {c + Vec2{-32, -32}, c + Vec2{32, -32}, c + Vec2{32, 32}, c + Vec2{-32, 32}};
    return s;
  };
  BoardState cut = board;
  cut.cut[0] = true;
  const struct {
    const char* what;
    const BoardState& board;
    std::vector<Vec2> steps;
    int target;
  } cases[] = {
      {"onto a rope", board, {{400, 500}, {400, 380}}, 0},
      {"onto two at once: the last built", board, {{400, 425}}, 2},
      {"onto one, then the other too", board, {{400, 380}, {400, 425}}, 2},
      {"off the later one, still on the first", board, {{400, 425}, {400, 380}}, -1},
      {"off its own cat, still on the rope", board, {{260, 375}, {300, 375}}, -1},
      {"onto a rope, off it, onto it again", board, {{400, 380}, {400, 300}, {400, 380}}, 0},
      {"over nothing", board, {{400, 600}}, -1},
      {"a cut rope is not there", cut, {{400, 380}}, -1},
  };
  for (const auto& c : cases) {
    CutAim aim;
    for (const Vec2 at : c.steps) aim = AimScissors(c.board, aim, square(at));
    EXPECT_EQ(aim.target, c.target) << c.what;
  }
  // Each rope's picture: the scissors' touch before its crossing.
  BoardCollisions found;
  found.inCollision = {true, false, true};
  CutAim aim;
  aim.ropes = {false, false, true};
  EXPECT_EQ(RopeLooks(found, aim), (std::vector<RopeLook>{RopeLook::Crossing, RopeLook::Plain, RopeLook::Cut}));
}

// The touch is exact at the board scale: a cat whose circle (46 × 0.8 = 36.8)
// reaches the rope's box (half height 14 × 0.8 / 2 = 5.6) by less than a unit
// counts, one a unit clear does not.
TEST(BoardCore, ACatTouchesARopeByItsScaledCircle) {
  const float reach = 36.8f + 5.6f;
  EXPECT_TRUE(RopeInCollision(Board({{200, 600}, {600, 600}, {400, 600 + reach - 0.5f}}, {{0, 1}}, 0.8f), 0));
  EXPECT_FALSE(RopeInCollision(Board({{200, 600}, {600, 600}, {400, 600 + reach + 0.5f}}, {{0, 1}}, 0.8f), 0));
  // Growing every shape by a unit brings the clear one into reach.
  EXPECT_TRUE(RopeInCollision(Board({{200, 600}, {600, 600}, {400, 600 + reach + 0.5f}}, {{0, 1}}, 0.8f), 0, 1));
}

// The drag's bounds, board space: x in (96, 624), y in (312, 998) for the
// shipped margins. A target exactly on a bound keeps the cat on that axis.
TEST(BoardCore, AMoveStopsOnTheDragBoundsPerAxis) {
  const BoardRules rules;
  EXPECT_EQ(DragBounds(rules), (std::array<float, 4>{96, 312, 624, 998}));
  const struct {
    Vec2 to, at;
  } cases[] = {
      {{300, 500}, {300, 500}}, {{96, 500}, {400, 500}}, {{96.5f, 500}, {96.5f, 500}}, {{624, 998}, {400, 600}},
      {{623.5f, 997.5f}, {623.5f, 997.5f}}, {{500, 312}, {500, 600}}, {{20, 700}, {400, 700}},
  };
  for (const auto& c : cases) {
    BoardState s = Board({{400, 600}}, {});
    MoveCat(s, 0, c.to);
    EXPECT_EQ(s.cats[0], c.at) << c.to.x << ", " << c.to.y;
  }
  EXPECT_EQ(BoardPositionOfLevel({100, 200}, rules), (Vec2{100, 1080}));
  EXPECT_EQ(ScreenOfBoard({100, 1080}, 1080, rules), (Vec2{150, 1620}));
  EXPECT_EQ(BoardOfScreen({150, 1620}, 1080, rules), (Vec2{100, 1080}));
}

// The spacing rule on the core: a step into a neighbour's circle slides onto
// it, a slide that would leave the bounds keeps the cat where it is, a step
// into a tight knot of cats finds a free place or stays; a free target is
// taken as it is. Wherever it ends, the cat keeps the spacing.
TEST(BoardCore, AStepIntoANeighbourSlidesAlongItOrStays) {
  const BoardRules rules;
  const float d = CatSpacing(rules);
  ASSERT_FLOAT_EQ(d, 124);
  const struct {
    const char* what;
    std::vector<Vec2> cats;  // cat 0 moves
    Vec2 to;
    Vec2 at;  // where it ends; NaN x: on cat 1's circle on the ray through `to`; NaN y: anywhere free
  } cases[] = {
      {"free", {{200, 500}, {400, 500}}, {250, 700}, {250, 700}},
      {"exactly the spacing", {{200, 500}, {400, 500}}, {400 - 124, 500}, {400 - 124, 500}},
      {"into the neighbour", {{200, 500}, {400, 500}}, {380, 540}, {NAN, 0}},
      {"onto its centre: back on the cat's side", {{200, 500}, {400, 500}}, {400, 500}, {400 - 124, 500}},
      {"a knot of three", {{200, 800}, {400, 440}, {400, 560}, {296, 500}}, {365, 500}, {0, NAN}},
      {"a slide past the bounds", {{560, 480}, {560, 330}}, {560, 320}, {560, 480}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    BoardState s = Board(c.cats, {});
    const Vec2 at = SpacedPosition(s, 0, c.to);
    if (std::isnan(c.at.x)) {
      const Vec2 ray = (c.to - c.cats[1]) / Vec2::Distance(c.to, c.cats[1]);
      EXPECT_NEAR(at.x, c.cats[1].x + ray.x * d, 0.01f);
      EXPECT_NEAR(at.y, c.cats[1].y + ray.y * d, 0.01f);
    } else if (!std::isnan(c.at.y)) {
      EXPECT_NEAR(at.x, c.at.x, 0.01f);
      EXPECT_NEAR(at.y, c.at.y, 0.01f);
    }
    s.cats[0] = at;
    for (std::size_t k = 1; k < s.cats.size(); ++k) EXPECT_GE(Vec2::Distance(at, s.cats[k]), d);
  }
}

// A known solution is played one drag a cat in an order the spacing allows: a
// cat waits while another stands on its place; two cats that must swap places
// have no such order.
TEST(BoardCore, TheOrderOfMovesLetsEachDropKeepTheSpacing) {
  const struct {
    const char* what;
    std::vector<Vec2> cats, targets;
    bool complete;
    std::vector<std::size_t> order;
  } cases[] = {
      {"in index order", {{200, 400}, {400, 400}}, {{200, 700}, {400, 700}}, true, {0, 1}},
      {"cat 1 first: cat 0's place is taken", {{200, 400}, {400, 700}}, {{400, 750}, {500, 900}}, true, {1, 0}},
      {"a cat already in place is left", {{200, 400}, {400, 700}}, {{200, 400}, {400, 900}}, true, {1}},
      {"a swap", {{200, 400}, {400, 400}}, {{400, 400}, {200, 400}}, false, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const MoveOrder order = OrderOfMoves(Board(c.cats, {}), c.targets);
    EXPECT_EQ(order.complete, c.complete);
    EXPECT_EQ(order.cats, c.order);
  }
}

// --- the core against the round --------------------------------------------------

// The same drags on every platform.
struct Rng : engine::SplitMixRandom {
  float Between(float a, float b) { return static_cast<float>(SplitMixRandom::Between(a, b)); }
};

// At a drop: what the scene's own collision shapes say (each rope's box
// against the other ropes' boxes and every cat dot's circle, by the engine's
// overlap test), what each rope shows and whether the round is solved, each
// against the core's answer for the round's state.
struct DropRecord {
  CoreGameLogicHandler* board = nullptr;
  int drops = 0;
  std::vector<std::string> disagreements;
  void OnDrop(engine::GameObject*) {
    ++drops;
    const BoardState& state = board->state();
    const BoardCollisions core = FindCollisions(state);
    auto shapeOf = [](engine::GameObject* o) {
      auto* c = o ? o->GetComponent<engine::Collider2D>() : nullptr;
      return c ? c->WorldShape() : engine::WorldShape2D{};
    };
    const std::size_t n = state.ropes.size();
    auto say = [&](const std::string& what) { disagreements.push_back("drop " + std::to_string(drops) + ", " + what); };
    for (std::size_t i = 0; i < n; ++i) {
      if (state.cut[i]) continue;
      const engine::WorldShape2D box = shapeOf(board->ropeObject(i));
      bool scene = false;
      for (std::size_t j = 0; j < n && !scene; ++j)
        scene = j != i && !state.cut[j] && engine::ShapesOverlap(box, shapeOf(board->ropeObject(j)));
      for (const auto& cat : board->catDots())
        scene = scene || engine::ShapesOverlap(box, shapeOf(cat.get()));
      if (scene != core.inCollision[i])
        say("rope " + std::to_string(i) + ": the scene's shapes say " + (scene ? "in collision" : "free"));
      auto* rope = board->ropeObject(i)->GetComponent<RopeHandler>();
      const std::size_t shown = core.inCollision[i] ? 1 : 0;
      if (rope->background->sprite != rope->backgrounds[shown])
        say("rope " + std::to_string(i) + ": the picture is not the " + (shown ? "crossing" : "plain") + " one");
    }
    if (board->isGameFinished() != (core.ropesInCollision == 0))
      say(std::string("the round says ") + (board->isGameFinished() ? "solved" : "not solved"));
  }
};

// Every shipped level on the shipped board, played through the pointer:
// random drags (to random places and to the known places, of one to six
// frames) and then the known solution. After every drop the scene's shapes
// agree with the core on every rope, each rope shows the core's picture, and
// the round is solved exactly when the core is.
TEST(BoardCoreAgreement, TheBoardOnScreenIsTheCoresOnEveryShippedLevel) {
  engine::HeadlessRunner runner;
  RegisterGameTypes();
  auto board = CoreGameController::MakeShippedBoard(runner.scene());
  auto config = JsonMapper::Read<ConfigDataModel>(engine::Resources::Load<engine::TextAsset>("DataDefaults/config_data")->text());
  ASSERT_TRUE(config && config.value());
  const auto solutions = LoadLevelSolutions();
  const BoardRules& rules = board->rules();
  const auto bounds = DragBounds(rules);
  const float width = engine::Screen::width();
  DropRecord record;
  record.board = board.get();
  Rng rng{2024};
  int solvedLevels = 0;
  for (const auto& level : config.value()->levels_models) {
    SCOPED_TRACE("level " + std::to_string(level->id));
    board->InitializeGame(*level);
    DragNDropFunctional::DragNDropTriggers::OnFinishDraggedObject.Subscribe(&record, &DropRecord::OnDrop);
    record.drops = 0;
    runner.Step();
    const auto& place = solutions.at(level->id);
    const std::size_t n = board->state().cats.size();
    // A cat is picked up at a point of its touch square (144 × S², the
    // Background scaled twice) that no cat drawn above it covers; a cat
    // buried whole waits for a later pass. The drag puts the cat's centre on
    // the pointer, so any grab point lands it on the target.
    const float half = rules.catSize.x * 0.5f * board->state().scale * board->state().scale;
    auto grab = [&](std::size_t cat) -> std::optional<Vec2> {
      const Vec2 at = board->state().cats[cat];
      for (float fx : {0.0f, 0.5f, -0.5f, 0.85f, -0.85f})
        for (float fy : {0.0f, 0.5f, -0.5f, 0.85f, -0.85f}) {
          const Vec2 p = at + Vec2{fx, fy} * half;
          bool covered = false;
          for (std::size_t j = cat + 1; j < n && !covered; ++j) {
            const Vec2 d = p - board->state().cats[j];
            covered = std::fabs(d.x) <= half + 1 && std::fabs(d.y) <= half + 1;
          }
          if (!covered) return p;
        }
      return std::nullopt;
    };
    // A random place that covers no cat and no cat's known place.
    auto clearSpot = [&]() -> std::optional<Vec2> {
      for (int tries = 0; tries < 100; ++tries) {
        const Vec2 p{rng.Between(bounds[0] + 1, bounds[2] - 1), rng.Between(bounds[1] + 1, bounds[3] - 1)};
        bool clear = true;
        for (std::size_t j = 0; j < n && clear; ++j)
          clear = Vec2::Distance(p, board->state().cats[j]) >= 1.5f * half + 4 &&
                  Vec2::Distance(p, BoardPositionOfLevel(place[j], rules)) >= 1.5f * half + 4;
        if (clear) return p;
      }
      return std::nullopt;
    };
    auto drag = [&](std::size_t cat, Vec2 to) {
      if (auto from = grab(cat))
        runner.Drag(ScreenOfBoard(*from, width, rules), ScreenOfBoard(to, width, rules), 1 + rng.Below(6));
    };
    // A buried cat: a person first moves the cats lying on it aside.
    auto uncover = [&](std::size_t cat) {
      for (std::size_t j = n; j-- > cat + 1 && !grab(cat);)
        if (Vec2::Distance(board->state().cats[j], board->state().cats[cat]) < 2 * half + 2)
          if (auto spot = clearSpot()) drag(j, *spot);
    };
    for (int k = 0; k < 10 && !board->isGameFinished(); ++k) {
      const std::size_t cat = static_cast<std::size_t>(rng.Below(static_cast<int>(n)));
      Vec2 to = BoardPositionOfLevel(place[cat], rules);
      if (rng.Below(2) == 0) to = clearSpot().value_or(to);
      drag(cat, to);
    }
    // Cats dropped on one another are picked up topmost first, so the known
    // places take a few passes.
    for (std::size_t pass = 0; pass < n && !board->isGameFinished(); ++pass)
      for (std::size_t cat = 0; cat < n && !board->isGameFinished(); ++cat)
        if (const Vec2 to = BoardPositionOfLevel(place[cat], rules); Vec2::Distance(board->state().cats[cat], to) > 0.5f) {
          uncover(cat);
          drag(cat, to);
        }
    DragNDropFunctional::DragNDropTriggers::OnFinishDraggedObject.Unsubscribe(&record, &DropRecord::OnDrop);
    EXPECT_GT(record.drops, 0);
    solvedLevels += board->isGameFinished();
    for (const auto& d : record.disagreements) ADD_FAILURE() << d;
    record.disagreements.clear();
  }
  EXPECT_EQ(solvedLevels, 150);
}

}  // namespace
