// The giveaway, the family and the shelter's level-up on the shipped scene:
// one family per giveaway whichever way leads there, the cat counted and paid
// once, the level-up that follows the last cat of a level, its popup, prizes
// and stars, and the progress bar.
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/anim/skeleton_animation.h"
#include "engine/ui/slider.h"
#include "game/data/CatsConfig.h"
#include "game/data/ConfigHavensContainer.h"
#include "game/data/JsonMapper.h"
#include "game/data/UserBoostersContainer.h"
#include "game/shelter/Shelter_Giveaway.h"
#include "game/shelter/Shelter_ProgressBar.h"
#include "game/common/Events.h"
#include "game/data/UserHavenContainer.h"
#include "game/shelter/ShelterState.h"
#include "shelter_fixture.h"

namespace {

using test::ShelterGame;
using test::States;

int Stars() { return UserCoreProgressContainer::Instance().GetStarsCount(); }
int Boosters(int id) { return UserBoostersContainer::Instance().GetBoostersCountById(id); }

// A ready cat (kind 1: one of each resource, 5 points) opened on its page.
struct ReadyCat : ShelterGame {
  // Kept so a test can check the very record that was given away; the shelter works on this same
  // shared object, so catSaved changes here too.
  std::shared_ptr<CatModel> cat;
  // The haven model is set before Open, so the list and the later giveaway both count from it.
  // With {1, 1, 1} the needs of kind 1 are all met, which is what puts the find-home button on the
  // page.
  explicit ReadyCat(UserHavenModel haven = {1, 0, 0}) {
    UserHavenContainer::Instance().SetModel(haven);
    cat = AddCat(1, {1, 1, 1});
    Open();
    OpenSlot(0);
    runner->Step();
  }
  // A failed ASSERT leaves just this helper, not the calling test, which runs on and then fails at
  // its own state checks.
  void FindHome() {
    TapOn(P("FindButtonWrapper/FindHomeButton"));
    ASSERT_EQ(State(), States::giveAwayCat);
  }
  engine::SkeletonAnimation* Leaves() { return S("GiveAway/Leafs")->GetComponent<engine::SkeletonAnimation>(); }
  // Serves as the count of entries into the family: the state looks the same after a second entry,
  // but the event would then have been sent twice.
  int Families() { return test::Sent(Events::GROUP_HAVEN, Events::HAVEN_REWARDS_SCREEN_OPENED); }
};

TEST(ShelterGiveaway, ATapAtTheFirstFrameGoesStraightToTheFamily) {
  ReadyCat g;
  const int stars = Stars();
  g.FindHome();
  // The pointer goes down and stays down for the frame, so the family is reached by the press
  // itself; the release below must not lead anywhere further.
  g.runner->PointerDown({360, 640});
  g.runner->Step();
  EXPECT_EQ(g.State(), States::family);
  g.runner->PointerUp({360, 640});
  // Five seconds is longer than the untapped way to the family takes, so a timer left running by
  // the giveaway would have fired by now and shown up as a second family, cat or payment.
  g.runner->Advance(5);
  EXPECT_EQ(g.State(), States::family);
  EXPECT_TRUE(g.cat->catSaved);
  EXPECT_EQ(UserHavenContainer::Instance().GetCatsSavedOnLevel(), 1);
  EXPECT_EQ(Stars(), stars + 5);
  EXPECT_EQ(g.Families(), 1);
  EXPECT_TRUE(g.Leaves()->CurrentAnimationName().empty()) << "the routine stopped with the giveaway";
  engine::GameObject* prizes = g.S("Family/Prizes");
  ASSERT_EQ(prizes->childCount(), 1u);
  EXPECT_EQ(ShelterGame::TextOf(prizes->GetChild(0)->Find("Quantity")), "x5");
}

TEST(ShelterGiveaway, TheLeavesLeadToTheFamilyAndALateTapChangesNothing) {
  ReadyCat g;
  const int stars = Stars();
  g.FindHome();
  EXPECT_FALSE(ShelterGame::TextOf(g.S("GiveAway/Ad/Name")).empty());
  // The advertisement plays, then the leaves fall.
  g.runner->Advance(1.5);
  // At 1.5 s no animation is on the track yet, at 1.7 s the leaves are, so the advertisement's
  // wait ends between the two.
  EXPECT_TRUE(g.Leaves()->CurrentAnimationName().empty());
  g.runner->Advance(0.2);
  EXPECT_EQ(g.Leaves()->CurrentAnimationName(), Shelter_GiveawayCatController::LEAVES_ANIMATION);
  // The length comes from the animation itself, so the test keeps its timing if the asset changes;
  // the extra 0.1 s leaves room for the frame in which the track completes.
  const float leaves = g.Leaves()->GetCurrent(0)->duration();
  ASSERT_TRUE(g.runner->RunUntil([&] { return g.Leaves()->GetCurrent(0)->isComplete(); }, leaves + 0.1));
  // Within the 0.4 s after the leaves, a tap wins the race; the call and the
  // animator's way that come after it find the family already entered.
  g.runner->Advance(0.2);
  EXPECT_EQ(g.State(), States::giveAwayCat);
  g.Touch({360, 640});
  EXPECT_EQ(g.State(), States::family);
  // One second outlasts what is left of the 0.4 s. If a late route entered the family again, the
  // counts below would be 2 families, 2 cats and 10 stars.
  g.runner->Advance(1);
  EXPECT_EQ(g.Families(), 1);
  EXPECT_EQ(UserHavenContainer::Instance().GetCatsSavedOnLevel(), 1);
  EXPECT_EQ(Stars(), stars + 5);
}

// The untapped way has two routes into the family, the delayed call and the animator, so the extra
// second after arrival lets the slower one come in before the counts are read.
TEST(ShelterGiveaway, WithoutATapTheFamilyFollowsTheLeavesOnce) {
  ReadyCat g;
  g.FindHome();
  ASSERT_TRUE(g.runner->RunUntil([&] { return g.State() == States::family; }, 5));
  g.runner->Advance(1);
  EXPECT_EQ(g.Families(), 1);
  EXPECT_EQ(UserHavenContainer::Instance().GetCatsSavedOnLevel(), 1);
}

TEST(ShelterFamily, AnEmptyPhotoListKeepsTheScenePhoto) {
  ReadyCat g;
  auto* family = g.S("Family")->GetComponent<Shelter_FamilyController>();
  auto scenePhoto = family->photoObject->sprite;
  // With no photo to choose from, entering the family has to leave the image as it is. The state
  // is set directly, because the giveaway before it plays no part in this.
  family->photosList.clear();
  Shelter_SceneController::Instance->SetSceneState(States::family);
  EXPECT_EQ(family->photoObject->sprite, scenePhoto);
}

TEST(ShelterLevelUp, TheLastCatOfALevelRaisesTheShelterAndTheTakeButtonLeadsToTheLevelUp) {
  struct Case {
    int savedBefore;
    bool levelsUp;
  };
  for (const Case& c : {Case{5, false}, Case{6, true}}) {  // level 6 holds 7 cats
    ReadyCat g(UserHavenModel{6, c.savedBefore, 0});
    g.FindHome();
    g.Touch({360, 640});
    EXPECT_EQ(UserHavenContainer::Instance().GetLevel(), c.levelsUp ? 7 : 6) << c.savedBefore;
    EXPECT_EQ(UserHavenContainer::Instance().GetCatsSavedOnLevel(), c.levelsUp ? 0 : 6);
    EXPECT_EQ(UserHavenContainer::Instance().pendingLevelUp > 0, c.levelsUp);
    g.TapPath("Family/TakeButton");
    EXPECT_EQ(g.State(), c.levelsUp ? States::prepareCat : States::catsList);
    if (c.levelsUp) {
      g.runner->Advance(1);
      EXPECT_TRUE(ShelterGame::Shown(g.P("Silhouette"))) << "the page of the cat just given away";
      EXPECT_TRUE(ShelterGame::Shown(g.S("PrepareCat/LevelUpPopup")));
    }
    ShelterGame::ClearCats();
    UserHavenContainer::Instance().pendingLevelUp = 0;
  }
}

// A shelter level without configuration pays the default prizes: 10 stars,
// two of each booster.
struct LevelUp : ReadyCat {
  int stars = 0, rope = 0, time = 0;
  // The balances are read after the base has opened the page and before the giveaway, so later
  // differences hold just what this cat and the level-up paid. Six cats are already saved, so this
  // one completes level 50 and the shelter rises to 51.
  LevelUp() : ReadyCat(UserHavenModel{50, 6, 0}) {
    stars = Stars();
    rope = Boosters(1);
    time = Boosters(2);
    FindHome();
    Touch({360, 640});
    runner->Step();
  }
  void TakeFamilyPrize() { TapPath("Family/TakeButton"); }
  engine::GameObject* Popup() { return S("PrepareCat/LevelUpPopup"); }
};

TEST(ShelterLevelUp, ThePopupOpensAfterTheFillListsTheNewLevelsPrizesAndCountsTenStarsIn) {
  LevelUp g;
  // The prizes are the stores' as soon as the level rises.
  EXPECT_EQ(Stars(), g.stars + 5 + 10);
  EXPECT_EQ(Boosters(1), g.rope + 2);
  EXPECT_EQ(Boosters(2), g.time + 2);
  g.TakeFamilyPrize();
  auto* screen = Shelter_CatScreen::Instance.get();
  EXPECT_EQ(screen->score, g.stars + 5) << "the score climbs to the total with the stars";
  // The fill starts 0.05 s after the opening (the tap), the popup 0.8 s after that.
  g.runner->Step(0.849);
  EXPECT_FALSE(ShelterGame::Shown(g.Popup()));
  g.runner->Step(0.002);
  ASSERT_TRUE(ShelterGame::Shown(g.Popup()));
  EXPECT_EQ(UserHavenContainer::Instance().pendingLevelUp, 0);
  engine::GameObject* prizes = g.S("PrepareCat/LevelUpPopup/Prizes");
  ASSERT_EQ(prizes->childCount(), 3u);
  const std::pair<const char*, const char*> expected[] = {
      {"Sprites/Shelter/Shelter_prize-stars-1", "x10"},
      {"Sprites/Shelter/Shelter_prize-boosters-1", "x2"},
      {"Sprites/Shelter/Shelter_prize-boosters-2", "x2"}};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(prizes->GetChild(i)->Find("Icon")->GetComponent<engine::Image>()->sprite,
              engine::Resources::Load<engine::Sprite>(expected[i].first));
    EXPECT_EQ(ShelterGame::TextOf(prizes->GetChild(i)->Find("Count")), expected[i].second);
  }
  EXPECT_EQ(test::Sent(Events::GROUP_HAVEN, Events::HAVEN_LEVEL_UP_SCREEN_OPENED), 1);
  EXPECT_EQ(Stars(), g.stars + 15) << "shown, not credited again";

  // Ten stars fly into the score; then the star shows the new level.
  g.runner->Advance(2.5);
  EXPECT_EQ(screen->score, g.stars + 15);
  EXPECT_EQ(ShelterGame::TextOf(g.S("PrepareCat/ScoreWrapper/Value")), std::to_string(g.stars + 15));
  engine::GameObject* level = g.S("PrepareCat/LevelUpPopup/PopupStar/LevelValue");
  EXPECT_TRUE(ShelterGame::Shown(level));
  const auto* text = level->GetComponent<engine::Text>();
  EXPECT_EQ(text->text, "51\n<size=90>ур.</size>");
  const auto runs = text->Runs();
  ASSERT_EQ(runs.size(), 2u) << "the size tag is markup, not text";
  EXPECT_EQ(runs[0].text, "51\n");
  EXPECT_EQ(runs[0].size, text->fontSize);
  EXPECT_EQ(runs[1].text, "ур.");
  EXPECT_EQ(runs[1].size, 90);

  g.TapPath("PrepareCat/LevelUpPopup/TakeButton");
  EXPECT_EQ(g.State(), States::catsList);
  EXPECT_FALSE(ShelterGame::Shown(g.Popup()));
  EXPECT_EQ(test::Sent(Events::GROUP_HAVEN, Events::HAVEN_LEVEL_UP_REWARDS_TAKEN), 1);
  EXPECT_EQ(Stars(), g.stars + 15);
}

// The stars fly in ten at a time whatever the prize; the count they bring
// ends at the real total for any configured star prize.
TEST(ShelterLevelUp, TheCountOfStarsEndsAtTheTotalForAnyStarPrize) {
  for (int prize : {15, 3, 0, 37}) {
    SCOPED_TRACE(prize);
    ReadyCat g(UserHavenModel{2, 2, 0});  // level 2 holds three cats: this one raises it to 3
    for (const auto& p : ConfigHavensContainer::Instance().GetHavenConfigByLevel(3)->prize_models)
      if (p && p->entity_type == CatsConfig::PrizeTypes::PRIZE_TYPE_STARS) p->count = prize;
    g.FindHome();
    g.Touch({360, 640});
    g.runner->Step();
    g.TapPath("Family/TakeButton");
    auto* screen = Shelter_CatScreen::Instance.get();
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->score, Stars() - prize) << "the count starts without the prize";
    g.runner->Advance(4);
    EXPECT_EQ(screen->score, Stars());
    EXPECT_EQ(ShelterGame::TextOf(g.S("PrepareCat/ScoreWrapper/Value")), std::to_string(Stars()));
    UserHavenContainer::Instance().pendingLevelUp = 0;
  }
}

TEST(ShelterLevelUp, LeavingDuringTheFillPlaysTheWholeSequenceAtTheNextOpeningAndPaysOnce) {
  LevelUp g;
  g.TakeFamilyPrize();
  g.runner->Advance(0.3);
  g.TapPath("PrepareCat/BackButton");
  ASSERT_EQ(g.State(), States::catsList);
  g.runner->Advance(2);
  EXPECT_FALSE(ShelterGame::Shown(g.Popup()));
  EXPECT_GT(UserHavenContainer::Instance().pendingLevelUp, 0);
  g.OpenSlot(0);
  g.runner->Advance(0.9);
  EXPECT_TRUE(ShelterGame::Shown(g.Popup()));
  EXPECT_EQ(Stars(), g.stars + 15);
  EXPECT_EQ(Boosters(1), g.rope + 2);
}

TEST(ShelterLevelUp, QuittingBeforeThePopupKeepsThePrizesInTheFiles) {
  LevelUp g;
  g.TakeFamilyPrize();
  // The files are read while the game still exists, so what they hold was written by the quit
  // notice or earlier, not by tearing the game down.
  g.runner->runtime().NotifyQuit();
  auto read = [&](const char* file) {
    std::ifstream in(g.dir / "DeviceData" / file);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  };
  auto boosters = JsonMapper::Read<BoostersModel>(read("boosters_data.txt"));
  ASSERT_TRUE(boosters && boosters.value());
  for (const auto& b : (*boosters.value()).boosters) EXPECT_EQ(b->count, b->id == 1 ? g.rope + 2 : g.time + 2) << b->id;
  auto core = JsonMapper::Read<UserCoreProgressModel>(read("core_data.txt"));
  ASSERT_TRUE(core && core.value());
  // An absolute figure, unlike the boosters: 5 for the cat plus 10 for the level, on a fresh data
  // folder that starts with no free stars.
  EXPECT_EQ((*core.value()).free_stars, 15);
  auto haven = JsonMapper::Read<UserHavenModel>(read("haven_data.txt"));
  EXPECT_EQ((*haven.value()).level, 51);
}

TEST(ShelterProgressBar, CountsTheCatsOfTheLevelAndShowsItsPrizesBehindTheGift) {
  ShelterGame g;
  UserHavenContainer::Instance().SetModel(UserHavenModel{6, 3, 0});
  g.AddCat(1, {1, 1, 1});
  g.Open();
  engine::GameObject* bar = g.S("CatsList/ProgressBar");
  EXPECT_FLOAT_EQ(bar->GetComponent<engine::Slider>()->normalizedValue(), 3.0f / 7);
  // The fill shows that share of the track, the track's whole height.
  const engine::Vec2 track = bar->Find("Track")->transform().rect().size();
  const engine::Vec2 fill = bar->Find("Track/Fill")->transform().rect().size();
  EXPECT_NEAR(fill.x, track.x * 3 / 7, 0.01f);
  EXPECT_FLOAT_EQ(fill.y, track.y);
  EXPECT_EQ(ShelterGame::TextOf(bar->Find("Track/Counter")), "3 / 7");
  EXPECT_EQ(ShelterGame::TextOf(bar->Find("LevelBadge/Level")), "6\nур");
  for (auto [entry, count] : {std::pair{"Stars", "20"}, {"Rope", "2"}, {"Time", "2"}})
    EXPECT_EQ(ShelterGame::TextOf(bar->Find(std::string("GiftTooltip/") + entry + "/Count")), count) << entry;

  // The tooltip shows for 1.5 s...
  engine::GameObject* tooltip = bar->Find("GiftTooltip");
  g.runner->PointerDown(engine::Vec2{});  // a touch elsewhere first, released
  g.runner->PointerUp(engine::Vec2{});
  g.runner->Step();
  g.TapOn(bar->Find("Gift"));
  ASSERT_TRUE(ShelterGame::Shown(tooltip));
  // Drawn above the slot cards, which come after the bar in the list.
  {
    const auto& order = g.scene().drawList();
    auto place = [&](const engine::GameObject* o) {
      for (std::size_t i = 0; i < order.size(); ++i)
        if (order[i].object == o) return static_cast<long>(i);
      return -1L;
    };
    const long above = place(tooltip);
    ASSERT_GE(above, 0);
    ASSERT_FALSE(g.Slots().empty());
    for (const engine::GameObject* slot : g.Slots()) EXPECT_GT(above, place(slot));
  }
  g.runner->Step(1.49);
  EXPECT_TRUE(ShelterGame::Shown(tooltip));
  g.runner->Step(0.02);
  EXPECT_FALSE(ShelterGame::Shown(tooltip));
  // ...or until the next touch.
  g.TapOn(bar->Find("Gift"));
  g.runner->PointerDown({700, 1275});
  g.runner->Step(0.02);
  EXPECT_FALSE(ShelterGame::Shown(tooltip));
  g.runner->PointerUp({700, 1275});

  // A cat that completes the level while the bar is up: the count comes
  // before the rise, so the bar keeps the full count until shown again.
  UserHavenContainer::Instance().SetModel(UserHavenModel{6, 6, 0});
  g.session().shelter.activeCatData = UserCatsContainer::Instance().GetModels()[0];
  Shelter_SceneController::SetCatSaved(g.session());
  EXPECT_EQ(ShelterGame::TextOf(bar->Find("Track/Counter")), "7 / 7");
  Shelter_SceneController::Instance->SetSceneState(States::catsList);
  EXPECT_EQ(ShelterGame::TextOf(g.S("CatsList/ProgressBar/Track/Counter")), "0 / 8");
  EXPECT_EQ(ShelterGame::TextOf(g.S("CatsList/ProgressBar/LevelBadge/Level")), "7\nур");
}

}  // namespace
