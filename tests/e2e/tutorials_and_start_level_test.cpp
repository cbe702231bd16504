// Whole flows on the shipped scene: a fresh player is taught on levels 1 and
// 4 while the bot plays the first five levels through the pointer, following
// the tutorials' prompts; a tester opens level 148 at once with the start
// option, fresh or with progress.
#include <gtest/gtest.h>

#include "engine/object/scene.h"
#include "engine/runner.h"
#include "engine/scene/scene_loader.h"
#include "engine/services/analytics.h"
#include "game/data/UserCoreProgressContainer.h"
#include "launch.h"

namespace {

// The bot's run of one launch, with what the analytics double recorded.
struct BotRun : test::Launch {
  BotRun(const test::DataFolder& folder, int levels, int startLevel = 0) : Launch(folder) {
    StartBot(levels, 0.2f, startLevel);
  }
  const std::vector<engine::RecordingAnalytics::Event>& Events() {
    static const std::vector<engine::RecordingAnalytics::Event> none;
    auto* rec = dynamic_cast<engine::RecordingAnalytics*>(engine::Services::Current().analytics.get());
    return rec ? rec->events : none;
  }
  bool Sent(const std::string& group, const std::string& name) {
    for (const auto& e : Events())
      if (e.name == group && e.params.Get(name)) return true;
    return false;
  }
  // A progress event of `level` (city_id_C → level_id_L → name), whatever the city.
  bool SentForLevel(int level, const std::string& name) {
    for (const auto& e : Events()) {
      if (e.name != "progress") continue;
      for (const auto& [city, inner] : e.params.entries())
        if (auto* tree = std::get_if<engine::ParamTree>(&inner))
          if (auto* l = tree->Get("level_id_" + std::to_string(level)))
            if (auto* leaf = std::get_if<engine::ParamTree>(l); leaf && leaf->Get(name)) return true;
    }
    return false;
  }
};

TEST(Tutorials, AFreshPlayerIsTaughtOnLevelsOneAndFourAndFinishesTheFirstFive) {
  const test::DataFolder folder("tutorials");
  {
    BotRun run(folder, 5);
    EXPECT_EQ(run.FinishBot(400), 0) << "the bot finishes levels 1 to 5";
    auto& progress = UserCoreProgressContainer::Instance();
    for (int level = 1; level <= 5; ++level) EXPECT_TRUE(progress.GetLevelProgressById(level)) << level;
    EXPECT_EQ(progress.GetLevelProgressById(4)->stars, 3);
    EXPECT_TRUE(run.Sent("tutorials", "tutorials_core_tutorial_loaded"));
    EXPECT_TRUE(run.Sent("tutorials", "tutorials_time_booster_tutorial_loaded"));
    EXPECT_TRUE(run.Sent("new_users", "new_users_time_booster_tutorial_loaded"));
    EXPECT_TRUE(run.SentForLevel(4, "progress_timer_used")) << "level 4's booster was used";
  }
}

TEST(StartLevel, OpensLevel148AtOnceForAFreshPlayerAndForOneWithProgress) {
  const test::DataFolder folder("start-level");
  for (int launch = 1; launch <= 2; ++launch) {
    // First a fresh player (the policy first), then the same player again,
    // whose start-up would open the lobby.
    BotRun run(folder, 1, 148);
    EXPECT_EQ(run.FinishBot(300), 0) << "launch " << launch;
    EXPECT_TRUE(run.SentForLevel(148, "progress_level_completed")) << "launch " << launch;
    EXPECT_FALSE(run.SentForLevel(1, "progress_level_loaded")) << "no other level on the way";
    auto& progress = UserCoreProgressContainer::Instance();
    EXPECT_EQ(progress.GetMaxLevel(), 149);
    EXPECT_EQ(progress.GetActiveCityId(), progress.GetCityIdByLevelId(148));
    // Every level before 148 holds three stars, and 148 was played for the
    // first time on the first launch, as a replay on the second.
    for (int level : {1, 2, 147}) {
      auto record = progress.GetLevelProgressById(level);
      ASSERT_TRUE(record) << level;
      EXPECT_EQ(record->stars, 3) << level;
    }
    bool replay = false;
    for (const char* name : {"progress_level_completed_rerun_1_star", "progress_level_completed_rerun_2_stars",
                             "progress_level_completed_rerun_3_stars"})
      replay = replay || run.SentForLevel(148, name);
    EXPECT_EQ(replay, launch == 2) << "launch " << launch;
  }
}

}  // namespace
