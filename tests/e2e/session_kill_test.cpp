// A session killed without any notice (no pause, no quit) after its second
// level keeps both levels: every result is on the disk by the end of its frame.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "e2e_fixture.h"
#include "game/app/ScreenManager.h"
#include "game/data/UserCoreProgressContainer.h"

namespace {

TEST(SessionKill, AKillAfterTheSecondLevelKeepsBothLevelsAndTheNextLaunchGoesOn) {
  e2e::DataFolder folder("kill");
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    e2e::Launch game(folder, 2);
    const bool played = game.PlayToTheEnd();
    ::kill(::getpid(), played ? SIGKILL : SIGTERM);  // the bot is done: killed as the system would
    _exit(1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the bot did not finish its two levels";

  auto progress = folder.Progress();
  ASSERT_TRUE(progress) << "nothing was saved before the kill";
  EXPECT_EQ(progress->max_level, 3);
  ASSERT_EQ(progress->level_progress.size(), 2u);
  EXPECT_EQ(progress->level_progress[1]->level_id, 2);

  e2e::Launch next(folder, 1);
  ASSERT_TRUE(next.runner->RunUntil(
      [&] { return next.runner->scene().root().Find("Layers/CoreGameLayer")->activeSelf(); }, 10));
  EXPECT_EQ(UserCoreProgressContainer::Instance().GetActiveLevel(), 3);
}

}  // namespace
