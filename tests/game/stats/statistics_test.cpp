/*
 * Checks what reaches the analytics service when the game counts statistics. Each fixture test
 * puts the shared progress and cat stores into a known state, calls an increment method, then
 * drains the recorded calls with Take and compares them as strings of the form group, space, JSON.
 * The comparison covers the whole list, so an extra, missing or reordered call fails too. Filling
 * a number into an event name is tested apart, as it needs no services.
 */
#include <gtest/gtest.h>

#include "../data/fixtures.h"
#include "game/data/ConfigHavensContainer.h"
#include "game/data/UserCatsContainer.h"
#include "game/data/UserCoreProgressContainer.h"
#include "game/common/Events.h"
#include "game/common/StatisticIncrement.h"
#include "game/stats/StatisticsIncrementsCats.h"

namespace {

struct Statistics : ::testing::Test {
  // Members are built in declaration order, so the services are in place before the statistics
  // singleton is first touched. That singleton outlives each test, while the services are made
  // anew for every one.
  fixtures::Services services;
  StatisticsIncrementsCats& stats = StatisticsIncrementsCats::Instance();

  // The increments take no city or level argument. They are filed under whatever the progress
  // container holds, so this must run before the call under test.
  void At(int city, int level) {
    UserCoreProgressContainer::Instance().SetCurCityId(city);
    UserCoreProgressContainer::Instance().SetNewActiveLevel(level);
  }
  // Returns the calls recorded since the last Take and empties the record. Without the clearing,
  // the second pass of a loop would also see the calls of the first.
  std::vector<std::string> Take() {
    auto out = services.names();
    services.analytics().events.clear();
    return out;
  }
};

TEST_F(Statistics, PlainEventsAndConfiguredEventsSendTheSameCall) {
  StatisticIncrement::Instance().Increment("errors", "invalid_json_from_backend", 1);
  Events configured(Events::LOBBY_OPENED);
  // The group travels in the event object here, while the next call passes it as an argument; both
  // must give the same lobby call.
  configured.eventGroup = Events::GROUP_LOBBY;
  StatisticIncrement::Instance().Increment(configured, 1);
  StatisticIncrement::Instance().Increment(Events::GROUP_LOBBY, Events::LOBBY_OPENED, 1);
  EXPECT_EQ(Take(), (std::vector<std::string>{R"(errors {"invalid_json_from_backend":1})",
                                              R"(lobby {"lobby_opened":1})", R"(lobby {"lobby_opened":1})"}));
}

TEST_F(Statistics, ProgressIsFiledUnderCityAndLevelWithNewUserCopiesAtTheirBounds) {
  struct Case {
    const char* event;
    int city, level;
    const char* newUsers;  // the copy in "new_users", or null
  };
  // Each new_users copy stops at a level: loading still has one at 5 but not at 6, completing at
  // 15 but not at 16, the timer at 4 but not at 5. The pause event has none even at level 2. The
  // timer's copy carries no level number in its name.
  const Case cases[] = {
      {"progress_level_loaded", 2, 34, nullptr},
      {"progress_level_loaded", 1, 3, "new_users_level_loaded_3"},
      {"progress_level_loaded", 1, 5, "new_users_level_loaded_5"},
      {"progress_level_loaded", 1, 6, nullptr},
      {"progress_level_completed", 1, 15, "new_users_level_completed_15"},
      {"progress_level_completed", 1, 16, nullptr},
      {"progress_timer_used", 1, 4, "new_users_timer_used"},
      {"progress_timer_used", 1, 5, nullptr},
      {"progress_pause_opened", 1, 2, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.event) + " at level " + std::to_string(c.level));
    At(c.city, c.level);
    stats.IncrementProgress(c.event, 2);
    // For completing level 15 of city 1 the first string is progress
    // {"city_id_1":{"level_id_15":{"progress_level_completed":2}}}. The copy comes second and
    // carries the same count of 2.
    std::vector<std::string> expected{"progress {\"city_id_" + std::to_string(c.city) + "\":{\"level_id_" +
                                      std::to_string(c.level) + "\":{\"" + c.event + "\":2}}}"};
    if (c.newUsers) expected.push_back(std::string("new_users {\"") + c.newUsers + "\":2}");
    EXPECT_EQ(Take(), expected);
  }
}

TEST_F(Statistics, StarNamesForFirstPlaysReplaysAndReplayStarts) {
  At(1, 7);
  struct Case {
    int stars;
    bool rerun;
    const char* name;
  };
  // Zero stars is filed under the 1_star name, so a first win never yields a 0_stars event.
  for (const auto& c : {Case{0, false, "progress_level_completed_1_star"},
                        Case{1, false, "progress_level_completed_1_star"},
                        Case{2, false, "progress_level_completed_2_stars"},
                        Case{3, false, "progress_level_completed_3_stars"},
                        Case{1, true, "progress_level_completed_rerun_1_star"},
                        Case{2, true, "progress_level_completed_rerun_2_stars"},
                        Case{3, true, "progress_level_completed_rerun_3_stars"}}) {
    stats.IncrementProgressLevelCompletedWithStars(c.stars, c.rerun);
    EXPECT_EQ(Take(), std::vector<std::string>{std::string(R"(progress {"city_id_1":{"level_id_7":{")") + c.name +
                                               "\":1}}}"});
  }
  // The stars here are those held when the replay starts; 0 again falls to the 1_star name.
  for (const auto& [stars, name] : std::vector<std::pair<int, std::string>>{
           {3, "progress_level_completed_rerun_3_stars_started"},
           {2, "progress_level_completed_rerun_2_stars_started"},
           {0, "progress_level_completed_rerun_1_star_started"}}) {
    stats.IncrementProgressLevelCompletedRerunWithStarsAtStart(stars);
    EXPECT_EQ(Take(), std::vector<std::string>{R"(progress {"city_id_1":{"level_id_7":{")" + name + "\":1}}}"});
  }
}

TEST_F(Statistics, MapEventsAreFiledUnderTheCurrentCity) {
  // Level 70 must not show up in the result: map events nest under the city alone, and the 12 of
  // the started level goes into the event's name.
  At(3, 70);
  stats.IncrementMapLevelStarted(12);
  stats.IncrementMapOpened();
  EXPECT_EQ(Take(), (std::vector<std::string>{R"(map {"city_id_3":{"map_level_12_started":1}})",
                                              R"(map {"city_id_3":{"map_opened":1}})"}));
}

TEST_F(Statistics, HavenOpenedIsFullAtTheLevelsCapacity) {
  auto level = std::make_shared<ConfigHavenModel>();
  level->level_capacity = 2;
  ConfigHavensContainer::Instance().SetModels({level});
  auto& cats = UserCatsContainer::Instance();
  // Two models against a capacity of 2 still give not_full, so they do not both count towards it.
  // One more plain cat then tips the same call to full.
  cats.SetModels({fixtures::Cat(1, 0), fixtures::Cat(2, 1, true)});
  stats.IncrementMapHavenOpened();
  cats.AddNewCatModel(fixtures::Cat(1, 0));
  stats.IncrementMapHavenOpened();
  EXPECT_EQ(Take(), (std::vector<std::string>{R"(map {"city_id_1":{"map_haven_opened_not_full":1}})",
                                              R"(map {"city_id_1":{"map_haven_opened_full":1}})"}));
}

TEST(EventsFill, ReplacesThePlaceholder) {
  EXPECT_EQ(Events::Fill(Events::PRIZE_MODEL_IS_NULL_ON_LEVEL_VALUE, 4), "prize_model_is_null_on_level_4");
  EXPECT_EQ(Events::Fill(Events::HAVEN_USERS_ENTERED_VALUE_TIMES, 12), "haven_users_entered_12_times");
  EXPECT_EQ(Events::Fill(Events::MAP_LEVEL_X_STARTED, 30), "map_level_30_started");
  EXPECT_EQ(Events::Fill(Events::TUTORIALS_COMICS_PAGE_X_CLICKED, 2), "tutorials_comics_page_2_clicked");
  // The placeholder is also replaced in a plain string, and a name without one comes back
  // unchanged.
  EXPECT_EQ(Events::Fill("page_X", 2), "page_2");
  EXPECT_EQ(Events::Fill(Events::LOBBY_OPENED, 2), "lobby_opened");
}

}  // namespace
