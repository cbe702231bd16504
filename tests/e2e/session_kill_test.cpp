// A session killed without any notice (no pause, no quit) after its second
// level keeps both levels: every result is handed to the save writer at the
// end of its frame, and on the disk once the writer has run.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "launch.h"
#include "game/app/ScreenManager.h"
#include "game/data/CurDeviceWorker.h"
#include "game/data/UserCoreProgressContainer.h"
#include "game/data/UserModels.h"

namespace {

TEST(SessionKill, AKillAfterTheSecondLevelKeepsBothLevelsAndTheNextLaunchGoesOn) {
  const test::DataFolder folder("kill");
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    test::Launch game(folder);
    game.StartBot(2);
    const bool played = game.RunBot(240) == 0;
    CurDeviceWorker::WaitForSaves();  // a few milliseconds after the last frame
    ::kill(::getpid(), played ? SIGKILL : SIGTERM);  // the bot is done: killed as the system would
    _exit(1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the bot did not finish its two levels";

  auto progress = folder.Record<UserCoreProgressModel>("core_data");
  ASSERT_TRUE(progress) << "nothing was saved before the kill";
  EXPECT_EQ(progress->max_level, 3);
  ASSERT_EQ(progress->level_progress.size(), 2u);
  EXPECT_EQ(progress->level_progress[1]->level_id, 2);

  test::Launch next(folder);
  next.StartBot(1);
  ASSERT_TRUE(next.r.RunUntil([&] { return next.Layer("CoreGameLayer")->activeSelf(); }, 10));
  EXPECT_EQ(UserCoreProgressContainer::Instance().GetActiveLevel(), 3);
}

}  // namespace
