/*
 * Drives UIFader frame by frame and checks a canvas group's opacity both during and after frames.
 * The fixture makes two faders and a panel and runs one frame before each test, so the faders have
 * started by then. The fades are timed in whole frames, and a shared counter tells whether and how
 * often the finishing callback ran.
 */
#include "game/common/UIFader.h"

#include <gtest/gtest.h>

#include "engine/runner.h"
#include "game/app/GameTypes.h"

namespace {

// Notes the group's opacity late in every frame, after its routines, before its end.
class AlphaProbe : public engine::Behaviour {
  ENGINE_COMPONENT(AlphaProbe)
 public:
  engine::CanvasGroup* group = nullptr;
  std::vector<float> seen;
  void LateUpdate() override { seen.push_back(group->alpha); }
};

struct UIFade : ::testing::Test {
  static constexpr double kFrame = 0.125;  // exact in binary: frame times add up exactly
  engine::HeadlessRunner runner;
  UIFader* fader = nullptr;
  engine::CanvasGroup* group = nullptr;
  int callbacks = 0;

  void SetUp() override {
    RegisterGameTypes();
    fader = runner.scene().CreateObject("Fader").AddComponent<UIFader>();
    // A second fader gives the instance test something to tell apart: the later one must not
    // replace the first.
    runner.scene().CreateObject("LaterFader").AddComponent<UIFader>();
    group = runner.scene().CreateObject("Panel").AddComponent<engine::CanvasGroup>();
    runner.Step(kFrame);
  }
  UIFader::Callback Count() {
    return [this] { ++callbacks; };
  }
};

TEST_F(UIFade, TheFirstFaderToStartIsTheInstance) { EXPECT_EQ(UIFader::Instance(), fader); }

TEST_F(UIFade, FirstValueAtOnceThenOneValuePerFrameAtItsEndUpToExactlyTheEnd) {
  auto* probe = group->gameObject().AddComponent<AlphaProbe>();
  probe->group = group;
  // One frame runs with the probe in place, and clearing its list afterwards leaves just the
  // values of the six frames under test.
  runner.Step(kFrame);
  probe->seen.clear();

  fader->StartCoroutine(UIFader::FadeCanvasGroup(group, 0.3f, 1.0f, 0.5f, Count()));
  EXPECT_FLOAT_EQ(group->alpha, 0.3f);
  std::vector<float> afterFrames;
  for (int i = 0; i < 6; ++i) {
    runner.Step(kFrame);
    afterFrames.push_back(group->alpha);
  }
  // Each frame adds 0.7 × 0.125 / 0.5 = 0.175, so the end is reached in the fourth frame and the
  // last two must change nothing.
  const std::vector<float> expected = {0.475f, 0.65f, 0.825f, 1.0f, 1.0f, 1.0f};
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_FLOAT_EQ(afterFrames[i], expected[i]) << i;
  EXPECT_EQ(group->alpha, 1.0f);
  EXPECT_EQ(callbacks, 1);
  // Inside a frame the group still shows the previous frame's value.
  const std::vector<float> during = {0.3f, 0.475f, 0.65f, 0.825f, 1.0f, 1.0f};
  ASSERT_EQ(probe->seen.size(), during.size());
  for (std::size_t i = 0; i < during.size(); ++i) EXPECT_FLOAT_EQ(probe->seen[i], during[i]) << i;
}

TEST_F(UIFade, FadeOutGoesFromTheCurrentOpacityToZeroInHalfASecond) {
  group->alpha = 0.8f;
  fader->FadeOut(group, Count());
  EXPECT_FLOAT_EQ(group->alpha, 0.8f);
  runner.Step(kFrame);
  EXPECT_FLOAT_EQ(group->alpha, 0.6f);
  // A quarter of 0.8 goes each frame: 0.6 is left after the first and 0 after three more, run here
  // at 1 / 0.125 = 8 frames a second.
  runner.Advance(3 * kFrame, 1 / kFrame);
  EXPECT_EQ(group->alpha, 0.0f);
  EXPECT_EQ(callbacks, 1);
}

TEST_F(UIFade, WithoutAGroupThereIsNoCallBack) {
  // Missing at the start: the fade ends after one frame.
  engine::Coroutine missing = fader->FadeIn(nullptr, Count());
  EXPECT_TRUE(missing.IsRunning());
  runner.Step(kFrame);
  EXPECT_FALSE(missing.IsRunning());

  // Gone mid-fade: the fade keeps looking for it.
  engine::Coroutine gone = fader->FadeIn(group, Count());
  runner.Step(kFrame);
  runner.scene().DestroyImmediate(&group->gameObject());
  runner.Advance(2, 1 / kFrame);
  EXPECT_TRUE(gone.IsRunning());
  EXPECT_EQ(callbacks, 0);
}

}  // namespace
