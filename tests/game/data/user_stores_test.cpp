/*
 * Drives the stores of the player's own records directly, without files or a scene, and checks the
 * values they keep, the records they hand back for saving and the channel messages they raise. A
 * typical test loads a store, changes it through its methods and compares `channels.raised`, which
 * lists the messages in order. The stores lean on each other: free cat slots follow the shelter's
 * extra slots, and cat needs and shelter capacity follow the configuration stores. They are shared
 * objects reached through Instance(), so a loop over cases has to reset them itself.
 */
#include <gtest/gtest.h>

#include <climits>

#include "fixtures.h"
#include "game/data/ConfigCatsContainer.h"
#include "game/data/ConfigHavensContainer.h"
#include "game/data/UserBoostersContainer.h"
#include "game/data/UserCatsContainer.h"
#include "game/data/UserContainer.h"
#include "game/data/UserCoreProgressContainer.h"
#include "game/data/UserHavenContainer.h"
#include "game/data/UserResourcesContainer.h"

namespace {

using fixtures::Cat;
using fixtures::Need;

struct UserStores : ::testing::Test {
  fixtures::Services services;
  fixtures::ChannelLog channels;
};

TEST_F(UserStores, BoostersClampAtZeroResourcesDoNot) {
  auto& boosters = UserBoostersContainer::Instance();
  auto& resources = UserResourcesContainer::Instance();
  boosters.SetModels({std::make_shared<BoosterModel>(BoosterModel{1, 2})});
  resources.SetModels({std::make_shared<ResourceModel>(ResourceModel{3, 1})});

  // Booster 2 starts from 0, would be -1 and is stored as 0. Booster 1 goes from 2 - 5 to 0, then
  // 0 + 3 = 3, so the lost part is not carried over. Resources keep the sign: 0 - 1 = -1 for id 1,
  // and 1 + 4 = 5 for id 3.
  boosters.ChangeBoosterCountById(2, -1);  // no entry yet
  boosters.ChangeBoosterCountById(1, -5);
  boosters.ChangeBoosterCountById(1, 3);
  resources.IncreaseResourceById(1, -1);  // no entry yet
  resources.IncreaseResourceById(3, 4);

  EXPECT_EQ(channels.raised, (std::vector<std::string>{"booster 2=0", "booster 1=0", "booster 1=3", "resource 1=-1",
                                                       "resource 3=5"}));
  EXPECT_EQ(boosters.GetBoostersCountById(2), 0);
  EXPECT_EQ(resources.GetResourceCountById(1), -1);
  EXPECT_EQ(resources.GetResourceCountById(2), 0);

  // Saved back in insertion order, as new records.
  auto saved = resources.GetModels();
  ASSERT_EQ(saved.size(), 2u);
  EXPECT_EQ(saved[0]->id, 3);
  EXPECT_EQ(saved[1]->id, 1);
  auto savedBoosters = boosters.GetModels();
  ASSERT_EQ(savedBoosters.size(), 2u);
  EXPECT_EQ(savedBoosters[1]->id, 2);
}

TEST_F(UserStores, RepeatedIdsKeepTheLaterCount) {
  auto& resources = UserResourcesContainer::Instance();
  resources.SetModels({std::make_shared<ResourceModel>(ResourceModel{1, 5}),
                       std::make_shared<ResourceModel>(ResourceModel{2, 1}),
                       std::make_shared<ResourceModel>(ResourceModel{1, 9})});
  // The repeated id 1 keeps its first place and takes the count of its last record, so the list is
  // 1 with 9, then 2.
  auto saved = resources.GetModels();
  ASSERT_EQ(saved.size(), 2u);
  EXPECT_EQ(saved[0]->id, 1);
  EXPECT_EQ(saved[0]->count, 9);
}

TEST_F(UserStores, NewCatTakesTheLowestFreeSlotAndTheNextId) {
  struct Case {
    const char* what;
    int extraSlots;
    RecordList<CatModel> cats;
    bool stored;
    int slot;
  };
  // Slots count from 0, six of them plus the extra ones, so the extra slot is number 6. In the
  // first case slots 0 and 1 are held by waiting cats and the cat in slot 3 is already given away,
  // which makes 2 the lowest free one.
  const Case cases[] = {
      {"gap at 2", 0, {Cat(4, 0), Cat(2, 1), Cat(9, 3, true)}, true, 2},
      {"all six taken", 0, {Cat(1, 0), Cat(2, 1), Cat(3, 2), Cat(4, 3), Cat(5, 4), Cat(6, 5)}, false, 0},
      // A cat given away (or a placeholder) holds no slot: the round's space
      // check counts only waiting cats, and the add must agree with it.
      {"a given cat's slot is free", 0, {Cat(1, 0), Cat(2, 1), Cat(3, 2), Cat(4, 3), Cat(5, 4), Cat(6, 5, true)}, true, 5},
      {"an extra slot", 1, {Cat(1, 0), Cat(2, 1), Cat(3, 2), Cat(4, 3), Cat(5, 4), Cat(6, 5)}, true, 6},
      {"slot out of range is ignored", 0, {Cat(1, 40)}, true, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    UserHavenContainer::Instance().SetModel(UserHavenModel{1, 0, c.extraSlots});
    auto& cats = UserCatsContainer::Instance();
    // Cats are only marked here and erased by the call after the loop, so the map does not change
    // while it is walked.
    for (const auto& [id, stored] : cats.GetCatsData()) stored->catSaved = true;  // empty the store
    cats.RemoveSavedCats();
    cats.SetModels(c.cats);
    // Read before the add, which must hand out this same id. Cats given away count too: ids 4, 2
    // and 9 give 10.
    const int nextId = cats.GetSafeUniqId();
    auto cat = Cat(1, 0);
    EXPECT_EQ(cats.HasFreeSlot(), c.stored);
    EXPECT_EQ(cats.AddNewCatModel(cat), c.stored);
    // The id and the isNew mark are set even when no slot is free, so they do not tell whether the
    // cat was stored; the return value does.
    EXPECT_EQ(cat->cat_uniq_id, nextId);
    EXPECT_TRUE(cat->isNew);
    EXPECT_EQ(cats.GetCatByUniqId(nextId) == cat, c.stored);
    if (c.stored) {
      EXPECT_EQ(cat->haven_slot_id, c.slot);
    }
  }
}

TEST_F(UserStores, PlaceholdersCountForIdsAndGoWithSavedCats) {
  auto& cats = UserCatsContainer::Instance();
  cats.SetModels({Cat(3, 0), Cat(5, 1, true)});
  EXPECT_EQ(cats.GetCatsCount(), 1);

  auto placeholder = cats.GetFakeSavedCatData();
  EXPECT_EQ(placeholder->cat_uniq_id, 6);
  EXPECT_EQ(placeholder->cat_id, 1);
  EXPECT_TRUE(placeholder->catSaved);
  EXPECT_EQ(cats.GetCatByUniqId(6), nullptr);  // not stored by itself
  // Once stored, the placeholder's id 6 pushes the next id to 7, while the cat count stays 1
  // because it leaves out saved cats.
  cats.GetCatsData().Set(placeholder->cat_uniq_id, placeholder);
  EXPECT_EQ(cats.GetSafeUniqId(), 7);
  EXPECT_EQ(cats.GetCatsCount(), 1);

  cats.RemoveSavedCats();
  ASSERT_EQ(cats.GetModels().size(), 1u);
  EXPECT_EQ(cats.GetModels()[0]->cat_uniq_id, 3);
  // Removing 5 and 6 leaves 3 as the highest id, so the next is 4: ids of removed cats can be
  // given out again, and an id kept elsewhere may later mean another cat.
  EXPECT_EQ(cats.GetSafeUniqId(), 4);
  EXPECT_FALSE(cats.UpdateCatRequirements(5, 1, 1));  // its requirement map went with it
}

TEST_F(UserStores, RequirementMapMirrorsTheCatsEntries) {
  auto kind = std::make_shared<CatConfigModel>();
  kind->cat_id = 2;
  // Kind 2 needs two of resource 1 and none of resource 3; a need of 0 is refused below just like
  // a resource that is not listed.
  kind->cat_requirements_models = {Need(1, 2), Need(3, 0)};
  ConfigCatsContainer::Instance().SetModels({kind});

  auto cat = Cat(8, 0, false, 2);
  cat->user_cat_satisfied_requirements_models = {Need(1, 1), Need(3, 0)};
  auto& cats = UserCatsContainer::Instance();
  cats.SetModels({cat});

  EXPECT_TRUE(cats.UpdateCatRequirements(8, 1, 2));  // adds to the loaded 1, no cap at the kind's 2
  // Both places must show 1 + 2 = 3, the cat's own record and the count the store looks up.
  EXPECT_EQ(cat->user_cat_satisfied_requirements_models[0]->resource_count, 3);
  EXPECT_EQ(cats.GetCatRequirement(8, 1), 3);
  EXPECT_EQ(channels.raised, (std::vector<std::string>{"satisfaction"}));

  channels.raised.clear();
  EXPECT_FALSE(cats.UpdateCatRequirements(8, 2, 1));  // the kind does not need it
  EXPECT_FALSE(cats.UpdateCatRequirements(8, 3, 1));  // needs none of it
  EXPECT_FALSE(cats.UpdateCatRequirements(99, 1, 1));
  EXPECT_TRUE(channels.raised.empty());
  EXPECT_EQ(cats.GetCatRequirement(99, 1), 0);
  EXPECT_EQ(cats.GetCatRequirement(8, 2), 0);
  EXPECT_EQ(cats.GetCatRequirements(8).value(), cat->user_cat_satisfied_requirements_models);
  EXPECT_FALSE(cats.GetCatRequirements(99).has_value());
}

TEST_F(UserStores, GivenCountIsCreatedWhenTheCatHasNoEntryForTheResource) {
  auto cat = Cat(1, 0, false, 5);  // kind 5 is not configured: it needs one of each
  UserCatsContainer::Instance().SetModels({cat});
  EXPECT_TRUE(UserCatsContainer::Instance().UpdateCatRequirements(1, 2, 1));
  // A second one is accepted although the kind needs one: the need decides which resources are
  // taken, not how many.
  EXPECT_TRUE(UserCatsContainer::Instance().UpdateCatRequirements(1, 2, 1));
  EXPECT_TRUE(cat->user_cat_satisfied_requirements_models.empty());  // nothing to copy into
  EXPECT_EQ(channels.raised.size(), 2u);
}

TEST_F(UserStores, ShelterLevelsUpAtCapacityAndMarksThePopup) {
  auto& haven = UserHavenContainer::Instance();
  UserHavenContainer::Instance().pendingLevelUp = 0;
  // 5 saved becomes 6, below 7, so only the cat message is raised. The next save makes 7 and fills
  // the level: the counter returns to 0, the level becomes 4 and its message follows the cat's.
  haven.SetModel(UserHavenModel{3, 5, 0});  // level 3 has no configuration: capacity 7

  haven.IncreaseCatsSavedOnLevel();
  EXPECT_EQ(channels.raised, (std::vector<std::string>{"cat saved"}));
  EXPECT_EQ(haven.GetCatsSavedOnLevel(), 6);
  EXPECT_EQ(UserHavenContainer::Instance().pendingLevelUp, 0);

  haven.IncreaseCatsSavedOnLevel();
  EXPECT_EQ(channels.raised, (std::vector<std::string>{"cat saved", "cat saved", "haven 4"}));
  EXPECT_EQ(haven.GetLevel(), 4);
  EXPECT_EQ(haven.GetCatsSavedOnLevel(), 0);
  // One above the level just reached: level 4 leaves 5 here.
  EXPECT_EQ(UserHavenContainer::Instance().pendingLevelUp, 5);

  auto model = haven.GetModel();
  EXPECT_EQ(model->level, 4);
  EXPECT_EQ(model->cats_saved_on_level, 0);
}

TEST_F(UserStores, ConfiguredCapacityDecidesTheLevelUp) {
  auto first = std::make_shared<ConfigHavenModel>();
  first->level = 1;
  first->level_capacity = 2;
  ConfigHavensContainer::Instance().SetModels({first});
  auto& haven = UserHavenContainer::Instance();
  // No shelter model is loaded, so the test relies on the store beginning at level 1 with nobody
  // saved; two saves then meet the capacity of 2.
  haven.IncreaseCatsSavedOnLevel();
  haven.IncreaseCatsSavedOnLevel();
  EXPECT_EQ(haven.GetLevel(), 2);
  EXPECT_EQ(channels.raised.back(), "haven 2");
}

TEST_F(UserStores, NonPositiveLevelAndSlotsChangeNothing) {
  auto& haven = UserHavenContainer::Instance();
  haven.SetModel(UserHavenModel{2, 3, 1});
  haven.SetLevel(0);
  haven.SetAdditionalSlots(0);
  haven.SetAdditionalSlots(-2);
  EXPECT_TRUE(channels.raised.empty());
  EXPECT_EQ(haven.GetLevel(), 2);
  EXPECT_EQ(haven.GetCatsSavedOnLevel(), 3);
  EXPECT_EQ(haven.GetAdditionalSlots(), 1);
  haven.SetAdditionalSlots(4);  // an assignment, not an addition
  EXPECT_EQ(haven.GetAdditionalSlots(), 4);
}

TEST_F(UserStores, UserRecordIsKeptWithThisDevicesId) {
  auto& users = UserContainer::Instance();
  auto model = std::make_shared<UserModel>();
  model->device_id = "another-phone";
  EXPECT_FALSE(UserContainer::modelIsReady);
  // The store keeps the given record itself, not a copy, so the replaced device id shows in the
  // caller's `model`.
  users.SetUserModel(model);
  EXPECT_TRUE(UserContainer::modelIsReady);
  EXPECT_EQ(users.GetModel(), model);
  EXPECT_EQ(model->device_id, "test-device");

  // The flag is stored before the channel runs.
  bool seenInHandler = true;
  engine::Channel<bool>& sound = GameEventsManager::OnSoundChanged;
  int token = 0;
  // The handler reads the store instead of taking the argument. The variable starts as true, so it
  // ends as false only if the handler ran and already saw the new value.
  sound.Subscribe(&token, &token, [&](bool) { seenInHandler = UserContainer::Instance().GetSound(); });
  users.SetSound(false);
  sound.Unsubscribe(&token, &token);
  EXPECT_FALSE(seenInHandler);
  EXPECT_FALSE(model->sound_active);
  EXPECT_EQ(channels.raised, (std::vector<std::string>{"sound off"}));
}

}  // namespace

// Values read from files can sit at the ends of int: every sum over them stops
// there instead of wrapping (the sanitizer build aborts on a wrap).
TEST_F(UserStores, SumsOverValuesFromFilesStopAtTheLargestInt) {
  constexpr int kMax = INT_MAX;
  auto& progress = UserCoreProgressContainer::Instance();
  UserCoreProgressModel core;
  // The total adds the 3 stars of level 1 to the free ones: kMax - 1 + 3 would pass the end of int
  // and stops at kMax.
  core.free_stars = kMax - 1;
  core.level_progress = {fixtures::Progress(1, 3)};
  core.max_level = core.active_level = kMax;
  progress.SetUserModel(core);
  EXPECT_EQ(progress.GetStarsCount(), kMax);
  progress.AddFreeStars(5);
  EXPECT_EQ(progress.GetStarsCount(), kMax);
  EXPECT_TRUE(progress.UpdateMaxLevel(false));
  EXPECT_EQ(progress.GetMaxLevel(), kMax);

  // Slots: the level's 6 plus extra slots read as the largest int.
  auto& haven = UserHavenContainer::Instance();
  haven.SetModel(UserHavenModel{kMax, kMax, kMax});
  EXPECT_EQ(UserCatsContainer::SlotsCount(), kMax);
  auto& cats = UserCatsContainer::Instance();
  // This cat holds slot 0, so the new one gets slot 1. The usual next id, highest plus one, does
  // not exist above kMax, hence the search from the low end.
  cats.SetModels({Cat(kMax, 0)});  // an id at the end of int too
  auto cat = std::make_shared<CatModel>();
  cat->user_cat_satisfied_requirements_models = {Need(1, 0)};
  ASSERT_TRUE(cats.AddNewCatModel(cat));
  EXPECT_EQ(cat->haven_slot_id, 1);
  EXPECT_EQ(cat->cat_uniq_id, 1) << "the lowest free id, not a wrap onto a stored cat";
  EXPECT_EQ(cats.GetModels().size(), 2u);
  EXPECT_TRUE(cats.UpdateCatRequirements(1, 1, kMax));  // a kind without configuration needs one of each
  EXPECT_TRUE(cats.UpdateCatRequirements(1, 1, 1));
  EXPECT_EQ(cats.GetCatRequirement(1, 1), kMax);

  haven.IncreaseCatsSavedOnLevel();  // counter and level at the end of int
  EXPECT_EQ(haven.GetLevel(), kMax);
  // Otherwise one above the level, this stops at kMax together with it.
  EXPECT_EQ(UserHavenContainer::Instance().pendingLevelUp, kMax);

  auto& resources = UserResourcesContainer::Instance();
  resources.SetModels({std::make_shared<ResourceModel>(ResourceModel{1, kMax})});
  resources.IncreaseResourceById(1, 1);
  EXPECT_EQ(resources.GetResourceCountById(1), kMax);
  // Resources may go below zero, so the lower end is held as well: 0 + INT_MIN fits, and one less
  // stays at INT_MIN.
  resources.IncreaseResourceById(2, INT_MIN);
  resources.IncreaseResourceById(2, -1);
  EXPECT_EQ(resources.GetResourceCountById(2), INT_MIN);
  auto& boosters = UserBoostersContainer::Instance();
  boosters.SetModels({std::make_shared<BoosterModel>(BoosterModel{1, kMax})});
  boosters.ChangeBoosterCountById(1, 1);
  EXPECT_EQ(boosters.GetBoostersCountById(1), kMax);

  auto& user = UserContainer::Instance();
  auto record = std::make_shared<UserModel>();
  record->haven_enter_count = kMax;
  user.SetUserModel(record);
  user.IncreaseHavenEnterCount();
  EXPECT_EQ(user.GetHavenEnterCount(), kMax);
}
