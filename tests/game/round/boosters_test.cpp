/*
 * Plays live rounds through the runner to check the booster badges, the cut drag, the time tap and
 * the rewarded-ad request behind an empty time booster. Each test builds a BoosterGame, acts with
 * the pointer or the ads stub, advances the runner, then reads back counts, ropes, timer and shown
 * ads. The counts sit in a singleton that outlives a test, so the fixture sets them anew before it
 * opens the round.
 */
#include <gtest/gtest.h>

#include "engine/input/input.h"
#include "engine/services/analytics.h"
#include "game/common/GameEventsManager.h"
#include "game/data/UserBoostersContainer.h"
#include "game/stats/AdsService.h"
#include "game_fixture.h"

namespace {

constexpr int kCut = 1, kTime = 2;

struct BoosterGame : test::Game {
  CoreGameController* round;
  explicit BoosterGame(int level = 7, int cut = 2, int time = 2) {
    // Emptying the container first matters because ChangeBoosterCountById adds a delta: only from
    // zero do cut and time become the exact counts.
    UserBoostersContainer::Instance().SetModels({});
    UserBoostersContainer::Instance().ChangeBoosterCountById(kCut, cut);
    UserBoostersContainer::Instance().ChangeBoosterCountById(kTime, time);
    round = OpenRound(level);
    runner->Advance(2.0);  // past the countdown
  }
  engine::GameObject* Panel(const char* path) { return round->gameObject().Find(std::string("BoostersPanel/") + path); }
  void TapTimeBooster() { runner->Tap(Panel("TimeBooster")->transform().position()); }
  // Drags the scissors onto a rope and holds them there over a few fixed steps.
  void CutRope(engine::GameObject* rope) {
    // Both positions are read before the press, since the drag moves the scissors away from their
    // start.
    engine::Vec2 from = Panel("CutBooster")->transform().position(), to = rope->transform().position();
    runner->PointerDown(from);
    runner->Step();
    for (int i = 1; i <= 6; ++i) {
      // The float division gives even steps: i = 3 is halfway, i = 6 lands exactly on the rope.
      // Integer division would stay at the start until the last step.
      runner->PointerMove(engine::Vec2::Lerp(from, to, i / 6.0f));
      runner->Step();
    }
    runner->Advance(0.1);
    runner->PointerUp(to);
    runner->Step();
  }
};

TEST(BoosterBadges, CountTextsAndTheAdsPicture) {
  BoosterGame g;
  auto* count = g.Panel("TimeBooster/Badge/Count")->GetComponent<engine::Text>();
  auto* bg = g.Panel("TimeBooster/Badge/CountBg")->GetComponent<engine::Image>();
  EXPECT_EQ(count->text, "2");
  // 2 + 148 = 150, which no longer fits two digits.
  UserBoostersContainer::Instance().ChangeBoosterCountById(kTime, 148);
  EXPECT_EQ(count->text, "99+");
  EXPECT_EQ(bg->sprite, g.round->boosterNormalSprite);
  // 150 - 500 goes far below zero, and the badge must then look like an empty one, with no
  // negative number.
  UserBoostersContainer::Instance().ChangeBoosterCountById(kTime, -500);
  EXPECT_EQ(count->text, "");
  EXPECT_FALSE(count->gameObject().activeSelf());
  EXPECT_EQ(bg->sprite, g.round->boosterAdsSprite);
}

TEST(CutBooster, ACutHidesTheRopeAndSpendsOneWithoutBoostersNothingIsCut) {
  BoosterGame g;
  auto ropes = g.round->board()->ropes();
  ASSERT_FALSE(ropes.empty());
  auto shown = [&] { return std::count_if(ropes.begin(), ropes.end(), [](auto* r) { return r->activeSelf(); }); };
  const auto before = shown();
  // The scissors cut the rope they last touched: one rope goes.
  g.CutRope(ropes[0]);
  EXPECT_EQ(shown(), before - 1);
  EXPECT_EQ(UserBoostersContainer::Instance().GetBoostersCountById(kCut), 1);
  EXPECT_TRUE(g.round->cutEffect->activeSelf());
  EXPECT_EQ(g.Panel("CutBooster")->transform().anchoredPosition, (engine::Vec2{150, 0})) << "the scissors go back";

  // The first cut left 1 of 2, so this brings the count to 0. The effect is still active from that
  // cut and has to be switched off, or the check below would pass without a second play.
  UserBoostersContainer::Instance().ChangeBoosterCountById(kCut, -1);
  g.round->cutEffect->SetActive(false);
  ASSERT_GT(ropes.size(), 1u);
  g.CutRope(ropes[1]);
  EXPECT_EQ(shown(), before - 1) << "no booster: nothing is cut";
  EXPECT_TRUE(g.round->cutEffect->activeSelf()) << "the effect still plays";
  EXPECT_EQ(UserBoostersContainer::Instance().GetBoostersCountById(kCut), 0);
}

TEST(TimeBooster, AtHighestLevelFourItWorksWithNone) {
  BoosterGame g(4, 0, 0);
  g.runner->Advance(4.0);
  // With only 5 left, a reading above 50 must come from the booster.
  g.round->timer()->SetTimeLeft(5);
  g.TapTimeBooster();
  EXPECT_GT(g.round->timer()->GetTimeLeft(), 50);
  EXPECT_EQ(UserBoostersContainer::Instance().GetBoostersCountById(kTime), 0);
}

TEST(TimeBooster, RewardedAdsPayOnlyForTheirOwnRewardedAd) {
  // No ad available: the request gives up after about ten seconds and pays nothing.
  {
    BoosterGame g(7, 0, 0);
    g.TapTimeBooster();
    EXPECT_TRUE(g.round->boosters()->AdRequestUnderWay());
    g.TapTimeBooster();
    g.runner->Advance(11);
    EXPECT_FALSE(g.round->boosters()->AdRequestUnderWay());
    EXPECT_TRUE(g.ads->shownPlacements.empty());
    EXPECT_EQ(UserBoostersContainer::Instance().GetBoostersCountById(kTime), 0);
  }
  // An ad closed without reward pays nothing and releases the lock.
  {
    BoosterGame g(7, 0, 0);
    g.ads->available = true;
    g.ads->onShow = [&](const std::string&) { g.ads->PlayAd(false); };
    g.TapTimeBooster();
    g.runner->Advance(1);
    EXPECT_FALSE(g.round->boosters()->AdRequestUnderWay());
    EXPECT_EQ(g.ads->shownPlacements.size(), 1u);
    EXPECT_EQ(UserBoostersContainer::Instance().GetBoostersCountById(kTime), 0);
    // The flags of that ad do not pay the next request.
    g.ads->onShow = nullptr;
    // With the hook cleared, this ad is shown but not finished, so the request stays open until
    // PlayAd(true).
    g.TapTimeBooster();
    g.runner->Advance(1);
    EXPECT_TRUE(g.round->boosters()->AdRequestUnderWay()) << "waits for its own ad";
    g.ads->PlayAd(true);
    g.runner->Advance(0.3);
    EXPECT_FALSE(g.round->boosters()->AdRequestUnderWay());
    // The reward adds one and its use takes one, so the count ends at 0. The margin of 1 covers
    // the time run since the refill.
    EXPECT_GT(g.round->timer()->GetTimeLeft(), g.round->timer()->timerCapacity - 1) << "the paid booster is used at once";
    EXPECT_EQ(UserBoostersContainer::Instance().GetBoostersCountById(kTime), 0);
  }
}

TEST(TimeBooster, ASecondTapWhileARequestIsUnderWayStartsNoSecond) {
  BoosterGame g(7, 0, 0);
  // No onShow hook finishes the ad, so the first request is still open at the second tap.
  g.ads->available = true;
  g.TapTimeBooster();
  g.runner->Advance(0.5);
  g.TapTimeBooster();
  g.runner->Advance(0.5);
  EXPECT_EQ(g.ads->shownPlacements.size(), 1u);
}

}  // namespace
