/*
 * Checks which progress values a tween hands to its callback, at what game times, and that it
 * stops with its owner. Mover waits out a delay, then awaits the tween while recording a sample
 * per callback, and sets finished only after the tween has ended. The tests step through frames
 * and judge the recorded samples.
 */
#include "engine/time/tween.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/object/scene.h"
#include "engine/runner.h"

namespace {

struct Sample {
  double time;
  float progress;
};

class Mover : public engine::Behaviour {
  ENGINE_COMPONENT(Mover)
 public:
  std::vector<Sample> samples;
  bool finished = false;
  engine::Routine Fly(double delay, double seconds, engine::Ease::Function ease) {
    co_await engine::WaitSeconds(delay);
    // The progress passed in has already gone through the ease, so the samples hold curve values
    // and not the share of time elapsed.
    auto fly = engine::Tween(seconds, [this](float p) { samples.push_back({engine::Time::time(), p}); }, ease);
    co_await fly;
    finished = true;
  }
};

TEST(Tweens, RunFromTheDueMomentWithTheirEaseAndEndExactlyAtOne) {
  engine::HeadlessRunner r;
  auto* m = r.scene().CreateObject("Face").AddComponent<Mover>();
  m->StartCoroutine(m->Fly(0.2, 0.5, engine::Ease::InQuint));
  // 100 frames a second: the wait is due at 0.2, the tween ends at 0.7.
  for (int i = 0; i < 100 && !m->finished; ++i) r.Step(0.01);
  ASSERT_TRUE(m->finished);
  ASSERT_GE(m->samples.size(), 3u);
  EXPECT_FLOAT_EQ(m->samples.front().progress, 0) << "the start is applied when the tween begins";
  EXPECT_NEAR(m->samples.back().time, 0.7, 1e-6) << "it ends on the first frame its time is up";
  // Compared exactly, unlike the times: whatever the tween moves must land on its target without a
  // rounding remainder.
  EXPECT_EQ(m->samples.back().progress, 1.0f);
  // Half way is 0.2 + 0.5 / 2 = 0.45 s. The frame is looked up with a tolerance because summed
  // steps of 0.01 are not exact.
  auto half = std::find_if(m->samples.begin(), m->samples.end(),
                           [](const Sample& s) { return std::abs(s.time - 0.45) < 1e-6; });
  ASSERT_NE(half, m->samples.end());
  EXPECT_NEAR(half->progress, 0.5f * 0.5f * 0.5f * 0.5f * 0.5f, 1e-5) << "half way the quintic curve is at 1/32";
  for (std::size_t i = 1; i < m->samples.size(); ++i)
    EXPECT_LE(m->samples[i - 1].progress, m->samples[i].progress);
}

TEST(Tweens, OfNoLengthApplyTheEndAtOnceAndStopWithTheirOwner) {
  engine::HeadlessRunner r;
  auto* instant = r.scene().CreateObject("Instant").AddComponent<Mover>();
  instant->StartCoroutine(instant->Fly(0, 0, engine::Ease::Linear));
  r.Step(0.01);
  ASSERT_TRUE(instant->finished);
  // A length of zero gives one sample at 1, with no sample at 0 before it.
  ASSERT_EQ(instant->samples.size(), 1u);
  EXPECT_EQ(instant->samples[0].progress, 1.0f);

  auto* hidden = r.scene().CreateObject("Hidden").AddComponent<Mover>();
  hidden->StartCoroutine(hidden->Fly(0, 1, engine::Ease::Linear));
  r.Advance(0.3, 60);
  const std::size_t before = hidden->samples.size();
  hidden->gameObject().SetActive(false);
  r.Advance(1.0, 60);
  EXPECT_EQ(hidden->samples.size(), before) << "a hidden owner's tween no longer moves anything";
  // The 1.3 s in total would have been enough to finish a 1 s tween, so finished stays false only
  // because hiding stopped it.
  EXPECT_FALSE(hidden->finished);
}

}  // namespace
