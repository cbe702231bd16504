// The result screens on the shipped scene, headless, in virtual time: the
// chain of steps of each variant, the skip, the prizes, the tutorial booster,
// the relays, the arc, and where each screen's buttons lead.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/anim/figure.h"
#include "engine/anim/skeleton_animation.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "game/common/CatFigure.h"
#include "game/common/GameEventsManager.h"
#include "game/data/ConfigLevelsContainer.h"
#include "game/data/UserBoostersContainer.h"
#include "game/data/UserCatsContainer.h"
#include "game/data/UserResourcesContainer.h"
#include "game/results/VictoryScreen_Relays.h"
#include "../data/fixtures.h"
#include "result_fixture.h"

namespace {

using test::ExpectAt;
using test::ResultGame;
using test::Round;
using test::Timeline;
using test::VS;

// Probe values are texts, so expected numbers are compared in this form.
std::string S(int v) { return std::to_string(v); }

// A spot on the screen with no button at any moment (right of the cat).
constexpr engine::Vec2 kElsewhere{660, 620};

// Read live from the store. Tests take a reading first and compare differences, so they don't
// depend on what the player starts with.
int Resource(int id) { return UserResourcesContainer::Instance().GetResourceCountById(id); }
// Id 2 is the time booster in this store but the hairbrush among the resources, so this reading
// and Resource(2) must stay independent.
int TimeBoosters() { return UserBoostersContainer::Instance().GetBoostersCountById(2); }

// --- the chains -------------------------------------------------------------------

struct Expect {
  // A key of Timeline::probes. A misspelt key is never seen, and ExpectAt then fails with a time
  // of -1.
  const char* probe;
  std::string value;
  // Seconds since the layer was shown, not since the previous step.
  double at;
};

struct Chain {
  const char* name;
  ResultScreen state;
  Round round;
  std::vector<Expect> steps;
  // Probes that keep their first value until `until`.
  std::vector<const char*> still;
  // Also how long the timeline runs, so it must lie beyond the last step.
  double until;
};

// Each variant runs in its own game and is checked against absolute due times. On a first run the
// counter climbs one star at a time and ends on the total; on a replay it stands still.
TEST(ResultChains, EachVariantRunsItsStepsAtTheirTimes) {
  // The highest level is 10, so nine levels with three stars each give 27. With three stars earned
  // the counter passes 25 and 26 on its way there.
  const int t9 = Round{9, 10}.starTotal();     // 27
  const int t12 = Round{12, 13}.starTotal();   // 36
  const std::vector<Chain> chains{
      {"3 stars, level 9, first run", ResultScreen::ThreeStars, {9, 10, false, 3, true},
       {{"starLeft", "on", 1.2}, {"starCenter", "on", 1.35}, {"starRight", "on", 1.5}, {"cat", "on", 1.75},
        {"score", S(t9 - 2), 2.2}, {"paws", "13", 2.25}, {"score", S(t9 - 1), 2.35}, {"score", S(t9), 2.5},
        {"paws", "14", 2.75}, {"rewards", "on", 3.25}},
       {"next"}, 4},
      {"3 stars, level 9, replay", ResultScreen::ThreeStars, {9, 10, true, 3, true},
       {{"starRight", "on", 1.5}, {"cat", "on", 1.75}, {"rewards", "on", 2.5}},
       {"score", "paws", "next"}, 4},
      {"2 stars, level 12, first run", ResultScreen::TwoStars, {12, 13},
       {{"starLeft", "on", 1.2}, {"starRight", "on", 1.35}, {"cat", "on", 2.1}, {"paws", "13", 2.1},
        {"score", S(t12 - 1), 2.2}, {"score", S(t12), 2.35}, {"paws", "14", 2.6}, {"rewards", "on", 3.1}},
       {"starCenter", "next"}, 4},
      {"2 stars, level 12, replay", ResultScreen::TwoStars, {12, 13, true},
       {{"cat", "on", 1.85}, {"rewards", "on", 2.35}}, {"score", "paws", "starCenter"}, 4},
      {"1 star, level 9, first run", ResultScreen::OneStar, {9, 10},
       {{"starCenter", "on", 1.2}, {"paws", "13", 1.95}, {"score", S(t9), 2.2}, {"next", "on", 2.7}},
       {"starLeft", "starRight", "rewards"}, 4},
      {"1 star, level 9, replay", ResultScreen::OneStar, {9, 10, true},
       {{"starCenter", "on", 1.2}, {"cat", "on", 1.7}, {"next", "on", 2.7}}, {"score", "paws"}, 4},
      {"2 stars before the prizes, level 2", ResultScreen::TwoStarsNoRewards, {2, 3},
       {{"starRight", "on", 1.35}, {"paws", "8", 2.1}, {"score", S(5), 2.2}, {"score", S(6), 2.35},
        {"next", "on", 2.85}},
       {"starCenter"}, 4},
      {"3 stars on level 2", ResultScreen::ThreeStarsNoRewards, {2, 3},
       {{"starCenter", "on", 1.35}, {"score", S(4), 2.2}, {"cat", "on", 2.25}, {"paws", "8", 2.25},
        {"score", S(6), 2.5}, {"next", "on", 3.0}},
       {}, 4},
      {"3 stars on level 3, replay", ResultScreen::ThreeStarsNoRewards, {3, 4, true},
       {{"paws", "9", 2.25}, {"next", "on", 3.0}}, {"score"}, 4},
      {"level 3, first win", ResultScreen::ThreeStarsTutorial, {3, 4},
       {{"cat", "on", 1.75}, {"paws", "9", 2.25}, {"score", S(9), 2.5}, {"flight", "on", 2.75}},
       {"next"}, 4},
      {"3 stars, the shelter full, level 10", ResultScreen::ThreeStarsNoSpace, {10, 11},
       {{"starCenter", "on", 1.35}, {"cat", "on", 2.25}, {"paws", "13", 2.25}, {"rewards", "on", 3.25}},
       {"next"}, 4},
      {"3 stars, a replay of a level that gave its cat", ResultScreen::ThreeStarsNoCatInHaven, {9, 12, true},
       {{"starRight", "on", 1.5}, {"cat", "on", 1.75}, {"rewards", "on", 2.5}}, {"score", "paws"}, 4},
  };
  for (const Chain& c : chains) {
    SCOPED_TRACE(c.name);
    ResultGame game;
    game.ShowResult(c.state, c.round);
    // Built before a frame has run, so its first sample holds the starting value of each part. The
    // check on still probes depends on that.
    Timeline tl(game);
    tl.RunTo(c.until);
    // A step due at 1.2 s is seen in frame 88, at 88 × 0.0137 = 1.2056 s, which lies within the
    // one frame that ExpectAt allows.
    for (const Expect& e : c.steps) ExpectAt(tl, e.probe, e.value, e.at);
    for (const char* probe : c.still) {
      int values = 0;
      // The map holds one entry per pair of probe and value, so a single entry for a probe means
      // it never left its first value.
      for (const auto& [key, t] : tl.firstSeen) values += key.first == probe;
      EXPECT_EQ(values, 1) << probe << " changed";
    }
  }
}

TEST(ResultChains, TheTutorialBoosterArrivesAndTheNextButtonFollowsASecondLater) {
  ResultGame game;
  // Taken before the layer is shown, so a booster credited at the start of the screen would show
  // up as one too many.
  const int before = TimeBoosters();
  game.ShowResult(ResultScreen::ThreeStarsTutorial, {3, 4});
  Timeline tl(game);
  tl.RunTo(6.5);
  const double counted = tl.When("boosterCount", "1");
  // When gives -1 for a value that was not seen, so this also catches a booster that never came.
  // It stops here because the next check adds to this time.
  ASSERT_GT(counted, 2.75) << "the booster never arrived";
  EXPECT_EQ(TimeBoosters(), before + 1);
  // Both times are frame times, so the gap of one second can be off by up to one frame.
  EXPECT_NEAR(tl.When("next", "on"), counted + 1.0, test::kDt);
  // The next button starts level 4 at once.
  game.TapOn(*game.Screen()->nextButton);
  EXPECT_EQ(game.requests.Take(), test::kToNextLevel);
  EXPECT_EQ(UserCoreProgressContainer::Instance().GetActiveLevel(), 4);
  // Leaving the screen must not credit the booster a second time.
  EXPECT_EQ(TimeBoosters(), before + 1);
}

// --- how each screen ends -------------------------------------------------------------

// Plays the screen to its end as a player would: waits, takes the prizes when
// offered, presses the next button when it clears the screen, waits.
void PlayToEnd(ResultGame& game) {
  // RunTo counts from the showing and not from now, so it does nothing when a caller has already
  // run past this point.
  game.RunTo(4.0);
  VictoryScreen_Base* s = game.Screen();
  if (ResultGame::Shown(s->rewardsWrapper)) game.TakeRewards();
  // Gives the drops time to land and the screen time to clear, and lets the tutorial booster
  // finish its flight and bring up Next.
  game.RunTo(7.0);
  // On these three screens Next starts the next level and takes the screen away, so it is left for
  // the caller to press. On the others it clears the screen for the finishing buttons.
  const bool leadsOn = dynamic_cast<VictoryScreen_2starsNoRewards*>(s) || dynamic_cast<VictoryScreen_3starsNoRewards*>(s) ||
                       dynamic_cast<VictoryScreen_3starsTutorial*>(s);
  if (!leadsOn && ResultGame::Shown(s->nextButton)) game.TapOn(*s->nextButton);
  // Covers the slow endings, in which the cat goes to the shelter before the last buttons appear.
  game.RunTo(14.0);
}

// Names in a set make the comparison independent of the order in which the buttons come up.
std::set<std::string> ShownButtons(VictoryScreen_Base& s) {
  std::set<std::string> shown;
  for (const auto* b : {&s.nextButton, &s.playButton, &s.reloadButton, &s.mapButton, &s.shelter})
    if (ResultGame::Shown(*b)) shown.insert((*b)->name());
  return shown;
}

// The screens end in three ways: with four finishing buttons, with the shelter button alone for
// the first cat, or with Next alone on the early levels.
TEST(ResultEndings, EachScreenEndsWithItsButtons) {
  using Set = std::set<std::string>;
  const Set all{"Play", "Reload", "Map", "Shelter"};
  struct Case {
    const char* name;
    ResultScreen state;
    Round round;
    Set buttons;
  };
  const Case cases[] = {
      {"1 star", ResultScreen::OneStar, {9, 10}, all},
      {"2 stars", ResultScreen::TwoStars, {12, 13}, all},
      {"3 stars with a cat", ResultScreen::ThreeStars, {9, 10, false, 3, true}, all},
      {"3 stars, the first cat", ResultScreen::ThreeStars, {4, 5, false, 3, true}, {"Shelter"}},
      {"3 stars, the cat given before", ResultScreen::ThreeStarsNoCatInHaven, {9, 12, true}, all},
      {"3 stars, the shelter full", ResultScreen::ThreeStarsNoSpace, {10, 11}, all},
      {"2 stars before the prizes", ResultScreen::TwoStarsNoRewards, {2, 3}, {"Next"}},
      {"3 stars on the first levels", ResultScreen::ThreeStarsNoRewards, {2, 3}, {"Next"}},
      {"level 3, first win", ResultScreen::ThreeStarsTutorial, {3, 4}, {"Next"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResultGame game;
    game.ShowResult(c.state, c.round);
    PlayToEnd(game);
    EXPECT_EQ(ShownButtons(*game.Screen()), c.buttons);
    // The event marks the arrival of the finishing buttons. A screen that ends on Next has not
    // sent it yet; the tap on Next below sends it.
    EXPECT_EQ(game.Sent("between_levels_screen_opened"), c.buttons.count("Next") ? 0 : 1);
    if (c.buttons.count("Next")) {
      game.TapOn(*game.Screen()->nextButton);
      EXPECT_EQ(game.requests.Take(), test::kToNextLevel);
      // Next leads to the highest level, which is 3 after level 2 and 4 after level 3.
      EXPECT_EQ(UserCoreProgressContainer::Instance().GetActiveLevel(), c.round.maxLevel);
      EXPECT_EQ(game.Sent("between_levels_screen_opened"), 1);
    }
  }
}

TEST(ResultEndings, TheFirstCatScreenCallsForTheShelterAndATapAnywhereGoesThere) {
  ResultGame game;
  game.ShowResult(ResultScreen::ThreeStars, {4, 5, false, 3, true});
  // By now the rewards window is open but nothing has been taken.
  game.RunTo(4.0);
  // Before the prizes are in, a tap elsewhere does nothing.
  game.TapAt(kElsewhere);
  EXPECT_TRUE(game.requests.Take().empty());
  // Goes on from 4 s: it takes the prizes and waits for the cat to reach the shelter.
  PlayToEnd(game);
  VictoryScreen_Base& s = *game.Screen();
  // The tap is meant to lead on once the cat is in and the prizes are given. Stopping here keeps
  // an unfinished screen from looking like a dead tap.
  ASSERT_TRUE(s.catPutInHaven && game.LiveLayer()->rewardsGiven);
  EXPECT_TRUE(s.shelter->Find("Exclamation")->activeInHierarchy());
  // A held press and a second tap still make one switch.
  game.runner->PointerDown(kElsewhere);
  // The press is held over five frames, so a handler that acted on every frame of a held pointer
  // would log several switches.
  for (int i = 0; i < 5; ++i) game.runner->Step();
  game.runner->PointerUp(kElsewhere);
  game.runner->Step();
  // The shelter button would lead to the same place, so a second pair of requests would show up in
  // the Take below.
  game.TapOn(*s.shelter);
  EXPECT_EQ(game.requests.Take(), test::kToShelter);
  EXPECT_EQ(game.Sent("new_users_victory_screen_to_cat_shelter"), 1);
}

// The same screen with a later cat. The cat is in the shelter here too, so that alone must not
// turn the whole screen into a button.
TEST(ResultEndings, ATapAnywhereLeadsNowhereAfterAnyOtherCat) {
  ResultGame game;
  game.ShowResult(ResultScreen::ThreeStars, {9, 10, false, 3, true});
  PlayToEnd(game);
  ASSERT_TRUE(game.Screen()->catPutInHaven);
  game.TapAt(kElsewhere);
  EXPECT_TRUE(game.requests.Take().empty());
}

// Cities hold 30 levels, so level 30 ends city 1 and 31 opens city 2. With city 2 closed, Play
// shows the map and the active level stays at 30; once it is open, or in the middle of a city,
// Play starts the next level.
TEST(ResultEndings, PlayGoesToTheMapAtTheEndOfACityWhoseSuccessorIsClosed) {
  struct Case {
    int level, maxLevel, openedCity;
    bool rerun;
    test::Requests requests;
    int activeAfter;
  };
  const Case cases[] = {
      {30, 31, 1, false, test::kToMap, 30},
      {30, 31, 2, false, test::kToNextLevel, 31},
      {12, 13, 1, false, test::kToNextLevel, 13},
      {12, 31, 2, true, test::kToNextLevel, 31},  // a replay goes on to the highest level
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("level " + std::to_string(c.level) + ", opened city " + std::to_string(c.openedCity));
    ResultGame game;
    // The braces set the first three fields and leave the rest at their defaults; the opened city
    // stands at the end of Round and is set by name.
    Round r{c.level, c.maxLevel, c.rerun};
    r.openedCity = c.openedCity;
    game.ShowResult(ResultScreen::OneStar, r);
    PlayToEnd(game);
    game.TapOn(*game.Screen()->playButton);
    EXPECT_EQ(game.requests.Take(), c.requests);
    EXPECT_EQ(UserCoreProgressContainer::Instance().GetActiveLevel(), c.activeAfter);
  }
}

TEST(ResultEndings, TheFinishingButtonsLeadToTheirLayersOnceEvenAfterManyShowings) {
  struct Case {
    const char* button;
    test::Requests requests;
    std::vector<std::string> events;  // each sent once
    // The active level after the tap, from a start at 9: Play alone moves it on.
    int activeAfter;
  };
  const Case cases[] = {
      {"Play", test::kToNextLevel, {"between_levels_play_next_clicked"}, 10},
      {"Reload", test::kReplay, {"between_levels_replay_clicked"}, 9},
      {"Map", test::kToMap, {"between_levels_map_opened", "result_scene_map_button_clicked"}, 9},
      {"Shelter", test::kToShelter, {"new_users_victory_screen_to_cat_shelter"}, 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    ResultGame game;
    // Each showing binds the buttons again; the third still leads one way once.
    for (int i = 0; i < 2; ++i) {
      // Hidden again at once, long before the finishing buttons are due, so these two showings
      // leave nothing but their button bindings behind.
      game.ShowResult(ResultScreen::OneStar, {9, 10});
      game.HideResult();
    }
    game.ShowResult(ResultScreen::OneStar, {9, 10});
    PlayToEnd(game);
    // One event for three showings, as just the last one was played to its end.
    EXPECT_EQ(game.Sent("between_levels_screen_opened"), 1);
    // Held weakly: the next-level switch destroys the result screen at once.
    engine::Ref<engine::GameObject> button(game.Screen()->gameObject().Find(c.button));
    ASSERT_TRUE(button);
    for (const std::string& e : c.events) EXPECT_EQ(game.Sent(e), 0) << e << " before the press";
    game.TapOn(*button);
    // Take also empties the log, so the later check for an empty one sees the second press alone.
    EXPECT_EQ(game.requests.Take(), c.requests);
    for (const std::string& e : c.events) EXPECT_EQ(game.Sent(e), 1) << e;
    EXPECT_EQ(UserCoreProgressContainer::Instance().GetActiveLevel(), c.activeAfter);
    // The screen is on its way out: another press makes no second switch.
    if (button && button->activeInHierarchy()) game.TapOn(*button);
    // The second press may come during the 0.75 s before the layers change, or not at all if the
    // button is already gone. In both cases nothing new may be asked for.
    EXPECT_TRUE(game.requests.Take().empty());
    for (const std::string& e : c.events) EXPECT_EQ(game.Sent(e), 1) << e << " after a second press";
  }
}

// --- the skip ---------------------------------------------------------------------------

TEST(ResultSkip, ATapJumpsToTheFinalStateAndLaterStepsChangeNothing) {
  struct Case {
    const char* name;
    ResultScreen state;
    Round round;
    // Chosen to cut the chain at different points: before the first star at 1.2 s, between two
    // counter steps, and just before the one-star arc appears at 1.95 s.
    double tapAt;
    bool rewards;  // the rewards window, else the next button
  };
  const Case cases[] = {
      {"3 stars at 0.5 s", ResultScreen::ThreeStars, {9, 10, false, 3, true}, 0.5, true},
      {"3 stars as the counter climbs", ResultScreen::ThreeStars, {9, 10, false, 3, true}, 2.3, true},
      {"1 star at 0.5 s", ResultScreen::OneStar, {9, 10}, 0.5, false},
      {"1 star after its flight", ResultScreen::OneStar, {9, 10}, 1.9, false},
      {"2 stars before the prizes", ResultScreen::TwoStarsNoRewards, {2, 3}, 1.4, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResultGame game;
    VictoryScreen_Base& s = game.ShowResult(c.state, c.round);
    game.RunTo(c.tapAt);
    // The skip must freeze the arc as it is. At 2.3 s the 13 paws of level 9 are there, and the
    // 14th, due at 2.75 s, must not be added later.
    const std::size_t paws = s.pawsProgress->childCount();
    game.TapAt(kElsewhere);
    EXPECT_TRUE(s.finalStateShown);
    for (const auto& star : s.stars) EXPECT_TRUE(star->activeInHierarchy()) << star->name();
    // The counter jumps to the end of its climb: 27 on level 9 and 6 on level 2, whose highest
    // level is 3.
    EXPECT_EQ(s.scoreText->text, S(c.round.starTotal()));
    EXPECT_TRUE(ResultGame::Shown(s.cat));
    EXPECT_EQ(ResultGame::Shown(s.rewardsWrapper), c.rewards);
    // The rewards window and Next exclude each other in the final state. Next would otherwise let
    // the player leave before taking the prizes.
    EXPECT_EQ(ResultGame::Shown(s.nextButton), !c.rewards);
    // Scheduled steps still come due: the guarded ones change nothing.
    game.RunTo(5.0);
    EXPECT_EQ(s.scoreText->text, S(c.round.starTotal()));
    EXPECT_EQ(s.pawsProgress->childCount(), paws);
    EXPECT_EQ(ResultGame::Shown(s.nextButton), !c.rewards);
  }
}

// --- prizes ------------------------------------------------------------------------------

TEST(ResultPrizes, TheTakeButtonCreditsThePrizesOnceAndTheyFlyIntoThePanel) {
  // Level 9 paying one food and one hairbrush. A level prize is a resource
  // whatever its type says: typed as a booster, the hairbrush (id 2) is still
  // a hairbrush, and the time booster (also id 2) is left as it was.
  for (const char* brushType : {"resources", "boosters"}) {
    SCOPED_TRACE(std::string("the hairbrush typed ") + brushType);
    ResultGame game;
    // A reference into the level configuration: assigning to it changes what level 9 pays, so it
    // has to be done before the screen is shown.
    auto& prizes = ConfigLevelsContainer::Instance().GetLevelConfigById(9)->prizes_models;
    prizes = {std::make_shared<PrizeModel>(PrizeModel{"resources", 1, 1}),
              std::make_shared<PrizeModel>(PrizeModel{brushType, 2, 1})};
    const int food = Resource(1), brush = Resource(2);
    VictoryScreen_Base& s = game.ShowResult(ResultScreen::TwoStars, {9, 10});
    // Read after the showing, because the layer credits gift boosters when a screen starts and
    // those are no part of this check.
    const int timeBoosters = TimeBoosters();
    // The window opens at 3.1 s on a first two-star win.
    game.RunTo(3.5);
    EXPECT_EQ(Resource(1), food);
    game.TakeRewards();
    // TakeRewards asserts that the button is visible, so this second tap hits a button that is
    // still up and must be ignored.
    game.TakeRewards();
    // Credited all at once as the drops set off, 0.25 s after the take.
    game.runner->Advance(0.2);
    // 0.2 s lies before the payout at 0.25 s and the 0.3 s reached below lies after it, which pins
    // the moment between the two checks.
    EXPECT_EQ(Resource(1), food);
    game.runner->Advance(0.1);
    EXPECT_EQ(Resource(1), food + 1);
    EXPECT_EQ(Resource(2), brush + 1);
    EXPECT_EQ(TimeBoosters(), timeBoosters);
    EXPECT_TRUE(game.LiveLayer()->rewardsGiven);
    EXPECT_EQ(game.Sent("result_scene_take_button_clicked"), 1);
    // The panel shows the old counts until both drops have landed, then the new ones.
    engine::GameObject* foodCount = s.resourcesPanel->Find("ResourceFood/CountBg/Count");
    auto& count = *foodCount->GetComponent<engine::Text>();
    // The store already holds the new amount, so the panel must not simply mirror the store.
    EXPECT_EQ(count.text, S(food));
    ASSERT_EQ(s.resourceDropWrapper->childCount(), 2u);
    // Stops at the landing of the last drop or after 3 s. The count is still the old one in that
    // frame and is rewritten within the next 0.15 s.
    game.runner->RunUntil([&] { return s.dropsReady == 2; }, 3);
    EXPECT_EQ(count.text, S(food));
    game.runner->Advance(0.15);
    EXPECT_EQ(count.text, S(food + 1));
    // The screen clears a second after the counts are written.
    game.runner->Advance(0.8);
    // The counts were written at most 0.95 s ago, so the panel is still up. After the next 0.3 s
    // at least 1.1 s have passed and the screen must have cleared.
    EXPECT_TRUE(ResultGame::Shown(s.resourcesPanel));
    game.runner->Advance(0.3);
    EXPECT_EQ(game.Sent("between_levels_screen_opened"), 1);
    // Read again at the end, as a late second credit would come with the landing or the clearing.
    EXPECT_EQ(Resource(1), food + 1);
    EXPECT_EQ(Resource(2), brush + 1);
    EXPECT_EQ(TimeBoosters(), timeBoosters);
  }
}

TEST(ResultPrizes, ASkipJustBeforeTheWindowOpensDoesNotOpenItTwice) {
  ResultGame game;
  const int food = Resource(1);
  VictoryScreen_Base& s = game.ShowResult(ResultScreen::ThreeStars, {9, 10, false, 3, true});
  // The arc's paw has dropped and scheduled the window for 3.25 s.
  game.RunTo(2.9);
  game.TapAt(kElsewhere);
  // The skip opens the window itself, while the step scheduled for 3.25 s is still pending.
  ASSERT_TRUE(ResultGame::Shown(s.rewardsWrapper));
  game.TakeRewards();
  game.RunTo(3.6);
  // That step has come due by now. If it reopened the window, the prizes could be taken a second
  // time.
  EXPECT_FALSE(ResultGame::Shown(s.rewardsWrapper));
  game.RunTo(6);
  EXPECT_EQ(Resource(1), food + 1);
  EXPECT_EQ(game.Sent("result_scene_take_button_clicked"), 1);
}

TEST(ResultPrizes, AReplayPaysTheLevelPrizesAgain) {
  ResultGame game;
  // Level 12 paying one food.
  ConfigLevelsContainer::Instance().GetLevelConfigById(12)->prizes_models = {
      // Replaced by a single food, so each run adds exactly one and the sum shows how often the
      // level paid.
      std::make_shared<PrizeModel>(PrizeModel{"resources", 1, 1})};
  const int food = Resource(1);
  for (int run = 1; run <= 2; ++run) {
    game.ShowResult(ResultScreen::TwoStars, {12, 13, run == 2});
    // A replay skips the counter and the arc, so its window opens at 2.35 s instead of 3.1 s.
    game.RunTo(run == 1 ? 3.5 : 2.8);
    game.TakeRewards();
    game.RunTo(6);
    EXPECT_EQ(Resource(1), food + run);
    // The second showing must be a fresh activation, so the layer is taken down first.
    game.HideResult();
  }
}

TEST(ResultPrizes, WithoutLevelPrizesTheNextButtonTakesTheWindowsPlace) {
  ResultGame game;
  // Empties the list in the configuration itself; an empty list is what makes the screen leave out
  // its window.
  ConfigLevelsContainer::Instance().GetLevelConfigById(12)->prizes_models.clear();
  VictoryScreen_Base& s = game.ShowResult(ResultScreen::TwoStars, {12, 13});
  Timeline tl(game);
  tl.RunTo(4);
  EXPECT_EQ(tl.When("rewards", "on"), -1);
  // 3.1 s is the time at which the rewards window would have opened.
  ExpectAt(tl, "next", "on", 3.1);
  game.TapOn(*s.nextButton);
  game.RunTo(5.5);
  EXPECT_EQ(ShownButtons(s), (std::set<std::string>{"Play", "Reload", "Map", "Shelter"}));
}

TEST(ResultPrizes, TheTutorialBoosterComesOnlyWithItsFlight) {
  struct Case {
    const char* name;
    // Seconds since the showing; a value that is not positive means no tap.
    double tapAt;  // a skip, or none
    int boosters;
  };
  // The right star flies at 2.0 s and the booster at 2.75 s. A skip at 1.6 s comes before both and
  // forfeits the booster, while at 3.2 s the booster is on its way and still counts.
  for (const Case& c : {Case{"watched", -1, 1}, Case{"skipped before the right star's flight", 1.6, 0},
                        Case{"skipped during the flight", 3.2, 1}}) {
    SCOPED_TRACE(c.name);
    ResultGame game;
    const int before = TimeBoosters();
    VictoryScreen_Base& s = game.ShowResult(ResultScreen::ThreeStarsTutorial, {3, 4});
    if (c.tapAt > 0) {
      game.RunTo(c.tapAt);
      game.TapAt(kElsewhere);
    }
    game.RunTo(7);
    EXPECT_EQ(TimeBoosters(), before + c.boosters);
    EXPECT_TRUE(ResultGame::Shown(s.nextButton));
    // The label stays empty without a booster; it must not read 0.
    EXPECT_EQ(s.boosterTimeIconCount->text, c.boosters ? "1" : "");
  }
}

TEST(ResultPrizes, ASkipBetweenTheRightStarsFlightAndTheBoostersCreditsItOnceAndLeavesNextFree) {
  ResultGame game;
  const int before = TimeBoosters();
  VictoryScreen_Base& s = game.ShowResult(ResultScreen::ThreeStarsTutorial, {3, 4});
  // The right star flew at 2.0 s; the booster's flight is due at 2.75 s.
  game.RunTo(2.3);
  game.TapAt(kElsewhere);
  // With the star's flight done, the skip pays the booster at once instead of waiting for 2.75 s.
  EXPECT_EQ(TimeBoosters(), before + 1);
  EXPECT_EQ(s.boosterTimeIconCount->text, "1");
  ASSERT_TRUE(ResultGame::Shown(s.nextButton));
  // The flight's due time passes: nothing pops over the final state.
  game.RunTo(3.0);
  EXPECT_FALSE(ResultGame::Shown(s.boosterOverlay));
  EXPECT_FALSE(ResultGame::Shown(s.boosterFlyingIcon));
  // Next is reachable at once and the gift stays credited once.
  game.TapOn(*s.nextButton);
  EXPECT_EQ(game.requests.Take(), test::kToNextLevel);
  // The tap on Next removes the result screen, so `s` must not be used from here on; the store is
  // still there to read.
  game.RunTo(7);
  EXPECT_EQ(TimeBoosters(), before + 1);
}

// --- what the round earned ----------------------------------------------------------------

TEST(ResultStars, ARoundFinishedAfterTheCountdownShowsNoStar) {
  for (int earned : {0, 1}) {
    SCOPED_TRACE(std::to_string(earned) + " stars earned");
    ResultGame game;
    Round r{9, 10};
    // Set by name, because the braces above leave the default of three stars.
    r.stars = earned;
    VictoryScreen_Base& s = game.ShowResult(ResultScreen::OneStar, r);
    Timeline tl(game);
    tl.RunTo(4);
    // When is negative for a value not seen, so the two sides agree just when the star appears for
    // an earned star and stays away without one.
    EXPECT_EQ(tl.When("starCenter", "on") >= 0, earned == 1);
    // The total already holds what was earned; the counter climbs only a star that exists.
    EXPECT_EQ(tl.When("score", S(r.starTotal() - 1)) >= 0, earned == 1);
    // The total comes from the highest level and is 27 in both cases. With one star the counter
    // climbs from 26; with none it stands at 27 from the start.
    EXPECT_EQ(s.scoreText->text, S(r.starTotal()));
    ExpectAt(tl, "next", "on", 2.7);
    // The final card lights the star only when it was earned.
    PlayToEnd(game);
    // The one-star state shows this class, so the cast holds. It is needed for the final card's
    // star, which the base class does not offer here.
    auto& screen = static_cast<VictoryScreen_1star&>(s);
    ASSERT_TRUE(ResultGame::Shown(s.starsFinal));
    EXPECT_EQ(screen.finalStar->sprite == screen.unlitStarSprite, earned == 0);
  }
}

TEST(ResultStars, ARoundWonAfterItsClockRanOutLeadsToTheOneStarScreenWithNoStarLit) {
  ResultGame game;
  // Unlike its neighbours this test plays a real round, so the outcome is built by the game and
  // not by the fixture.
  CoreGameController* round = game.OpenRound(9, 9);
  game.runner->Advance(4.0);
  // 0.3 s left and 0.5 s to run put the clock about 0.2 s below zero: it must keep counting past
  // zero for the round to earn no star.
  round->timer()->SetTimeLeft(0.3f);
  game.runner->Advance(0.5);
  ASSERT_LT(round->timer()->GetTimeLeft(), 0);
  game.SolveRound(round);
  EXPECT_EQ(UserCoreProgressContainer::Instance().GetLevelProgressById(9)->stars, 0);
  // The layer comes up by itself here, without ShowResult, so the fixture's start time is not set.
  // Elapsed and RunTo would count from the wrong moment, hence Advance below.
  ASSERT_TRUE(game.runner->RunUntil([&] { return game.Screen() != nullptr; }, 3));
  EXPECT_EQ(game.LiveLayer()->outcome.screen, ResultScreen::OneStar);
  EXPECT_EQ(game.LiveLayer()->outcome.stars, 0);
  VictoryScreen_Base& s = *game.Screen();
  // Kept before the counter's steps are due; it has to read the same after them.
  const std::string total = s.scoreText->text;
  game.runner->Advance(3);
  // The list holds the stars that are to appear, and it is empty when none was earned.
  EXPECT_TRUE(s.stars.empty());
  EXPECT_FALSE(ResultGame::Shown(s.gameObject().Find("StarCenter")));
  EXPECT_EQ(s.scoreText->text, total);
}

// --- relays -------------------------------------------------------------------------------

TEST(ResultRelays, EventsReachOnlyTheScreenOfTheActiveState) {
  ResultGame game;
  VictoryScreen_Base& s = game.ShowResult(ResultScreen::ThreeStars, {9, 10, false, 3, true});
  // Before the first step at 1.2 s, so what is visible below was switched by the test or by a
  // relay.
  game.RunTo(0.5);
  // Shown by hand to give the flight-end event something to hide.
  s.cat->SetActive(true);
  // Another state is active: nothing happens.
  for (ResultScreen other : {ResultScreen::TwoStars, ResultScreen::ThreeStarsNoSpace, ResultScreen::ThreeStarsTutorial, ResultScreen::OneStar}) {
    // Changes just the state that the relays consult; the three-star root stays active and goes on
    // receiving messages.
    game.SetShownScreen(other);
    // The cat's event is not sent under the full-shelter state, so the test says nothing about
    // that pair.
    if (other != ResultScreen::ThreeStarsNoSpace) s.cat->SendMessage("OnFlightEnd");
    s.reloadButton->SendMessage("OnReloadButtonShowAnimEnd");
  }
  EXPECT_TRUE(s.cat->activeSelf());
  EXPECT_FALSE(ResultGame::Shown(s.mapButton));
  game.SetShownScreen(ResultScreen::ThreeStars);
  // The map button shares the reload button's appearance; its event is ignored.
  ASSERT_EQ(s.mapButton->tag(), "MapButton");
  // Both buttons send the same message, and the tag is what tells the relay to let this one pass.
  s.mapButton->SendMessage("OnReloadButtonShowAnimEnd");
  EXPECT_FALSE(ResultGame::Shown(s.playButton) || ResultGame::Shown(s.mapButton));
  EXPECT_TRUE(s.cat->activeSelf());
  // The same message from the right button, under the right state, brings up Play and Map.
  s.reloadButton->SendMessage("OnReloadButtonShowAnimEnd");
  EXPECT_TRUE(ResultGame::Shown(s.playButton) && ResultGame::Shown(s.mapButton));
  s.cat->SendMessage("OnFlightEnd");
  EXPECT_FALSE(s.cat->activeSelf());
}

TEST(ResultRelays, DropsArriveOnlyOnTheScreensWithRewards) {
  ResultGame game;
  // Level 9 paying two prizes.
  ConfigLevelsContainer::Instance().GetLevelConfigById(9)->prizes_models = {
      // Two prizes give two drops, so a count of arrivals can tell one from both.
      std::make_shared<PrizeModel>(PrizeModel{"resources", 1, 1}),
      std::make_shared<PrizeModel>(PrizeModel{"resources", 2, 1})};
  VictoryScreen_Base& s = game.ShowResult(ResultScreen::TwoStars, {9, 10});
  game.RunTo(3.5);
  game.TakeRewards();
  // The drops are made 0.25 s after the take, so they exist by now but are still in the air.
  game.runner->Advance(0.3);
  ASSERT_EQ(s.resourceDropWrapper->childCount(), 2u);
  // Under another state the drops' events go nowhere: nothing arrives.
  game.SetShownScreen(ResultScreen::ThreeStarsNoRewards);
  game.runner->Advance(2);
  // Both flights have ended under the wrong state. Their events are lost and not kept for later,
  // so the test has to send them again by hand.
  EXPECT_EQ(s.dropsReady, 0);
  game.SetShownScreen(ResultScreen::TwoStars);
  for (std::size_t i = 0; i < s.resourceDropWrapper->childCount(); ++i)
    s.resourceDropWrapper->GetChild(i)->SendMessage("OnDropFlightAnimEnd");
  EXPECT_EQ(s.dropsReady, 2);
}

TEST(ResultRelays, TheFullShelterTurnsTheCatSad) {
  ResultGame game;
  RecordList<CatModel> cats;
  // Six waiting cats fill the six slots, which is why the label below reads 6/6.
  for (int i = 1; i <= 6; ++i) cats.push_back(fixtures::Cat(i, i));
  UserCatsContainer::Instance().SetModels(cats);
  VictoryScreen_Base& s = game.ShowResult(ResultScreen::ThreeStarsNoSpace, {10, 11});
  game.RunTo(4);
  game.TakeRewards();
  auto* figure = s.cat->GetComponent<engine::SkeletonAnimation>();
  // Waits for the moment itself, up to 12 s, as it depends on earlier animations. The check that
  // follows reports a wait that ran out.
  game.runner->RunUntil([&] { return figure->CurrentAnimationName() == "ClubokSadEyesTear"; }, 12);
  EXPECT_EQ(figure->CurrentAnimationName(), "ClubokSadEyesTear");
  // It happens as the shelter shows it is full; the count reads slots/slots all along.
  EXPECT_EQ(s.shelter->Find("ShelterCapacityBg/ShelterCapacity")->GetComponent<engine::Text>()->text, "6/6");
  game.RunTo(14);
  auto* notice = static_cast<VictoryScreen_3starsNoSpace&>(s).shelterCapacityNotice.get();
  EXPECT_TRUE(notice->activeInHierarchy());
  // The full shelter took no cat in: the six from the start are still the whole list.
  EXPECT_EQ(UserCatsContainer::Instance().GetCatsCount(), 6);
}

// The cat a result screen shows is the level's own: it wears the coat of the
// kind the round's outcome carries (a kind without a coat of its own wears
// the ginger one), and plays as it would in any coat.
TEST(ResultCat, TheCatShownWearsTheCoatOfTheLevelsKind) {
  struct Case {
    ResultScreen screen;
    // The kind the round carries and the coat expected for it. Kinds 6 and 0 lie on either side of
    // the kinds with a coat and fall back to coat 1.
    int kind, coat;
  };
  const Case cases[] = {
      {ResultScreen::ThreeStars, 1, 1},
      {ResultScreen::ThreeStars, 2, 2},
      {ResultScreen::ThreeStars, 5, 5},
      {ResultScreen::ThreeStars, 6, 1},
      {ResultScreen::ThreeStars, 0, 1},
      {ResultScreen::ThreeStarsNoSpace, 3, 3},
      {ResultScreen::ThreeStarsNoCatInHaven, 4, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("screen " + std::to_string(static_cast<int>(c.screen)) + ", kind " + std::to_string(c.kind));
    ResultGame game;
    // A new cat goes with the plain three-star screen; on the other two the shelter is full or the
    // cat was given before.
    Round r{12, 13, false, 3, c.screen == ResultScreen::ThreeStars};
    r.catKind = c.kind;
    VictoryScreen_Base& s = game.ShowResult(c.screen, r);
    ASSERT_TRUE(s.cat);
    auto* figure = s.cat->GetComponent<engine::SkeletonAnimation>();
    ASSERT_TRUE(figure);
    const auto coat = engine::FigureData::Load(CatFigure::CoatFigurePath(c.coat));
    // Checked before the cat appears: the coat must be on from the start, or the player would see
    // it change.
    EXPECT_EQ(figure->figure, coat);
    game.runner->RunUntil([&] { return ResultGame::Shown(s.cat); }, 10);
    ASSERT_TRUE(ResultGame::Shown(s.cat));
    game.runner->RunUntil([&] { return !figure->CurrentAnimationName().empty(); }, 1);
    // Checked again during the animation, since starting it must not put another figure in place.
    EXPECT_EQ(figure->figure, coat);
    EXPECT_EQ(figure->CurrentAnimationName(), "CatWin");
  }
}

TEST(ResultShelter, TheCapacityCountsTheNewCatIn) {
  ResultGame game;
  // Three cats waiting, the new one included; six slots.
  RecordList<CatModel> cats;
  // The list already includes the cat just won, as the round records it before the result is
  // shown.
  for (int i = 1; i <= 3; ++i) cats.push_back(fixtures::Cat(i, i));
  UserCatsContainer::Instance().SetModels(cats);
  VictoryScreen_Base& s = game.ShowResult(ResultScreen::ThreeStars, {9, 10, false, 3, true});
  game.RunTo(4);
  game.TakeRewards();
  auto& capacity = *s.shelter->Find("ShelterCapacityBg/ShelterCapacity")->GetComponent<engine::Text>();
  while (!ResultGame::Shown(s.shelter) && game.Elapsed() < 10) game.runner->Step(test::kDt);
  const double shown = game.Elapsed();
  // Three cats less the new one, which is still on its way.
  EXPECT_EQ(capacity.text, "2/6");
  EXPECT_FALSE(s.catPutInHaven);
  while (capacity.text == "2/6" && game.Elapsed() < 10) game.runner->Step(test::kDt);
  EXPECT_EQ(capacity.text, "3/6");
  // The count and the flag change together, 0.75 s after the button appears. The start was taken
  // on a frame, so one frame of slack is enough.
  EXPECT_NEAR(game.Elapsed() - shown, 0.75, test::kDt);
  EXPECT_TRUE(s.catPutInHaven);
}

// --- the paws arc --------------------------------------------------------------------------

TEST(PawsArc, PositionsScaleOpacityAndTiltFollowTheArc) {
  struct Case {
    // Position 1 is the left end of the arc, 7 the top and 13 the right end, which makes 15
    // degrees per step.
    int position;
    engine::Vec2 at;
    float scale, alpha, rotation;
  };
  // The arc is flatter than a circle: its height is divided by π/2, so a radius of 300 rises about
  // 191 units and the top lies near y = 91.
  const float top = -100 + 300 / (3.14159265f / 2);
  // Position 4 stands at 45 degrees: x = 70 − 212.1 = −142.1, y = −100 + 212.1 / 1.571 = 35.0,
  // scale 0.443, opacity 0.907 and tilt 30.9. At the ends the same sums would give a scale of 0.15
  // and an opacity of 0.2, so the expected 0.3 and 0.4 are lower bounds.
  const Case cases[] = {
      {1, {-230, -100}, 0.3f, 0.4f, 70},
      {4, {70 - 300 * 0.7071068f, -100 + 300 * 0.7071068f / 1.5707963f}, 1 - 0.7071068f + 0.15f, 0.7071068f + 0.2f,
       45 - 20 * 0.7071068f},
      {7, {70, top}, 1, 1, 0},
      {13, {370, -100}, 0.3f, 0.4f, -70},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("position " + std::to_string(c.position));
    const engine::Vec2 p = VictoryScreen_Base::CirclePosition({70, -100}, 300, c.position);
    EXPECT_NEAR(p.x, c.at.x, 1e-3);
    EXPECT_NEAR(p.y, c.at.y, 1e-3);
    EXPECT_NEAR(VictoryScreen_Base::PawScale(c.position), c.scale, 1e-5);
    EXPECT_NEAR(VictoryScreen_Base::PawRotation(c.position), c.rotation, 1e-4);
    // The paw at the top gets no target opacity and keeps the one it has.
    if (c.position != 7) {
      EXPECT_NEAR(VictoryScreen_Base::PawTargetAlpha(c.position), c.alpha, 1e-5);
    }
  }
}

// A level's position is 7 plus its distance from the completed one, and positions outside 1 to 13
// are dropped. Near the first or the last level the arc is therefore shorter on one side.
TEST(PawsArc, TheCompletedLevelSitsAtTheTopAmongItsNeighbours) {
  using Paws = std::vector<ArcPaw>;
  auto levels = [](const Paws& p) {
    std::vector<int> out;
    for (const ArcPaw& a : p) out.push_back(a.level);
    return out;
  };
  // Level 3: levels 1 to 9 at positions 5 to 13.
  const Paws three = VictoryScreen_Base::ArcPaws(3, 150);
  // Level 3 shifts positions by 4: two levels before it, itself and six after it make nine paws.
  ASSERT_EQ(three.size(), 9u);
  EXPECT_EQ(three.front(), (ArcPaw{1, 5}));
  EXPECT_EQ(three.back(), (ArcPaw{9, 13}));
  EXPECT_EQ(VictoryScreen_Base::ArcPaws(1, 150).front(), (ArcPaw{1, 7}));
  // Past level 7 the arc is full: six levels either side.
  const Paws twelve = VictoryScreen_Base::ArcPaws(12, 150);
  EXPECT_EQ(twelve.front(), (ArcPaw{6, 1}));
  // Index 6 is position 7 on a full arc, so the completed level stands in the middle of the list
  // too.
  EXPECT_EQ(twelve[6], (ArcPaw{12, 7}));
  EXPECT_EQ(twelve.back(), (ArcPaw{18, 13}));
  // No paws for levels that do not exist.
  EXPECT_EQ(levels(VictoryScreen_Base::ArcPaws(148, 150)), (std::vector<int>{142, 143, 144, 145, 146, 147, 148, 149, 150}));
}

TEST(PawsArc, OnTheScreenPassedLevelsAreOnGiftLevelsCarryAGiftAndTheArcRollsIntoPlace) {
  ResultGame game;
  VictoryScreen_Base& s = game.ShowResult(ResultScreen::ThreeStarsNoRewards, {3, 4});
  // Frame 165, at 2.2605 s, is the first one past both 2.25 and 2.26, so the paws are looked at in
  // the frame that makes them, before the arc has rolled.
  game.RunTo(2.26);
  ASSERT_EQ(s.pawsProgress->childCount(), 9u);
  const auto& config = ConfigLevelsContainer::Instance();
  for (std::size_t i = 0; i < 9; ++i) {
    const int level = static_cast<int>(i) + 1;
    engine::GameObject* paw = s.pawsProgress->GetChild(i);
    const bool gift = config.GetBoostersOnLevel(level).has_value();
    // Two independent choices give four sprites: passed or not, up to the completed level 3, and
    // with or without a gift.
    const auto& expected = level <= 3 ? (gift ? s.pawOnCatSprite : s.pawOnSprite) : (gift ? s.pawOffCatSprite : s.pawOffSprite);
    EXPECT_EQ(paw->GetComponent<engine::Image>()->sprite, expected) << "level " << level;
    // With level 3 at position 7 the offset is 4, so level 1 stands at position 5 and level 9 at
    // 13.
    const engine::Vec2 at = VictoryScreen_Base::CirclePosition({70, -100}, 300, level + 4);
    EXPECT_NEAR(paw->transform().anchoredPosition.x, at.x, 1e-3);
  }
  // Level 5 gives a gift booster: its paw is off and carries the gift.
  EXPECT_EQ(s.pawsProgress->GetChild(4)->GetComponent<engine::Image>()->sprite, s.pawOffCatSprite);
  // The fades reach their opacity 1.5 s after the paws were made; position 7 keeps its own.
  game.RunTo(2.25 + 1.5 + 0.05);
  // The first child is level 1 at position 5, and the third, checked next, is the completed level
  // at the top.
  EXPECT_NEAR(s.pawsProgress->GetChild(0)->GetComponent<engine::CanvasGroup>()->alpha,
              VictoryScreen_Base::PawTargetAlpha(5), 1e-5);
  EXPECT_FLOAT_EQ(s.pawsProgress->GetChild(2)->GetComponent<engine::CanvasGroup>()->alpha, 1);
  // The arc has rolled 70 units left and stands upright, the completed level's paw at the centre.
  const engine::RectTransform& arc = s.pawsProgress->transform();
  // The arc's centre lies at x = 70 within its parent part, so a shift of −70 brings the top paw
  // to 0.
  EXPECT_FLOAT_EQ(arc.anchoredPosition.x, -70);
  EXPECT_FLOAT_EQ(arc.localRotation, 0);
  EXPECT_TRUE(s.pawsProgress->activeInHierarchy());
}

}  // namespace
