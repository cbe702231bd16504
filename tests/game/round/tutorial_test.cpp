// The two in-round tutorials on the shipped scene, played through the pointer:
// level 1 points at a cat that touches nothing until the first drag, level 4
// walks through its three steps and the time booster.
#include <gtest/gtest.h>

#include "engine/anim/animator.h"
#include "engine/physics/collider.h"
#include "engine/services/analytics.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "game/app/ComicsController.h"
#include "game/core/CoreGameTutorialController.h"
#include "game/core/TutorialController.h"
#include "game/data/CatsConfig.h"
#include "game/data/ConfigLevelsContainer.h"
#include "game/data/UserBoostersContainer.h"
#include "game_fixture.h"
#include "support/analytics.h"

namespace {

using engine::GameObject;
using engine::Vec2;

constexpr int kTime = CatsConfig::Boosters::BOOSTER_TYPE_TIME;

std::string StateOf(const engine::Animator* a) { return a ? std::string(a->GetCurrentAnimatorStateInfo(0).name()) : ""; }

// A level record: cats at level positions (y down from the top), ropes by index.
void SetLevel(int id, std::vector<std::vector<int>> cats, std::vector<std::vector<int>> ropes) {
  auto level = ConfigLevelsContainer::Instance().GetLevelConfigById(id);
  level->base_cats_spheres_models.clear();
  for (auto& p : cats) level->base_cats_spheres_models.push_back(std::make_shared<BaseCatSphereModel>(BaseCatSphereModel{p}));
  level->base_ropes_models.clear();
  for (auto& r : ropes) level->base_ropes_models.push_back(std::make_shared<BaseRopeModel>(BaseRopeModel{r}));
}

// --- level 1 -------------------------------------------------------------------

struct CoreTutorialGame : test::Game {
  CoreGameTutorialController* round = nullptr;
  void Open() {
    round = dynamic_cast<CoreGameTutorialController*>(OpenRound(1));
    runner->Step();
    // The intro comics come first on this layer; the player skips them.
    if (auto* comics = scene().root().GetComponentInChildren<ComicsController>(); comics && comics->skipButton)
      runner->Tap(comics->skipButton->transform().position());
    runner->Advance(3.5);  // past the countdown
  }
  GameObject* PointedCat() const { return round->board()->catDots().back().get(); }
};

TEST(CoreTutorial, ARopeOverThePointedCatCountsOnlyOnceACatIsDragged) {
  CoreTutorialGame g;
  // Cats 0 and 1 joined across the middle; the pointed cat (the last) sits on
  // that rope, its own rope going straight down to cat 2.
  SetLevel(1, {{160, 640}, {560, 640}, {360, 1000}, {360, 640}}, {{0, 1}, {3, 2}});
  g.Open();
  ASSERT_TRUE(g.round);
  GameObject* pointed = g.PointedCat();
  auto* circle = pointed->GetComponent<engine::CircleCollider2D>();
  EXPECT_EQ(circle->radius, 0.0f);
  GameObject* across = nullptr;
  for (GameObject* r : g.round->board()->ropes())
    if (std::abs(r->transform().position().y - pointed->transform().position().y) < 1) across = r;
  ASSERT_TRUE(across);
  EXPECT_FALSE(g.round->board()->IsRopeInCollision(across)) << "the rope over the pointed cat is free";

  // A press is no drag; past the drag threshold the pointed cat has its circle again.
  const Vec2 at = g.round->board()->catDots()[2]->transform().position();
  g.runner->PointerDown(at);
  g.runner->Advance(0.1);
  EXPECT_EQ(circle->radius, 0.0f);
  EXPECT_FALSE(g.round->board()->IsRopeInCollision(across));
  g.runner->PointerMove(at + Vec2{0, -12});
  g.runner->Step();
  EXPECT_EQ(circle->radius, g.round->board()->rules().catRadius);
  EXPECT_GT(circle->radius, 0.0f);
  EXPECT_TRUE(g.round->board()->IsRopeInCollision(across)) << "now it lies over a cat";
  g.runner->PointerUp(at + Vec2{0, -12});
  g.runner->Step();
  EXPECT_FALSE(g.round->board()->isGameFinished());
}

TEST(CoreTutorial, ThePointedCatPulsesUntilDraggedAndTheHintLeavesWhenSolved) {
  CoreTutorialGame g;
  g.Open();
  GameObject* pointed = g.PointedCat();
  auto* pulse = pointed->GetComponent<engine::Animator>();
  EXPECT_EQ(StateOf(pulse), "CoreGame_Cat_Scale");
  EXPECT_EQ(StateOf(g.round->board()->catDots().front()->GetComponent<engine::Animator>()), "Idle");
  // The hint is on screen, next to the cat.
  GameObject* overlay = g.round->coreTutorialOverlay.get();
  ASSERT_TRUE(overlay && overlay->activeInHierarchy());
  for (GameObject* part : {g.round->arrow.get(), g.round->ellipse.get()})
    for (Vec2 c : part->transform().WorldCorners()) {
      EXPECT_GE(c.x, 0);
      EXPECT_LE(c.x, engine::Screen::width());
      EXPECT_GE(c.y, 0);
      EXPECT_LE(c.y, engine::Screen::height());
    }

  const Vec2 at = pointed->transform().position();
  g.runner->Drag(at, at + Vec2{0, -20}, 4);
  g.runner->Step();
  EXPECT_EQ(StateOf(pulse), "Idle") << "dragging the pointed cat ends its pulse";
  EXPECT_TRUE(overlay->activeSelf()) << "the hint stays until the board is solved";

  g.SolveRound(g.round);
  EXPECT_TRUE(g.round->board()->isGameFinished());
  EXPECT_FALSE(overlay->activeSelf());

  // A replay of level 1 points again.
  g.runner->Advance(2.5);
  g.Open();
  EXPECT_TRUE(g.round->coreTutorialOverlay->activeSelf());
}

TEST(CoreTutorial, TheHintKeepsToTheFormulaWhereThereIsRoomElseTurnsAround) {
  using C = CoreGameTutorialController;
  const Vec2 cat{144, 144}, arrow{120, 100}, ellipse{300, 130};
  struct Case {
    Vec2 at;
    Vec2 arrowAt, ellipseAt;
    bool mirrored, below;
  };
  const Case cases[] = {
      // The formula: arrow left of the cat, raised by half its height; the
      // bubble above it, left edges together, 15 clear.
      {{400, 600}, {400 - 132, 650}, {400 - 132 + 90, 650 + 115 + 15}, false, false},
      // The arrow would leave the screen on the left (x edge 400-132-60 < 0 at x 150): mirrored.
      {{150, 600}, {150 + 132, 650}, {150 + 132 - 90, 650 + 130}, true, false},
      // The bubble would reach into the top bar: the pair hangs below.
      {{400, 950}, {400 - 132, 900}, {400 - 132 + 90, 900 - 130}, false, true},
  };
  for (const Case& c : cases) {
    const C::HintPlacement h = C::PlaceHint(c.at, cat, arrow, ellipse);
    EXPECT_EQ(h.arrow, c.arrowAt) << c.at.x << "," << c.at.y;
    EXPECT_EQ(h.ellipse, c.ellipseAt) << c.at.x << "," << c.at.y;
    EXPECT_EQ(h.mirrored, c.mirrored);
    EXPECT_EQ(h.below, c.below);
  }
  // The arrow's left edge exactly at the screen's edge still fits.
  EXPECT_FALSE(C::PlaceHint({72 + 120, 600}, cat, arrow, ellipse).mirrored);
  EXPECT_TRUE(C::PlaceHint({72 + 120 - 1, 600}, cat, arrow, ellipse).mirrored);
}

// --- level 4 -------------------------------------------------------------------

struct TimerTutorialGame : test::Game {
  TutorialController* tutorial = nullptr;
  double shownAt = 0;
  void Open(int maxLevel = 4) {
    tutorial = dynamic_cast<TutorialController*>(OpenRound(4, maxLevel));
    shownAt = runner->time();
  }
  void TapCard() { runner->Tap({360, 640}); }
  // A touch that lasts a few frames, as a finger does.
  void Touch(Vec2 at) {
    Game::Touch(at, 2);
    runner->Step();
  }
  bool ReachStep3() { return runner->RunUntil([&] { return tutorial->readyToUse; }, 6); }
  GameObject* Object(const char* path) { return tutorial->gameObject().Find(path); }
  Vec2 TimeBooster() { return Object("BoostersPanel/TimeBooster")->transform().position(); }
};

TEST(TimerTutorial, StepOneLastsTwoSecondsThenTheFaceFliesAndTheTimerFalls) {
  TimerTutorialGame g;
  g.Open();
  ASSERT_TRUE(g.tutorial);
  EXPECT_EQ(g.tutorial->activeStep, 1);
  EXPECT_TRUE(g.tutorial->WaitsForTap());
  // Step 2 comes in the frame that reaches 2 s.
  while (g.tutorial->activeStep == 1) g.runner->Step();
  const double step2 = g.runner->time() - g.shownAt;
  EXPECT_GE(step2, TutorialController::STEP_1_DURATION);
  EXPECT_LT(step2, TutorialController::STEP_1_DURATION + 1.0 / 60);
  EXPECT_FALSE(g.tutorial->WaitsForTap());
  // The timer panel and the face are drawn above the dim.
  for (const char* path : {"Timer/TimerPanel", "TimerTutorial/CatFace"}) {
    auto* canvas = g.Object(path)->GetComponent<engine::Canvas>();
    ASSERT_TRUE(canvas) << path;
    EXPECT_TRUE(canvas->overrideSorting) << path;
  }
  // The face ends at a tenth of its size on the star that wins the cat: the
  // mark of the highest threshold (42 s of level 4's {42, 24, 0}), then step 3.
  GameObject* face = g.tutorial->catFace.get();
  const Vec2 star = g.Object("Timer/TimerPanel/StarTier1")->transform().position();
  while (g.tutorial->activeStep == 2) g.runner->Step();
  EXPECT_NEAR((face->transform().position() - star).Length(), 0, 0.01);
  EXPECT_FLOAT_EQ(face->transform().localScale.x, 0.1f);
  EXPECT_FALSE(face->activeSelf());
  auto& stars = g.tutorial->timer()->definition.defaultStarsSprites;
  EXPECT_EQ(stars.front(), g.tutorial->timerStarWithCatEnabled);
  EXPECT_NE(stars.back(), g.tutorial->timerStarWithCatEnabled);
  EXPECT_EQ(g.tutorial->timer()->definition.starDisableSprite.front(), g.tutorial->timerStarWithCatDisabled);
  // The timer falls, and the booster is asked for.
  ASSERT_TRUE(g.ReachStep3());
  EXPECT_LT(g.tutorial->timer()->GetTimeLeft(), 24.0f);
  EXPECT_TRUE(g.tutorial->useBoosterText->activeSelf());
  EXPECT_TRUE(g.tutorial->arrow->activeSelf());
  EXPECT_EQ(g.tutorial->overflow->GetComponent<engine::Image>()->sprite, g.tutorial->boosterOverflow);
  EXPECT_TRUE(g.Object("BoostersPanel")->GetComponent<engine::Canvas>()->overrideSorting);
}

TEST(TimerTutorial, TheTimerFallsBetweenTheLastTwoThresholds) {
  struct Case {
    std::vector<int> thresholds;
    float expect;
  };
  for (const Case& c : {Case{{40, 20, 0}, 10}, Case{{42, 24, 0}, 12}, Case{{0, 24, 42}, 33}, Case{{30}, 30}}) {
    TimerTutorialGame g;
    ConfigLevelsContainer::Instance().GetLevelConfigById(4)->time_limit_config = c.thresholds;
    g.Open();
    g.runner->Advance(1.0);
    g.TapCard();
    ASSERT_TRUE(g.ReachStep3());
    EXPECT_EQ(g.tutorial->timer()->GetTimeLeft(), c.expect) << c.thresholds.size() << " thresholds";
    EXPECT_FLOAT_EQ(g.tutorial->timer()->definition.timerFillImage->fillAmount(), c.expect / 60) << "the bar follows";
  }
  EXPECT_EQ(TutorialController::FallTarget({}, 17.5f), 17.5f) << "no threshold: no fall";
}

TEST(TimerTutorial, ATapOneSecondIntoStepOneStartsStepTwoAtOnceAndOnlyOnce) {
  TimerTutorialGame g;
  g.Open();
  g.runner->Advance(1.0);
  g.TapCard();
  g.runner->Step();
  EXPECT_EQ(g.tutorial->activeStep, 2);
  EXPECT_EQ(StateOf(g.tutorial->tutorialAnimator.get()), "TimerTutorial_Step2");
  // Past the two seconds: step 2 does not come again over step 3.
  g.runner->RunUntil([&] { return g.runner->time() - g.shownAt >= TutorialController::STEP_1_DURATION + 0.05; }, 2);
  EXPECT_EQ(g.tutorial->activeStep, 3);
  EXPECT_NE(StateOf(g.tutorial->tutorialAnimator.get()), "TimerTutorial_Step2");
  EXPECT_FALSE(g.tutorial->catFace->activeSelf());
}

TEST(TimerTutorial, AnyTouchUsesTheBoosterOnceThenTheClockShowsSixHundredSeconds) {
  TimerTutorialGame g;
  UserBoostersContainer::Instance().SetModels({});
  UserBoostersContainer::Instance().ChangeBoosterCountById(kTime, 2);
  g.Open();
  ASSERT_TRUE(g.ReachStep3());
  ASSERT_TRUE(g.runner->RunUntil([&] { return !g.tutorial->countdownRunning(); }, 3));
  // While the lesson waits for the press, the clock stands still, whatever
  // unpaused it: the round's start came and went.
  const float held = g.tutorial->timer()->GetTimeLeft();
  g.runner->Advance(15.0);
  EXPECT_EQ(g.tutorial->timer()->GetTimeLeft(), held);
  // The booster itself is lit above the dim; the lesson's press is a gift: it
  // costs none of the player's boosters.
  g.Touch(g.TimeBooster());
  EXPECT_TRUE(g.tutorial->tutorialCompleted);
  EXPECT_TRUE(g.tutorial->alreadyClicked);
  EXPECT_EQ(UserBoostersContainer::Instance().GetBoostersCountById(kTime), 2);
  EXPECT_EQ(g.tutorial->timer()->timerCapacity, 600);
  EXPECT_FLOAT_EQ(g.tutorial->timer()->GetTimeLeft(), 600.0f);
  EXPECT_FALSE(g.tutorial->useBoosterText->activeSelf());
  EXPECT_FALSE(g.tutorial->arrow->activeSelf());

  // The dim stays while the refill plays, and fades out after it.
  auto* refill = g.tutorial->timerAnimationObject->GetComponent<engine::Animator>();
  while (StateOf(refill) == "CoreGame_Timer_Main") {
    EXPECT_NE(StateOf(g.tutorial->tutorialAnimator.get()), "TimerTutorial_FadeOut");
    g.runner->Step();
  }
  ASSERT_TRUE(g.runner->RunUntil([&] { return !g.tutorial->TutorialShown(); }, 2));
  EXPECT_FALSE(g.Object("BoostersPanel")->GetComponent<engine::Canvas>()->overrideSorting) << "back in its place";
  EXPECT_FALSE(g.Object("Timer/TimerPanel")->GetComponent<engine::Canvas>()->overrideSorting);

  // A second use refills to the (new) capacity as any booster does, and the
  // tutorial does not set the clock again: one tick is off the 600.
  g.runner->Advance(4.0);  // the booster's own pause is over
  ASSERT_FALSE(g.tutorial->timer()->IsTimerPaused());
  g.runner->Tap(g.TimeBooster());
  g.runner->Step();
  EXPECT_EQ(UserBoostersContainer::Instance().GetBoostersCountById(kTime), 1) << "a press of the player's own costs one";
  EXPECT_FLOAT_EQ(g.tutorial->timer()->GetTimeLeft(), 600.0f - 0.05f);
}

TEST(TimerTutorial, WithNoBoosterAndNoAdOnAReplayThePromptLetsThePlayerGoOn) {
  TimerTutorialGame g;
  UserBoostersContainer::Instance().SetModels({});
  CatsConfig::App::ADS_ENABLED = false;
  g.Open(6);
  ASSERT_TRUE(g.ReachStep3());
  const float before = g.tutorial->timer()->GetTimeLeft();
  g.Touch({360, 900});
  EXPECT_TRUE(g.tutorial->tutorialCompleted);
  EXPECT_FALSE(g.tutorial->alreadyClicked) << "no booster was used";
  EXPECT_LE(g.tutorial->timer()->GetTimeLeft(), before);
  ASSERT_TRUE(g.runner->RunUntil([&] { return !g.tutorial->TutorialShown(); }, 2));
  g.SolveRound(g.tutorial);
  EXPECT_TRUE(g.tutorial->board()->isGameFinished()) << "the board takes the player's drags again";
  CatsConfig::App::ADS_ENABLED = true;
}

TEST(TimerTutorial, AShowingLeftDuringStepOneWaitsForATapTheNextTime) {
  TimerTutorialGame g;
  g.Open();
  g.runner->Advance(1.0);
  // Left (the pause popup's way to the map) and opened again.
  ScreenManagerEventManager::OnScreenLayerUpdate.Raise(Layer::CoreGame, ScreenManagerParamsModel(0, false));
  g.runner->Advance(1.5);  // the pending step 2 of the hidden layer must not come
  EXPECT_EQ(g.tutorial->activeStep, 1);
  g.Open();
  EXPECT_TRUE(g.tutorial->TutorialShown());
  g.runner->Advance(3.0);
  EXPECT_EQ(g.tutorial->activeStep, 1);
  EXPECT_TRUE(g.tutorial->WaitsForTap());
  g.TapCard();
  g.runner->Step();
  EXPECT_EQ(g.tutorial->activeStep, 2);
}

TEST(Tutorials, EachSendsItsOwnLoadedEvent) {
  struct Case {
    int level;
    std::vector<std::pair<std::string, std::string>> sent, notSent;
  };
  const Case cases[] = {
      {1, {{"tutorials", "tutorials_core_tutorial_loaded"}},
       {{"tutorials", "tutorials_time_booster_tutorial_loaded"}, {"new_users", "new_users_time_booster_tutorial_loaded"}}},
      {4, {{"tutorials", "tutorials_time_booster_tutorial_loaded"}, {"new_users", "new_users_time_booster_tutorial_loaded"}},
       {{"tutorials", "tutorials_core_tutorial_loaded"}}},
  };
  for (const Case& c : cases) {
    test::Game g;
    g.OpenRound(c.level);
    auto* rec = dynamic_cast<engine::RecordingAnalytics*>(engine::Services::Current().analytics.get());
    ASSERT_TRUE(rec);
    for (const auto& e : c.sent) EXPECT_GT(test::Sent(e.first, e.second), 0) << c.level << " " << e.second;
    for (const auto& e : c.notSent) EXPECT_EQ(test::Sent(e.first, e.second), 0) << c.level << " " << e.second;
    rec->events.clear();
  }
}

}  // namespace
