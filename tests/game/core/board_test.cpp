#include <gtest/gtest.h>

#include <cmath>

#include "board_fixture.h"
#include "engine/services/services.h"
#include "game/common/GameEventsManager.h"
#include "game/core/DragNDropTriggers.h"

using engine::GameObject;
using engine::Vec2;
using test::Board;
using test::MakeLevel;

namespace {

// Counts raises rather than storing a flag, so a second raise for the same board shows up as 2.
// The channel is static and is given the address of a local Counter, which is why the tests
// unsubscribe it at their end.
struct Counter {
  int solved = 0;
  void OnSolved() { ++solved; }
};

// Rope geometry: cat 1 at the centre, cat 2 in each quadrant and on the axes.
TEST(RopeGeometry, QuadrantsAndAxesGiveRotationLengthAndShortenedBox) {
  // One position of cat 2 relative to cat 1, with the rope angle in degrees that it must give.
  struct Case {
    Vec2 offset;  // board units (y up)
    float rotation;
  };
  const float a = std::atan2(100.0f, 200.0f) * 180 / 3.1415927f;  // 26.565°
  // Worked case for {-200, 100}: d is 223.607, asin(200 / 223.607) is 63.435°, and adding 90 gives
  // 153.435°, which equals 180 - 26.565.
  const Case cases[] = {
      {{200, 100}, a},            // quadrant 0
      {{-200, 100}, 180 - a},     // quadrant 1: asin(|dx|/d) + 90
      {{-200, -100}, 180 + a},    // quadrant 2
      {{200, -100}, 360 - a},     // quadrant 3: asin(|dx|/d) + 270
      {{0, 300}, 90},             // straight above: quadrant 0, opposite |dy|
      {{-300, 0}, 360},           // straight to the left: quadrant 3, opposite |dx|
  };
  for (const Case& c : cases) {
    Board b;
    // The offset has y up but level coordinates have y down, so y is subtracted: {200, 100} puts
    // cat 2 at (560, 540).
    b.Load(*MakeLevel({{360, 640}, {360 + int(c.offset.x), 640 - int(c.offset.y)}}, {{0, 1}}));
    auto ropes = b.logic->ropes();
    ASSERT_EQ(ropes.size(), 1u);
    GameObject* rope = ropes[0];
    float d = c.offset.Length();
    // The angle is compared as a plain number, so 360 for the rope to the left is not
    // interchangeable with 0 or 180, even though a rope centred between its cats would cover the
    // same line.
    EXPECT_NEAR(rope->transform().localRotation, c.rotation, 1e-3) << c.offset.x << "," << c.offset.y;
    EXPECT_NEAR(rope->transform().rect().width, d, 1e-3);
    // Only the collider loses kShorten; the rope's own rect keeps the full centre-to-centre
    // distance checked just above.
    EXPECT_NEAR(rope->GetComponent<engine::BoxCollider2D>()->size.x, d - Board::kShorten, 1e-3);
    Vec2 mid = (b.Cat(0)->transform().position() + b.Cat(1)->transform().position()) * 0.5f;
    EXPECT_NEAR(rope->transform().position().x, mid.x, 1e-3);
    EXPECT_NEAR(rope->transform().position().y, mid.y, 1e-3);
  }
}

// On a screen that is not 720 wide the rope still spans centre to centre and
// its box is still the rope less the shortening, in design units.
TEST(RopeGeometry, HoldsOnAnyScreenWidth) {
  engine::Runtime::Options opt;
  opt.screen = {1080, 1920};
  Board b;  // built on the default screen; move it to a wider one
  // The handler that Board built belongs to the default width, so the screen changes first and the
  // handler is then replaced by one configured for 1080.
  b.runner.runtime().SetScreenSize({1080, 1920});
  CoreGameLogicHandler::Config c;
  c.catDotBaseObject = b.catTemplate;
  c.ropeBaseObject = b.ropeTemplate;
  c.ropesArea = b.ropes;
  c.catsDotsArea = b.cats;
  // The coefficient is given in screen pixels here, so it grows with the screen: 1080 / 720 makes
  // it 1.5 times kShorten.
  c.ropeColliderCoefficient = Board::kShorten * 1080 / 720.0f;
  b.logic = std::make_unique<CoreGameLogicHandler>(c);
  // Load has to follow the replacement of b.logic, because the ropes read below must come from the
  // new handler.
  b.Load(*MakeLevel({{100, 600}, {500, 600}}, {{0, 1}}));
  GameObject* rope = b.logic->ropes().at(0);
  auto* box = rope->GetComponent<engine::BoxCollider2D>();
  auto k = box->WorldCorners();
  // Corners 0 and 1 are the two ends of one long side, so their distance is the box length in
  // screen pixels. Dividing by 1.5 brings it back to design units.
  float worldBox = engine::Vec2::Distance(k[0], k[1]);
  EXPECT_NEAR(worldBox / 1.5f, 400 - Board::kShorten, 1e-2);
  // The cats are 400 design units apart, which is 600 pixels on this screen; scale times rect
  // width must give those 600 before the division.
  EXPECT_NEAR(rope->transform().lossyScale().x * rope->transform().rect().width / 1.5f, 400, 1e-2);
}

TEST(RopePlacement, LimitsPerCatAndPerBoardAndRepeatedPairs) {
  {
    CoreGameLogicHandler::Config c;
    // The limit applies to each cat, not to the board: {0, 1} and {0, 2} use up both places of cat
    // 0, while cat 3 is left without a rope.
    c.maxRopesOnCatDot = 2;
    Board b(c);
    b.Load(*MakeLevel({{100, 300}, {300, 300}, {500, 300}, {300, 700}}, {{0, 1}, {0, 2}, {0, 3}}));
    EXPECT_EQ(b.logic->ropes().size(), 2u) << "the third pair is skipped: cat 0 already has two";
  }
  {
    CoreGameLogicHandler::Config c;
    // This limit is for the whole board: five pairs are listed and ropes stop at three.
    c.needRopesCount = 3;
    Board b(c);
    b.Load(*MakeLevel({{100, 300}, {300, 300}, {500, 300}, {300, 700}, {600, 900}},
                      {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 0}}));
    EXPECT_EQ(b.logic->ropes().size(), 3u);
  }
  {
    Board b;
    // Pairs are not merged, so both ropes lie between the same two cats and each counts towards
    // the size.
    b.Load(*MakeLevel({{100, 300}, {500, 300}}, {{0, 1}, {0, 1}}));
    EXPECT_EQ(b.logic->ropes().size(), 2u) << "a pair listed twice gives two ropes";
  }
}

TEST(BoardScale, FirstEntryWhoseCountCoversTheCatsOrTheLast) {
  struct Case {
    int cats;
    float scale;
  };
  // With counts {6, 9, 12}, 3 and 6 cats fit the first entry. 7 is over 6 but within 9, so it
  // takes 0.9, and 12 still fits its own entry. 20 is over every count and falls back to the last
  // scale.
  const Case cases[] = {{3, 1.0f}, {6, 1.0f}, {7, 0.9f}, {12, 0.8f}, {20, 0.8f}};
  for (const Case& k : cases) {
    CoreGameLogicHandler::Config c;
    c.catDotsCountScaleConfig = {6, 9, 12};
    c.catDotsScaleConfig = {1.0f, 0.9f, 0.8f};
    Board b(c);
    std::vector<std::pair<int, int>> cats;
    // Six cats to a row, 110 apart from x 60 to 610, with rows 200 apart; 20 cats reach a fourth
    // row at y 900.
    for (int i = 0; i < k.cats; ++i) cats.push_back({60 + (i % 6) * 110, 300 + (i / 6) * 200});
    b.Load(*MakeLevel(cats, {}));
    EXPECT_FLOAT_EQ(b.logic->boardScale(), k.scale) << k.cats << " cats";
    EXPECT_FLOAT_EQ(b.Cat(0)->transform().localScale.x, k.scale);
    // The Background has the board scale as its own local scale, besides the one set on the cat.
    EXPECT_FLOAT_EQ(b.Cat(0)->Find("Background")->transform().localScale.x, k.scale);
  }
  // No count table: the scale stays as it was.
  Board b;
  b.Load(*MakeLevel({{100, 100}}, {}));
  EXPECT_FLOAT_EQ(b.logic->boardScale(), 1.0f);
}

TEST(BoardSpace, LevelPositionsFlipToBoardPositions) {
  Board b;
  b.Load(*MakeLevel({{100, 200}}, {}));
  // x is kept and y is measured from the other edge: 1280 - 200 = 1080.
  EXPECT_EQ(b.Cat(0)->transform().localPosition(), (Vec2{100, 1080}));
}

// Two ropes crossing in an X: dragging one corner away solves the board.
const std::vector<std::pair<int, int>> kCross = {{150, 300}, {570, 900}, {150, 900}, {570, 300}};

TEST(SolvedBoard, OneDragUncrossesAndTheSolvedChannelIsRaisedOnce) {
  Board b;
  Counter counter;
  GameEventsManager::OnRopesAreNotInCollision.Subscribe(&counter, &Counter::OnSolved);
  b.Load(*MakeLevel(kCross, {{0, 1}, {2, 3}}));
  auto ropes = b.logic->ropes();
  ASSERT_EQ(ropes.size(), 2u);
  EXPECT_TRUE(b.logic->IsRopeInCollision(ropes[0]));
  EXPECT_TRUE(b.logic->IsRopeInCollision(ropes[1]));
  EXPECT_EQ(b.logic->CountRopeCollisionsCount(), 2);
  EXPECT_EQ(b.logic->look(0), RopeLook::Crossing);
  EXPECT_EQ(b.logic->look(1), RopeLook::Crossing);

  b.DragCat(3, 570, 1060);
  EXPECT_EQ(counter.solved, 1);
  EXPECT_TRUE(b.logic->isGameFinished());
  for (GameObject* r : ropes) EXPECT_FALSE(r->activeSelf()) << "every rope of the solved board is hidden";
  for (auto& cat : b.logic->catDots())
    EXPECT_FALSE(cat->GetComponent<DragNDropFunctional::DragNDropHandler>()->enabled()) << "no cat can be dragged";

  // A second drop does nothing.
  b.DragCat(0, 200, 400);
  EXPECT_EQ(counter.solved, 1);
  GameEventsManager::OnRopesAreNotInCollision.Unsubscribe(&counter, &Counter::OnSolved);
}

TEST(SolvedBoard, ACatDroppedOnAnotherRopeKeepsItInCollision) {
  Board b;
  Counter counter;
  GameEventsManager::OnRopesAreNotInCollision.Subscribe(&counter, &Counter::OnSolved);
  // Two parallel ropes; cat 3 is dropped on the middle of rope 0-1.
  b.Load(*MakeLevel({{150, 300}, {570, 300}, {150, 900}, {570, 900}}, {{0, 1}, {2, 3}}));
  EXPECT_EQ(b.logic->CountRopeCollisionsCount(), 0);
  b.DragCat(3, 360, 300);
  EXPECT_EQ(counter.solved, 0);
  EXPECT_TRUE(b.logic->IsRopeInCollision(b.logic->ropes()[0]));
  EXPECT_EQ(b.logic->look(0), RopeLook::Crossing);
  EXPECT_EQ(b.logic->look(1), RopeLook::Plain);
  GameEventsManager::OnRopesAreNotInCollision.Unsubscribe(&counter, &Counter::OnSolved);
}

// A rope's picture follows the move that changes it, with no physics step
// in between: cat 3 moved onto rope 0 makes it cross, moved back frees it.
TEST(SolvedBoard, ARopesPictureChangesAtTheMove) {
  Board b;
  b.Load(*MakeLevel({{150, 300}, {570, 300}, {150, 900}, {570, 900}}, {{0, 1}, {2, 3}}));
  auto* drag = b.Cat(3)->GetComponent<DragNDropFunctional::DragNDropHandler>();
  ASSERT_EQ(b.logic->look(0), RopeLook::Plain);
  drag->DragTo(b.Screen(360, 300));
  EXPECT_EQ(b.logic->look(0), RopeLook::Crossing);
  EXPECT_TRUE(b.logic->IsRopeInCollision(b.logic->ropeObject(0)));
  drag->DragTo(b.Screen(570, 900));
  EXPECT_EQ(b.logic->look(0), RopeLook::Plain);
}

TEST(SolvedBoard, RopesClearOfEverythingAreFreeAndPlain) {
  Board b;
  b.Load(*MakeLevel({{150, 300}, {570, 300}, {150, 900}, {570, 900}}, {{0, 1}, {2, 3}}));
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_FALSE(b.logic->IsRopeInCollision(b.logic->ropeObject(i)));
    EXPECT_EQ(b.logic->look(i), RopeLook::Plain);
    auto* handler = b.logic->ropeObject(i)->GetComponent<RopeHandler>();
    EXPECT_EQ(handler->background->sprite, handler->backgrounds.empty() ? nullptr : handler->backgrounds[0]);
  }
  EXPECT_FALSE(b.logic->IsRopeInCollision(b.Cat(0))) << "a cat is no rope";
}

// A cut ends the cut rope's contacts at once; a rope that still crosses
// another stays in collision, so the drop after the cut does not solve the board.
TEST(SolvedBoard, ACutFreesOnlyRopesThatCrossedNothingElse) {
  Board b;
  Counter counter;
  GameEventsManager::OnRopesAreNotInCollision.Subscribe(&counter, &Counter::OnSolved);
  b.Load(*MakeLevel({{100, 300}, {620, 900}, {100, 900}, {620, 300}, {360, 230}, {360, 1000}},
                    {{0, 1}, {2, 3}, {4, 5}}));
  auto ropes = b.logic->ropes();
  ASSERT_EQ(b.logic->CountRopeCollisionsCount(), 3);
  engine::GameObject& scissors = b.runner.scene().CreateObject("Scissors");
  GameEventsManager::OnRopeMustBeDestroyed.Raise(ropes[2]);
  EXPECT_FALSE(ropes[2]->activeSelf());
  b.logic->OnFinishDragCatDotHandler(&scissors);
  EXPECT_EQ(counter.solved, 0);
  EXPECT_TRUE(b.logic->IsRopeInCollision(ropes[0]));
  EXPECT_TRUE(b.logic->IsRopeInCollision(ropes[1]));
  EXPECT_FALSE(b.logic->IsRopeInCollision(ropes[2])) << "a cut rope is in collision with nothing";
  // Cutting one of the last two frees the other: now the drop solves it.
  GameEventsManager::OnRopeMustBeDestroyed.Raise(ropes[1]);
  b.logic->OnFinishDragCatDotHandler(&scissors);
  EXPECT_EQ(counter.solved, 1);
  GameEventsManager::OnRopesAreNotInCollision.Unsubscribe(&counter, &Counter::OnSolved);
}

// The "wow" shows on a drop that lowers the crossing count, when the coin says
// so; never when the count stays or grows. The first drop of a board's life is
// compared with 1 (the count when the first rope showed a crossing), not with
// the board's count: it shows the wow only when it solves the board.
// Two crossed pairs: cat 3 at (340, 400) crosses ropes 0 and 1, at (340, 1000) it does not.
const std::vector<std::pair<int, int>> kTwoCrosses = {{100, 400}, {340, 700}, {100, 700}, {340, 400},
                                                      {420, 400}, {660, 700}, {420, 700}, {660, 400}};

struct WowBoard {
  GameObject* wow = nullptr;
  std::shared_ptr<engine::Sprite> sprite = std::make_shared<engine::Sprite>("wow", "", engine::Vec2{1, 1}, true);
  std::unique_ptr<Board> b;
  GameObject* booster = nullptr;  // drops reported for a non-cat: no look change, no draws
  explicit WowBoard(std::vector<std::pair<int, int>> cats, std::vector<std::pair<int, int>> ropes) {
    CoreGameLogicHandler::Config c;
    b = std::make_unique<Board>(c);
    wow = &b->runner.scene().CreateObject("Wow");
    wow->AddComponent<engine::Image>();
    c = {};
    c.catDotBaseObject = b->catTemplate;
    c.ropeBaseObject = b->ropeTemplate;
    c.ropesArea = b->ropes;
    c.catsDotsArea = b->cats;
    c.wowEffectAnimator = wow;
    c.wowEffectSprites = {sprite};
    c.ropeColliderCoefficient = Board::kShorten * engine::Screen::width() / 720;
    b->logic = std::make_unique<CoreGameLogicHandler>(c);
    b->Load(*MakeLevel(std::move(cats), std::move(ropes)));
    booster = &b->runner.scene().CreateObject("booster");
  }
  // Moves cat 3 to a level position and drops it; the count after the drop.
  int Drop(float x, float y) {
    b->Cat(3)->transform().SetPosition(b->Screen(x, y));
    b->logic->OnDragCatDotHandler(b->Cat(3));
    b->logic->OnFinishDragCatDotHandler(booster);
    return b->logic->CountRopeCollisionsCount();
  }
  void Coins(std::vector<int> coins) {
    b->runner.runtime().services().random = std::make_shared<engine::ScriptedRandom>(std::move(coins));
  }
};

TEST(WowEffect, ShowsOnlyWhenTheCountFallsAndTheCoinSaysSo) {
  WowBoard w(kTwoCrosses, {{0, 1}, {2, 3}, {4, 5}, {6, 7}});
  ASSERT_EQ(w.b->logic->CountRopeCollisionsCount(), 4);
  EXPECT_FALSE(w.wow->activeSelf());
  w.Coins({1, 0, 0});
  ASSERT_EQ(w.Drop(340, 1000), 2);  // the first drop: 2 is not below 1, and no coin is drawn
  EXPECT_FALSE(w.wow->activeSelf());
  ASSERT_EQ(w.Drop(340, 400), 4);  // rises
  ASSERT_EQ(w.Drop(340, 1000), 2);  // falls, coin 1: no wow
  EXPECT_FALSE(w.wow->activeSelf());
  ASSERT_EQ(w.Drop(340, 1010), 2);  // stays: no coin
  ASSERT_EQ(w.Drop(340, 400), 4);  // rises again
  ASSERT_EQ(w.Drop(340, 1000), 2);  // falls, coin 0: wow
  EXPECT_TRUE(w.wow->activeSelf());
  EXPECT_EQ(w.wow->GetComponent<engine::Image>()->sprite, w.sprite);
}

TEST(WowEffect, AFirstDropThatSolvesTheBoardMayShowIt) {
  WowBoard w({kTwoCrosses.begin(), kTwoCrosses.begin() + 4}, {{0, 1}, {2, 3}});
  ASSERT_EQ(w.b->logic->CountRopeCollisionsCount(), 2);
  w.Coins({0, 0});
  ASSERT_EQ(w.Drop(340, 1000), 0);  // 0 is below 1: coin 0, wow
  EXPECT_TRUE(w.wow->activeSelf());
  EXPECT_TRUE(w.b->logic->isGameFinished());
}

// Writes down the order in which the drag channels fire, whichever object they carry.
struct DragJournal {
  std::vector<std::string> log;
  void Down(GameObject*) { log.push_back("down"); }
  void Up(GameObject*) { log.push_back("up"); }
  void Begin(GameObject*) { log.push_back("begin"); }
  // Consecutive drag events collapse into one entry, so the expected log does not depend on how
  // many are raised during a move.
  void Drag(GameObject*) { if (log.empty() || log.back() != "drag") log.push_back("drag"); }
  void Finish(GameObject*) { log.push_back("finish"); }
  void Attach() {
    using DragNDropFunctional::DragNDropTriggers;
    DragNDropTriggers::OnPointerDownObject.Subscribe(this, &DragJournal::Down);
    DragNDropTriggers::OnPointerUpObject.Subscribe(this, &DragJournal::Up);
    DragNDropTriggers::OnBeginDraggedObject.Subscribe(this, &DragJournal::Begin);
    DragNDropTriggers::OnDraggedObject.Subscribe(this, &DragJournal::Drag);
    DragNDropTriggers::OnFinishDraggedObject.Subscribe(this, &DragJournal::Finish);
  }
};

TEST(Dragging, ChannelsInOrderAndRopesFollowEachMove) {
  Board b;
  DragJournal j;
  j.Attach();
  b.Load(*MakeLevel({{150, 300}, {570, 300}}, {{0, 1}}));
  GameObject* rope = b.logic->ropes()[0];
  b.runner.PointerDown(b.Cat(1)->transform().position());
  b.runner.Step();
  b.runner.PointerMove(b.Screen(570, 500));
  b.runner.Step();
  // Checked while the pointer is still down: the rope's centre must already be halfway between
  // level heights 300 and 500, not only after the drop.
  EXPECT_NEAR(rope->transform().position().y, (b.Screen(150, 300).y + b.Screen(570, 500).y) / 2, 1e-2);
  b.runner.PointerUp(b.Screen(570, 500));
  b.runner.Step();
  // The release is reported before the end of the drag, and begin needs a move as well as a press.
  EXPECT_EQ(j.log, (std::vector<std::string>{"down", "begin", "drag", "up", "finish"}));
}

TEST(Dragging, PressAndReleaseInPlaceIsPressedThenIdleWithoutADropCheck) {
  Board b;
  DragJournal j;
  j.Attach();
  b.Load(*MakeLevel({{150, 300}, {570, 300}}, {{0, 1}}));
  b.runner.PointerDown(b.Cat(0)->transform().position());
  b.runner.Step();
  EXPECT_EQ(b.logic->animationState(), CoreCatAnimationStates::Pressed);
  b.runner.PointerUp(b.Cat(0)->transform().position());
  b.runner.Step();
  EXPECT_EQ(b.logic->animationState(), CoreCatAnimationStates::Idle);
  // The pointer never moves, so neither begin nor finish is raised, and the drop check that
  // follows a finished drag does not run.
  EXPECT_EQ(j.log, (std::vector<std::string>{"down", "up"}));
}

// Margins 20, 150, 20, 150 on a 100-unit cat: 70 < x < 650 and 200 < y < 1080.
TEST(Dragging, BoundsHoldTheAxisThatLeavesThemOnly) {
  Board b;
  // The limits are the margins plus half the cat: 20 + 50 = 70 and 720 - 20 - 50 = 650 across, 150
  // + 50 = 200 and 1280 - 150 - 50 = 1080 in height.
  b.Load(*MakeLevel({{600, 640}}, {}));
  GameObject* cat = b.Cat(0);
  b.runner.PointerDown(b.Screen(600, 640));
  b.runner.Step();
  b.runner.PointerMove(b.Screen(640, 600));
  b.runner.Step();
  EXPECT_NEAR(cat->transform().position().x, 640, 1e-3);
  b.runner.PointerMove(b.Screen(660, 500));  // x leaves the bounds, y still follows
  b.runner.Step();
  // x stays at 640, the last position accepted, and is not clamped to the limit of 650.
  EXPECT_NEAR(cat->transform().position().x, 640, 1e-3);
  EXPECT_NEAR(cat->transform().position().y, b.Screen(0, 500).y, 1e-3);
  // Level y 100 is board y 1180, above the limit of 1080, so the height from the previous move is
  // kept while x goes to 500.
  b.runner.PointerMove(b.Screen(500, 100));  // y leaves, x follows
  b.runner.Step();
  EXPECT_NEAR(cat->transform().position().x, 500, 1e-3);
  EXPECT_NEAR(cat->transform().position().y, b.Screen(0, 500).y, 1e-3);
  b.runner.PointerUp(b.Screen(500, 100));
  b.runner.Step();
}

}  // namespace
