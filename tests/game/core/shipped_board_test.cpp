// The board on the shipped templates: cat dots with their figures, ropes with
// their pictures, the timer panel and the "wow" effect.
#include <gtest/gtest.h>

#include <filesystem>

#include "board_fixture.h"
#include "engine/anim/animator.h"
#include "engine/anim/skeleton_animation.h"
#include "engine/audio/audio_device.h"
#include "engine/res/assets.h"
#include "engine/scene/scene_loader.h"
#include "game/audio/AudioManager.h"
#include "game/common/GameEventsManager.h"
#include "game/core/CoreGameController.h"
#include "game/core/TimerLogicHandler.h"
#include "game/data/UserBoostersContainer.h"

using engine::GameObject;

namespace {

// Sets up the board from the shipped templates on a headless runner, with an audio manager that
// knows the two clips the tests count.
struct ShippedBoard {
  engine::HeadlessRunner runner;
  std::unique_ptr<CoreGameLogicHandler> logic;
  AudioManager* audio = nullptr;

  ShippedBoard() {
    // Game types are registered before any component or template is created, so that templates
    // naming those types can be built.
    RegisterGameTypes();
    engine::Scene& s = runner.scene();
    GameObject& audioObject = s.CreateObject("AudioManager");
    // The object stays inactive while the component is added and its clips are filled in, so the
    // manager becomes active with its clip list already complete.
    audioObject.SetActive(false);
    audio = audioObject.AddComponent<AudioManager>();
    audio->Clips = {std::make_shared<engine::AudioClip>("cat_tap", "", 0.3),
                    std::make_shared<engine::AudioClip>("core_victory", "", 1.0)};
    audioObject.SetActive(true);
    logic = CoreGameController::MakeShippedBoard(s);
  }
  // Counts the voices held by the device whose clip has this name. The unchecked cast relies on
  // the headless runtime using a NullAudioDevice.
  int Voices(const std::string& clip) {
    int n = 0;
    for (auto& [id, v] : static_cast<const engine::NullAudioDevice&>(runner.runtime().audio()).voices())
      n += v.clip->name() == clip;
    return n;
  }
};

TEST(ShippedBoard, SolvingFreesEveryCatWhichPlaysItsWinAnimation) {
  ShippedBoard b;
  auto level = test::MakeLevel({{150, 300}, {570, 900}, {150, 900}, {570, 300}}, {{0, 1}, {2, 3}});
  b.logic->InitializeGame(*level);
  b.runner.Step();
  b.runner.Step();
  ASSERT_EQ(b.logic->CountRopeCollisionsCount(), 2);
  GameObject* cat = b.logic->catDots()[3].get();
  // The touch target is the cat's Background; the drag goes through the pointer path.
  // Down past the other rope, on a path clear of the other cats (the spacing rule).
  b.runner.Drag(cat->transform().position(), {300, 330}, 12);
  b.runner.Step();
  ASSERT_TRUE(b.logic->isGameFinished());
  for (auto& dot : b.logic->catDots()) {
    GameObject* free = dot->Find("SpineCatFree");
    ASSERT_TRUE(free->activeSelf());
    auto* sk = free->GetComponent<engine::SkeletonAnimation>();
    EXPECT_EQ(sk->CurrentAnimationName(0), "CatWin");
    EXPECT_FLOAT_EQ(sk->GetCurrent(0)->timeScale, 1.5f);
    EXPECT_TRUE(sk->GetCurrent(0)->loop);
    EXPECT_FALSE(dot->Find("SpineCat")->activeSelf());
  }
  for (GameObject* rope : b.logic->ropes()) EXPECT_FALSE(rope->activeSelf());
  EXPECT_EQ(b.Voices("core_victory"), 1);
}

// The spacing rule through the pointer path: a cat dragged onto another stops
// on the spacing circle, exactly, and one pressed off-centre slides along it;
// the drop keeps the place, and the board core agrees with the scene.
TEST(ShippedBoard, ACatDraggedOntoAnotherStopsAtTheSpacing) {
  ShippedBoard b;
  // Two ropes far off cross, so no drop here solves the board.
  b.logic->InitializeGame(*test::MakeLevel({{200, 640}, {520, 640}, {360, 400}, {150, 880}, {600, 880}, {380, 780}, {380, 960}},
                                           {{0, 2}, {1, 2}, {3, 4}, {5, 6}}));
  b.runner.Step();
  const BoardRules& rules = b.logic->rules();
  const float spacing = CatSpacing(rules), width = engine::Screen::width();
  const engine::Vec2 other = b.logic->state().cats[1];
  GameObject* cat = b.logic->catDots()[0].get();
  auto boardOf = [&] { return BoardOfScreen(cat->transform().position(), width, rules); };

  // Straight onto the other cat's centre.
  b.runner.Drag(cat->transform().position(), ScreenOfBoard(other, width, rules), 12);
  b.runner.Step();
  const float d = engine::Vec2::Distance(boardOf(), other);
  EXPECT_GE(d, spacing);
  EXPECT_LT(d, spacing + 0.01f);
  EXPECT_NEAR(boardOf().y, other.y, 0.01f);
  EXPECT_LT(boardOf().x, other.x);
  EXPECT_NEAR(engine::Vec2::Distance(b.logic->state().cats[0], boardOf()), 0, 0.01f);

  // Pressed in off-centre, it slides round to the side the pointer is on.
  const engine::Vec2 inside = other + engine::Vec2{-30, 40};
  b.runner.Drag(cat->transform().position(), ScreenOfBoard(inside, width, rules), 12);
  b.runner.Step();
  const engine::Vec2 at = boardOf();
  EXPECT_GE(engine::Vec2::Distance(at, other), spacing);
  EXPECT_LT(engine::Vec2::Distance(at, other), spacing + 0.01f);
  EXPECT_NEAR((at.x - other.x) * 40, (at.y - other.y) * -30, 0.1f);  // on the ray from the centre through the pointer

  // The boundary itself: exactly the spacing is allowed, a hundredth less is not.
  BoardState s = b.logic->state();
  s.cats[0] = other - engine::Vec2{spacing, 0};
  EXPECT_TRUE(CatPlaceFree(s, 0, s.cats[0]));
  EXPECT_FALSE(CatPlaceFree(s, 0, other - engine::Vec2{spacing - 0.01f, 0}));
  EXPECT_EQ(SpacedPosition(s, 0, s.cats[0]), s.cats[0]);
}

TEST(ShippedBoard, PressAndReleaseGiveOneTapSoundAndTheCalmFigure) {
  ShippedBoard b;
  b.logic->InitializeGame(*test::MakeLevel({{200, 640}, {520, 640}}, {{0, 1}}));
  b.runner.Step();
  GameObject* cat = b.logic->catDots()[0].get();
  b.runner.PointerDown(cat->transform().position());
  b.runner.Step();
  EXPECT_EQ(b.Voices("cat_tap"), 1);
  auto* sk = cat->Find("SpineCat")->GetComponent<engine::SkeletonAnimation>();
  std::string pressed = sk->CurrentAnimationName(0);
  // The pressed figure may play either of two animations, so both names are accepted; the idle one
  // below is checked the same way.
  EXPECT_TRUE(pressed == "ClubokIdle" || pressed == "ClubokEyes") << pressed;
  b.runner.PointerUp(cat->transform().position());
  b.runner.Step();
  std::string idle = sk->CurrentAnimationName(0);
  EXPECT_TRUE(idle == "ClubokSadEyes" || idle == "ClubokSadEyesTear") << idle;
  // At most one, not exactly one: the voice may have ended by now, but the release must not have
  // started another.
  EXPECT_LE(b.Voices("cat_tap"), 1);
}

// An idle cat keeps playing sad-eyes animations one after another.
TEST(ShippedBoard, AnIdleCatChainsSadAnimations) {
  ShippedBoard b;
  b.logic->InitializeGame(*test::MakeLevel({{360, 640}}, {}));
  auto* sk = b.logic->catDots()[0]->Find("SpineCat")->GetComponent<engine::SkeletonAnimation>();
  b.runner.Advance(10);
  // Stops the test here if the track is empty, because the next line dereferences its entry.
  ASSERT_NE(sk->GetCurrent(0), nullptr);
  EXPECT_FALSE(sk->GetCurrent(0)->isComplete()) << "a new sad animation follows each completion";
}

TEST(ShippedTimerPanel, RefillAnimationCallsTheTimerBackWhenItEnds) {
  engine::HeadlessRunner runner;
  RegisterGameTypes();
  GameObject& panel =
      runner.scene().Instantiate(engine::SceneLoader::LoadTemplate(runner.scene(), "templates/timer_panel"));
  GameObject* inner = panel.Find("TimerPanel");
  TimerDefinition definition;
  definition.timerObject = inner;
  definition.timerAnimationObject = panel.Find("Refill");
  TimerLogicHandler timer(UserBoostersContainer::Instance(), definition);
  // The booster hides the panel and restarts the refill, which lives beside it.
  timer.SetPause(true);
  inner->SetActive(false);
  timer.definition.timerAnimationObject->SetActive(true);
  runner.Advance(1.0);
  EXPECT_TRUE(timer.IsTimerPaused());
  runner.Advance(0.4);
  EXPECT_FALSE(timer.IsTimerPaused());
  EXPECT_TRUE(inner->activeSelf());
}

// Every shipped template and animator loads.
TEST(ShippedAssets, EveryTemplateLoads) {
  engine::HeadlessRunner runner;
  RegisterGameTypes();
  int count = 0;
  for (auto& f : std::filesystem::directory_iterator(engine::AssetsRoot() + "/templates")) {
    if (f.path().extension() != ".json") continue;
    // Template paths are relative to the assets root and have no extension, so the stem is used:
    // timer_panel.json becomes templates/timer_panel.
    std::string path = "templates/" + f.path().stem().string();
    EXPECT_NO_THROW(engine::SceneLoader::LoadTemplate(runner.scene(), path)) << path;
    ++count;
  }
  // Without a minimum, an empty directory would pass because the loop would check nothing.
  EXPECT_GE(count, 4);
}

}  // namespace

namespace {

// The cat figures take each level's own board scale: a small board after a
// crowded one draws its cats at full size again, and the crowded one at 0.8.
TEST(ShippedBoard, TheCatFiguresTakeEachLevelsBoardScale) {
  ShippedBoard b;
  std::vector<std::pair<int, int>> crowd;
  // Fifteen cats in three rows of five, x from 130 to 490 and y from 330 to 630.
  for (int i = 0; i < 15; ++i) crowd.push_back({130 + 90 * (i % 5), 330 + 150 * (i / 5)});
  const auto crowded = test::MakeLevel(crowd, {{0, 1}});
  const auto small = test::MakeLevel({{150, 300}, {570, 900}, {150, 900}, {570, 300}}, {{0, 1}, {2, 3}});
  // The crowded level comes both before and after the small one, so a scale left over from the
  // previous level is caught in both directions.
  const std::pair<std::shared_ptr<LevelModel>, float> levels[] = {{crowded, 0.8f}, {small, 1.0f}, {crowded, 0.8f}};
  for (const auto& [level, scale] : levels) {
    // The same handler is initialized again for each level, and catDots() is read afresh
    // afterwards to get that level's cats.
    b.logic->InitializeGame(*level);
    b.runner.Step();
    for (auto& dot : b.logic->catDots()) {
      GameObject* figure = dot->Find("SpineCat");
      EXPECT_FLOAT_EQ(figure->transform().localScale.x, scale) << level->base_cats_spheres_models.size() << " cats";
    }
  }
}

}  // namespace
