/*
 * Plays figure animations on a SkeletonAnimation in a headless runner and checks its tracks,
 * queue, completion callbacks and pose. The fixture parses a small figure from text and notes each
 * completion with the runner's clock, so tests compare what ended and in which frame. Tracks
 * advance only when the runner steps, whereas a request to set an animation changes the current
 * entry at once. Further tests evaluate the motion presets directly, without a scene, and load
 * figures from a temporary assets folder through scene fields.
 */
#include "engine/anim/skeleton_animation.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/object/scene.h"
#include "engine/res/assets.h"
#include "engine/runner.h"
#include "engine/scene/scene_loader.h"

using engine::FigureData;
using engine::FigureMotion;
using engine::GameObject;
using engine::HeadlessRunner;
using engine::SkeletonAnimation;
using engine::TrackEntry;

namespace {

// The durations of 1, 0.5 and 2 s are whole multiples of the 0.25 s frame used by Play, so
// animations can end exactly on a frame edge.
constexpr const char* kCat = R"({"animations": {
  "Idle": {"duration": 1, "motion": "bob"},
  "Tear": {"duration": 0.5, "motion": "shake"},
  "Win": {"duration": 2, "motion": "jump", "amplitude": 2}}})";

class SkeletonTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GameObject& o = r.scene().CreateObject("SpineCat");
    cat = o.AddComponent<SkeletonAnimation>();
    cat->SetFigure(FigureData::Parse(kCat, "figures/cat.json"));
    cat->onComplete.Subscribe(this, &SkeletonTest::OnComplete);
  }
  // Unsubscribes with the same object and method pair that subscribed. The runner is a member of
  // the fixture, so the scene and its cat still exist at this point.
  void TearDown() override { cat->onComplete.Unsubscribe(this, &SkeletonTest::OnComplete); }
  // The time is that of the frame in which the callback ran, not the exact end of the animation.
  // Tear ending at 0.5 s inside a frame that closes at 0.75 is noted as "Tear@75".
  void OnComplete(TrackEntry& e) { completed.push_back(e.animationName() + "@" + std::to_string(int(r.time() * 100))); }
  // Frames of 0.25 s, the same at any rate the runner might be driven at.
  void Play(double seconds) {
    // Rounds up to whole frames: 2.5 s is ten steps. The small tolerance keeps a rounding error in
    // the sum from adding one more.
    for (double t = 0; t < seconds - 1e-9; t += 0.25) r.Step(0.25);
  }

  HeadlessRunner r;
  SkeletonAnimation* cat = nullptr;
  std::vector<std::string> completed;  // "name@time in hundredths"
};

TEST_F(SkeletonTest, LoopingCompletesEveryCycleAndAOneShotOnceThenHolds) {
  auto idle = cat->SetAnimation(0, "Idle", true);
  ASSERT_TRUE(idle);
  Play(2.5);
  EXPECT_EQ(completed, (std::vector<std::string>{"Idle@100", "Idle@200"}));
  EXPECT_EQ(cat->CurrentAnimationName(0), "Idle");
  // The entry has run for 2.5 s; for a loop this time is folded into the cycle, which leaves 0.5.
  EXPECT_FLOAT_EQ(idle->animationTime(), 0.5f);

  completed.clear();
  auto tear = cat->SetAnimation(0, "Tear", false);  // replaces Idle at once
  Play(1.5);
  // Tear starts at 2.5 s and ends at 3.0; the further second up to 4.0 must not complete it again.
  EXPECT_EQ(completed, (std::vector<std::string>{"Tear@300"}));
  EXPECT_EQ(cat->GetCurrent(0), tear);  // stays current, on its last pose
  EXPECT_TRUE(tear->isComplete());
  EXPECT_FLOAT_EQ(tear->animationTime(), 0.5f);
  EXPECT_EQ(cat->pose(), engine::FigurePose{});
}

TEST_F(SkeletonTest, QueuedAnimationsFollowTheEndOrTheirDelay) {
  cat->SetAnimation(0, "Tear", false);
  auto idle = cat->AddAnimation(0, "Idle", true, 0);  // after Tear ends at 0.5
  // A positive delay counts from the start of the entry before it, not from its end. Idle begins
  // at 0.5 s, so Win begins at 2.0, exactly where the three calls below (0.25, 0.5 and 1.25 s)
  // arrive, and its track time is therefore 0.
  cat->AddAnimation(0, "Win", false, 1.5f);           // once Idle has played 1.5 s
  r.Step(0.25);
  EXPECT_EQ(cat->CurrentAnimationName(), "Tear");
  r.Step(0.5);  // Tear ends mid-frame: Idle gets the remaining 0.25 s
  EXPECT_EQ(cat->GetCurrent(0), idle);
  EXPECT_FLOAT_EQ(idle->trackTime(), 0.25f);
  Play(1.25);
  EXPECT_EQ(cat->CurrentAnimationName(), "Win");
  EXPECT_FLOAT_EQ(cat->GetCurrent(0)->trackTime(), 0);
  EXPECT_EQ(completed, (std::vector<std::string>{"Tear@75", "Idle@150"}));  // in the frames they ended in

  // On an empty track a queued animation starts now, or after its delay.
  auto late = cat->AddAnimation(1, "Tear", false, 0.5f);
  // The entry is current at once but holds at 0 until its delay is used up: of the 0.75 s stepped
  // below, 0.5 is waiting and 0.25 is playing.
  EXPECT_EQ(cat->GetCurrent(1), late);
  r.Step(0.25);
  EXPECT_FLOAT_EQ(late->trackTime(), 0);
  r.Step(0.5);
  EXPECT_FLOAT_EQ(late->trackTime(), 0.25f);

  // Queued behind a looping entry: at the end of the cycle in progress.
  cat->SetAnimation(2, "Idle", true);
  Play(1.5);
  // Idle is at 1.5 s, so its cycle in progress ends at 2.0. It still plays at 1.75, and at 2.25
  // the next entry has had 0.25 s.
  auto next = cat->AddAnimation(2, "Win", true, 0);
  Play(0.25);
  EXPECT_EQ(cat->CurrentAnimationName(2), "Idle");
  Play(0.5);
  EXPECT_EQ(cat->GetCurrent(2), next);
  EXPECT_FLOAT_EQ(next->trackTime(), 0.25f);
}

TEST_F(SkeletonTest, TimeScalesMultiply) {
  cat->timeScale = 2;
  auto win = cat->SetAnimation(0, "Win", true);
  win->timeScale = 1.5f;  // 2 s at 3× speed: completes every 2/3 s
  Play(1.5);
  // 1.5 s times 2 times 1.5 gives 4.5 s on the track, which passes the 2 s duration twice.
  EXPECT_FLOAT_EQ(win->trackTime(), 4.5f);
  EXPECT_EQ(completed.size(), 2u);
  cat->timeScale = 0;  // paused figure
  Play(1);
  EXPECT_FLOAT_EQ(win->trackTime(), 4.5f);
}

TEST_F(SkeletonTest, AnimationsAreTheFiguresOwnAndUnknownOnesAreRefused) {
  EXPECT_TRUE(cat->HasAnimation("Idle"));
  EXPECT_FALSE(cat->HasAnimation("CatWinStage"));
  cat->SetAnimation(0, "Idle", true);
  // An unknown name gives a null entry, so callers must check the result before they set anything
  // on it.
  EXPECT_EQ(cat->SetAnimation(0, "CatWinStage", true), nullptr);
  EXPECT_EQ(cat->AddAnimation(0, "CatWinStage", true, 0), nullptr);
  EXPECT_EQ(cat->CurrentAnimationName(0), "Idle");  // the refused request changed nothing
  EXPECT_EQ(cat->CurrentAnimationName(5), "");
}

TEST_F(SkeletonTest, ClearTracksKeepsThePoseUntilTheSetupPose) {
  cat->SetAnimation(0, "Win", false);
  cat->AddAnimation(0, "Idle", true, 0);
  Play(0.5);
  const engine::FigurePose mid = cat->pose();
  EXPECT_GT(mid.offset.y, 0);  // in the air

  cat->ClearTracks();
  // Three seconds is longer than the 1.5 s Win had left, so a track that was still running would
  // have reported its completion.
  Play(3);
  EXPECT_EQ(cat->CurrentAnimationName(0), "");
  EXPECT_TRUE(completed.empty());  // neither Win nor the queued Idle plays on
  EXPECT_EQ(cat->pose(), mid);
  cat->SetToSetupPose();
  EXPECT_EQ(cat->pose(), engine::FigurePose{});
}

TEST_F(SkeletonTest, CompletionHandlersMayStartTheNextAnimation) {
  // As an idle cat does: each time a sad animation ends, start another once.
  int started = 0;
  // The handler replaces the entry whose completion is being reported, so the component must cope
  // with its track changing during the callback. Odd counts start Idle and even ones Tear.
  cat->onComplete.Subscribe(this, &started, [&](TrackEntry&) {
    ++started;
    cat->SetAnimation(0, started % 2 ? "Idle" : "Tear", false);
  });
  cat->SetAnimation(0, "Tear", false);
  Play(1.75);  // Tear ends at 0.5, Idle runs from the next frame to 1.5, then Tear again
  EXPECT_EQ(completed, (std::vector<std::string>{"Tear@50", "Idle@150"}));
  EXPECT_EQ(cat->CurrentAnimationName(), "Tear");
  // The handler refers to a local variable, so it has to be removed before the test returns.
  cat->onComplete.Unsubscribe(this, &started);
}

TEST(FigureMotion, EveryPresetRestsAtTheEndsAndMovesBetween) {
  const FigureMotion all[] = {FigureMotion::Bob,  FigureMotion::Pulse,  FigureMotion::Shake, FigureMotion::Sway,
                              FigureMotion::Spin, FigureMotion::Squash, FigureMotion::Jump};
  const engine::FigurePose rest;
  for (FigureMotion m : all) {
    const char* name = engine::FigureMotionName(m);
    FigureMotion parsed;
    // The name of each preset must parse back to the same value, since figure files refer to
    // motions by name.
    ASSERT_TRUE(engine::ParseFigureMotion(name, parsed));
    EXPECT_EQ(parsed, m);
    // Both ends of the 1.2 s cycle must match the rest pose, otherwise a figure would jump when a
    // loop wraps or a one-shot holds its last pose.
    for (float t : {0.0f, 1.2f}) {
      const engine::FigurePose p = engine::EvaluateFigureMotion(m, t, 1.2f);
      EXPECT_NEAR(p.offset.x, 0, 1e-4) << name << " at " << t;
      EXPECT_NEAR(p.offset.y, 0, 1e-4) << name << " at " << t;
      EXPECT_NEAR(p.scale.x, 1, 1e-4) << name << " at " << t;
      EXPECT_NEAR(p.scale.y, 1, 1e-4) << name << " at " << t;
      EXPECT_NEAR(p.rotation, 0, 1e-3) << name << " at " << t;
    }
    const engine::FigurePose quarter = engine::EvaluateFigureMotion(m, 0.25f, 1.2f);
    EXPECT_FALSE(quarter == rest) << name;
    const engine::FigurePose big = engine::EvaluateFigureMotion(m, 0.25f, 1.2f, 2);
    // Spin is left out because this test does not require its pose to depend on the amplitude.
    if (m != FigureMotion::Spin) {
      EXPECT_FALSE(big == quarter) << name << " ignores its amplitude";
    }
  }
  EXPECT_EQ(engine::EvaluateFigureMotion(FigureMotion::None, 0.3f, 1), rest);
  // A duration of zero must give the rest pose, although it leaves no cycle to measure the time
  // against.
  EXPECT_EQ(engine::EvaluateFigureMotion(FigureMotion::Bob, 0.3f, 0), rest);
}

class FigureFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() / ("kp-figures-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_ / "figures");
    std::filesystem::create_directories(dir_ / "Resources/Sprites");
    std::ofstream(dir_ / "Resources/Sprites/cat.svg")
        << R"(<svg xmlns="http://www.w3.org/2000/svg" width="80" height="60"></svg>)";
    std::ofstream(dir_ / "Resources/Sprites/cat_eyes.svg")
        << R"(<svg xmlns="http://www.w3.org/2000/svg" width="80" height="60"></svg>)";
    // Idle names neither a motion nor a sprite of its own, so it shows the figure's sprite; Eyes
    // brings its own. Sprite paths omit both the "Resources" folder and the extension.
    std::ofstream(dir_ / "figures/cat.json") << R"({"sprite": "Sprites/cat", "animations": {
      "Idle": {"duration": 1},
      "Eyes": {"duration": 1, "motion": "pulse", "sprite": "Sprites/cat_eyes"}}})";
    std::ofstream(dir_ / "figures/broken.json")
        << R"({"animations": {"Idle": {"duration": 1, "motion": "wobble"}}})";
    engine::SetAssetsRoot(dir_.string());
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::filesystem::path dir_;
};

TEST_F(FigureFiles, SceneFieldsLoadTheFigureAndTheRendererSeesTheAnimationsSprite) {
  HeadlessRunner r;
  GameObject& o = engine::SceneLoader::LoadObjectText(
      r.scene(),
      R"({"name": "Cat", "components": [{"type": "SkeletonAnimation", "figure": "figures/cat", "animation": "Eyes"}]})",
      "scenes/cat.json");
  auto* cat = o.GetComponent<SkeletonAnimation>();
  EXPECT_EQ(cat->figure, FigureData::Load("figures/cat"));
  EXPECT_EQ(cat->CurrentAnimationName(), "Eyes");  // started when it woke, looping
  ASSERT_TRUE(cat->sprite());
  EXPECT_EQ(cat->sprite()->path(), "Sprites/cat");  // not posed yet
  // The sprite follows the pose, so it changes in the update and not when the animation is set.
  // The same holds on the way back to Idle below.
  r.Step(0.25);
  EXPECT_EQ(cat->sprite()->path(), "Sprites/cat_eyes");
  EXPECT_GT(cat->pose().scale.x, 1);
  cat->SetAnimation(0, "Idle", true);
  r.Step(0.25);
  EXPECT_EQ(cat->sprite()->path(), "Sprites/cat");

  try {
    engine::SceneLoader::LoadObjectText(
        r.scene(), R"({"name": "Bad", "components": [{"type": "SkeletonAnimation", "figure": "figures/broken"}]})",
        "scenes/bad.json");
    FAIL() << "a broken figure loads";
  } catch (const engine::SceneLoadError& e) {
    const std::string what = e.what();
    EXPECT_NE(what.find("scenes/bad.json"), std::string::npos) << what;
    // The scene error must carry the whole trail, from the scene down to the figure file, the
    // animation and the motion it could not read.
    EXPECT_NE(what.find("figures/broken.json: animation \"Idle\": unknown motion \"wobble\""), std::string::npos)
        << what;
  }
}

}  // namespace
