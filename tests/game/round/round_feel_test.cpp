// The round as a player feels it, on the shipped scene through the pointer: the
// held cat above the others with its own ropes aglow, no cat taken while the
// start background hides the board, a cut that frees the last crossing
// solving the board on its own drop, the level number in play, and the stars
// of a win with the time left exactly on a threshold.
#include <gtest/gtest.h>

#include "../core/board_fixture.h"
#include "engine/input/input.h"
#include "game/core/BoardState.h"
#include "game/core/RopeHandler.h"
#include "game/data/ConfigLevelsContainer.h"
#include "game/data/UserBoostersContainer.h"
#include "game_fixture.h"

using engine::GameObject;
using engine::Vec2;

namespace {

Vec2 Screen(Vec2 board) { return ScreenOfBoard(board, engine::Screen::width(), BoardRules{}); }

// A board of the player's own making on the open round, laid in board space.
std::shared_ptr<LevelModel> BoardLevel(std::vector<Vec2> cats, std::vector<std::pair<int, int>> ropes) {
  std::vector<std::pair<int, int>> level;
  for (Vec2 c : cats) level.push_back({static_cast<int>(c.x), static_cast<int>(1280 - c.y)});
  return test::MakeLevel(level, ropes);
}

// A round of level 7 whose countdown and start fade are over.
struct OpenRound {
  test::Game g;
  CoreGameController* round = g.OpenRound(7, 7);
  OpenRound() { g.runner->Advance(2.5); }
  CoreGameLogicHandler& board() { return *round->board(); }
  GameObject* HitAt(Vec2 board) { return engine::Input::Raycast(g.scene(), Screen(board)); }
  static bool Within(GameObject* o, GameObject* root) {
    for (; o; o = o->parent())
      if (o == root) return true;
    return false;
  }
};

// Cat 0 lies under cat 1 in the drawing order. Held against cat 1, it is
// drawn above it (the pointer where the two overlap finds it), its own ropes glow while the other rope does
// not and every rope keeps its crossing picture; dropped, it goes back under.
TEST(RoundFeel, TheHeldCatIsDrawnAboveTheOthersWithItsRopesAglow) {
  OpenRound r;
  r.board().InitializeGame(*BoardLevel({{200, 500}, {520, 800}, {520, 500}, {200, 800}}, {{0, 2}, {1, 3}, {0, 3}}));
  r.g.runner->Step();
  auto& cats = r.board().catDots();
  GameObject* low = cats[0].get();
  GameObject* high = cats[1].get();
  const std::size_t place = low->siblingIndex();
  ASSERT_LT(place, high->siblingIndex());

  r.g.runner->PointerDown(Screen({200, 500}));
  r.g.runner->Step();
  for (int k = 1; k <= 8; ++k) {
    r.g.runner->PointerMove(Screen(Vec2{200, 500} + (Vec2{520, 800} - Vec2{200, 500}) * (k / 8.0f)));
    r.g.runner->Step();
  }
  r.g.runner->Advance(0.1);
  EXPECT_EQ(r.board().heldCat(), low);
  // Pressed against cat 1 it stops at the spacing; where the two figures
  // overlap, the held one is on top.
  const Vec2 held = r.board().state().cats[0];
  EXPECT_GE(Vec2::Distance(held, {520, 800}), CatSpacing(r.board().rules()));
  EXPECT_LT(Vec2::Distance(held, {520, 800}), CatSpacing(r.board().rules()) + 0.01f);
  const Vec2 overlap = (held + Vec2{520, 800}) * 0.5f;
  EXPECT_TRUE(OpenRound::Within(r.HitAt(overlap), low)) << "the held cat is drawn above the cat it is over";
  for (std::size_t i = 0; i < r.board().state().ropes.size(); ++i) {
    GameObject* rope = r.board().ropeObject(i);
    const BoardRope ends = r.board().state().ropes[i];
    EXPECT_EQ(rope->Find("Glow")->activeSelf(), ends.a == 0 || ends.b == 0) << "rope " << i;
    auto* handler = rope->GetComponent<RopeHandler>();
    const bool crossing = r.board().IsRopeInCollision(rope);
    EXPECT_EQ(handler->background->sprite, handler->backgrounds[crossing ? 1 : 0]) << "rope " << i;
  }

  r.g.runner->PointerUp(Screen({520, 800}));
  r.g.runner->Step();
  EXPECT_EQ(r.board().heldCat(), nullptr);
  EXPECT_EQ(low->siblingIndex(), place);
  EXPECT_TRUE(OpenRound::Within(r.HitAt(overlap), high)) << "dropped, it is under cat 1 again";
  for (std::size_t i = 0; i < r.board().state().ropes.size(); ++i)
    EXPECT_FALSE(r.board().ropeObject(i)->Find("Glow")->activeSelf());
}

// During the countdown the start background takes the touch (which ends the
// countdown) and no cat moves; once it fades out, the same drag moves the cat.
TEST(RoundFeel, NoCatIsTakenWhileTheStartBackgroundHidesTheBoard) {
  test::Game g;
  CoreGameController* round = g.OpenRound(7, 7);
  g.runner->Advance(0.3);
  ASSERT_TRUE(round->countdownRunning());
  ASSERT_TRUE(round->boardCovered());
  const Vec2 at = round->board()->state().cats[0];
  // A place 120 units off that the spacing rule lets the cat take.
  Vec2 to = at;
  for (const Vec2 step : {Vec2{120, 0}, Vec2{-120, 0}, Vec2{0, 120}, Vec2{0, -120}})
    if (to == at && CatPlaceFree(round->board()->state(), 0, at + step) &&
        InsideDragBounds(at + step, round->board()->rules(), 1))
      to = at + step;
  ASSERT_NE(to, at);
  g.runner->Drag(Screen(at), Screen(to), 8);
  EXPECT_FALSE(round->countdownRunning()) << "the touch ended the countdown";
  EXPECT_EQ(round->board()->state().cats[0], at) << "the cat did not move under the cover";
  EXPECT_FALSE(round->boardCovered()) << "fading out, the board shows";
  g.runner->Drag(Screen(at), Screen(to), 8);
  EXPECT_LT(Vec2::Distance(round->board()->state().cats[0], to), 0.5f);
}

// A cat taken off its centre keeps where it sat from the finger: moved by
// 100 units it moves 100 units, its centre not jumping under the finger.
TEST(RoundFeel, ACatTakenOffItsCentreKeepsItsOffsetFromTheFinger) {
  test::Game g;
  CoreGameController* round = g.OpenRound(7, 7);
  g.runner->Advance(5);  // past the countdown and the cover's fade
  const Vec2 at = round->board()->state().cats[0];
  const Vec2 grab = at + Vec2{20, -15};
  // A move of 100 units that the spacing rule lets the cat make.
  Vec2 move{0, 0};
  for (const Vec2 step : {Vec2{100, 0}, Vec2{-100, 0}, Vec2{0, 100}, Vec2{0, -100}})
    if (move == Vec2{0, 0} && CatPlaceFree(round->board()->state(), 0, at + step) &&
        InsideDragBounds(at + step, round->board()->rules(), 1))
      move = step;
  ASSERT_NE(move, (Vec2{0, 0}));
  g.runner->Drag(Screen(grab), Screen(grab + move), 8);
  const Vec2 now = round->board()->state().cats[0];
  EXPECT_NEAR(now.x, at.x + move.x, 0.5f);
  EXPECT_NEAR(now.y, at.y + move.y, 0.5f);
}

// Every round's countdown stands on the whole start background, not only the
// first one a run plays: the fade-out of the last round left it transparent,
// and the countdown then showed over the live board and washed white at its end.
TEST(RoundFeel, EachRoundsCountdownHidesTheBoardNotOnlyTheFirst) {
  test::Game g;
  for (int level : {5, 6, 7}) {
    SCOPED_TRACE(level);
    CoreGameController* round = g.OpenRound(level, level);
    g.runner->Advance(0.3);
    ASSERT_TRUE(round->countdownRunning());
    ASSERT_TRUE(round->boardCovered());
    EXPECT_EQ(round->startBg->color.a, 1.0f) << "the cover is opaque";
    g.runner->Advance(5);  // the countdown, then the cover's fade-out
    EXPECT_FALSE(round->startBg->gameObject().activeSelf());
    ScreenManagerEventManager::OnScreenLayerUpdate.Raise(Layer::CoreGame,
                                                          ScreenManagerParamsModel(0, false));
    g.runner->Step();
  }
}

// Rope 0 crosses rope 1 only; rope 2 lies just above rope 0. The scissors
// touch rope 2, then both, and are dropped: rope 0 is cut and the drop that
// cut it solves the board, the scissors' touch of rope 2 no longer counting.
TEST(RoundFeel, ACutThatFreesTheLastCrossingSolvesTheBoardOnItsDrop) {
  OpenRound r;
  r.board().InitializeGame(*BoardLevel({{150, 600}, {570, 600}, {400, 380}, {400, 820}, {150, 660}, {330, 660}},
                                       {{0, 1}, {2, 3}, {4, 5}}));
  r.g.runner->Advance(0.1);
  ASSERT_EQ(FindCollisions(r.board().state()).inCollision, (std::vector<bool>{true, true, false}));
  const int boosters = UserBoostersContainer::Instance().GetBoostersCountById(1);
  ASSERT_GT(boosters, 0);
  GameObject* scissors = r.g.scene().root().Find("Layers/CoreGameLayer/BoostersPanel/CutBooster");
  ASSERT_TRUE(scissors);
  const Vec2 home = scissors->transform().position();
  r.g.runner->PointerDown(home);
  r.g.runner->Step();
  for (Vec2 p : {Vec2{240, 300}, Vec2{240, 500}, Vec2{240, 680}, Vec2{240, 630}}) {
    r.g.runner->PointerMove(Screen(p));
    r.g.runner->Advance(0.1);
  }
  ASSERT_EQ(r.board().look(2), RopeLook::Cut) << "the scissors lie on rope 2";
  auto* two = r.board().ropeObject(2)->GetComponent<RopeHandler>();
  EXPECT_EQ(two->background->sprite, two->backgrounds[2]) << "rope 2 shows the cut picture";
  EXPECT_EQ(r.board().CutTarget(), r.board().ropeObject(0)) << "the scissors came onto rope 0 last";
  r.g.runner->PointerUp(Screen({240, 630}));
  r.g.runner->Step();
  EXPECT_FALSE(r.board().ropeObject(0)->activeSelf()) << "rope 0 is cut";
  EXPECT_TRUE(r.board().isGameFinished()) << "the cut's own drop solves the board";
  EXPECT_EQ(UserBoostersContainer::Instance().GetBoostersCountById(1), boosters - 1);
}

TEST(RoundFeel, TheLevelNumberShowsBesideTheStarTotalDuringPlay) {
  OpenRound r;
  ASSERT_TRUE(r.round->levelNumberText);
  EXPECT_EQ(r.round->levelNumberText->text, "Уровень 7");
  EXPECT_TRUE(r.round->levelNumberText->gameObject().activeInHierarchy());
}

// A win with the time left exactly on the three-star threshold pays three
// stars; a tick less pays two.
TEST(RoundFeel, AWinExactlyOnTheThreeStarThresholdPaysThree) {
  for (float below : {0.0f, 0.05f}) {
    OpenRound r;
    const float threshold = static_cast<float>(ConfigLevelsContainer::Instance().GetLevelConfigById(7)->time_limit_config[0]);
    r.round->timer()->SetPause(true);
    r.round->timer()->SetTimeLeft(threshold - below);
    r.g.SolveRound(r.round);
    ASSERT_TRUE(r.board().isGameFinished());
    EXPECT_EQ(UserCoreProgressContainer::Instance().GetLevelProgressById(7)->stars, below == 0 ? 3 : 2) << below;
  }
}

}  // namespace

#include "game/app/ComicsController.h"
#include "game/bot/BotContext.h"

namespace {

// The intro comics on the first round: on the last page the skip button,
// now "Играть", sits clear of the three cats' faces and inside the screen.
TEST(RoundFeel, TheComicsPlayButtonLeavesTheCatsFacesClear) {
  test::Game g;
  g.OpenRound(1);
  g.runner->Advance(0.5);
  ComicsController* comics = nullptr;
  for (auto* c : g.scene().root().GetComponentsInChildren<ComicsController>(false))
    if (c->isActiveAndEnabled()) comics = c;
  ASSERT_TRUE(comics) << "the comics show on the first round";
  for (std::size_t k = 0; k + 1 < comics->pages.size(); ++k) {
    g.runner->Tap(BotContext::CentreOf(comics->pagesWrapper->gameObject()) + Vec2{0, 300});
    g.runner->Advance(0.3);
  }
  ASSERT_EQ(comics->activePage, static_cast<int>(comics->pages.size()) - 1);
  const engine::RectTransform& t = comics->skipButton->transform();
  const Vec2 lo = t.LocalToWorld().Apply(t.rect().min()), hi = t.LocalToWorld().Apply(t.rect().max());
  const float unit = engine::Screen::width() / 720;
  // The faces on the last page (design units, y up): three cats on cushions.
  for (Vec2 face : {Vec2{150, 668}, Vec2{360, 664}, Vec2{570, 668}}) {
    const Vec2 flo = (face - Vec2{65, 65}) * unit, fhi = (face + Vec2{65, 65}) * unit;
    const bool apart = hi.x < flo.x || fhi.x < lo.x || hi.y < flo.y || fhi.y < lo.y;
    EXPECT_TRUE(apart) << "the button covers the face at " << face.x << ", " << face.y;
  }
  EXPECT_GE(lo.x, 0);
  EXPECT_LE(hi.x, engine::Screen::width());
  EXPECT_GE(lo.y, 0);
}

}  // namespace

namespace {

// The countdown's box (the width of its longest line, "Распутай", at its
// font size) stays inside the screen through every frame of its pop-in.
TEST(RoundFeel, TheCountdownStaysOnScreenAsItFadesIn) {
  test::Game g;
  CoreGameController* round = g.OpenRound(7, 7);
  ASSERT_TRUE(round->startCounter);
  const engine::RectTransform& t = round->startCounter->transform();
  float widest = 0;
  for (int frame = 0; frame < 80 && round->countdownRunning(); ++frame) {
    g.runner->Step();
    const Vec2 lo = t.LocalToWorld().Apply(t.rect().min()), hi = t.LocalToWorld().Apply(t.rect().max());
    widest = std::max(widest, hi.x - lo.x);
    EXPECT_GE(lo.x, 0) << "frame " << frame;
    EXPECT_LE(hi.x, engine::Screen::width()) << "frame " << frame;
  }
  EXPECT_GT(widest, t.rect().width * engine::Screen::width() / 720) << "the text pops in from larger than its size";
}

}  // namespace
