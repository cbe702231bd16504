// The frames a player sees as a round starts and restarts, drawn one by one
// with the window's renderer (software, offscreen) on the shipped scene: no
// frame is empty, and while the countdown runs its cover hides the board. With
// KP_SCREENSHOT_DIR set, the frames named below are written there as PNGs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../game/map/screens_fixture.h"
#include "engine/render/draw_list.h"
#include "engine/ui/image.h"
#include "game/core/PausePopupController.h"
#include "support/screen_camera.h"

namespace {

// The window's renderer on the runner's screen, and how dark its last frame is.
struct Camera : test::ScreenCamera {
  // Draws the scene as it is now; written out under `name` when asked for.
  void Draw(engine::Scene& scene, const std::string& name = "") {
    scene.InvalidateDrawList();
    Shoot(scene, name);
  }
  // The share of the drawn frame (sampled every 8 pixels) that is near black.
  double DarkShare() const {
    int dark = 0, all = 0;
    for (int y = 4; y < target.height(); y += 8)
      for (int x = 4; x < target.width(); x += 8) {
        const SDL_Color c = target.PixelAt(x, y);
        dark += c.r < 48 && c.g < 48 && c.b < 48;
        ++all;
      }
    return static_cast<double>(dark) / all;
  }
};

// A frame with next to nothing but the clear colour: the screen a player
// would see as black.
constexpr double kEmpty = 0.9;

struct Round : test::Screens {
  Camera camera;
  CoreGameController* round = nullptr;
  PausePopupController* popup = nullptr;

  void Open(int level) {
    test::SetStanding(test::Standing()
                          .Stars(std::vector<int>(static_cast<std::size_t>(level - 1), 3))
                          .MaxLevel(level)
                          .ActiveLevel(level));
    round = OpenRound(level, level);
    runner->Step();
    popup = round->gameObject().GetComponentInChildren<PausePopupController>(true);
  }

  // Whether the countdown's cover is up and drawn over every cat and rope of
  // the board, opaque, in the draw list of the frame just run.
  ::testing::AssertionResult CoverHidesTheBoard() {
    if (!round->boardCovered()) return ::testing::AssertionFailure() << "the cover is not up";
    const engine::GameObject& cover = round->startBg->gameObject();
    if (round->startBg->color.a < 1) return ::testing::AssertionFailure() << "the cover is see-through";
    std::vector<engine::DrawItem> items;
    engine::BuildDrawList(scene(), items);
    std::size_t coverAt = items.size(), lastBoard = 0, boardItems = 0;
    for (std::size_t i = 0; i < items.size(); ++i) {
      const engine::GameObject& o = *items[i].object;
      if (&o == &cover) {
        coverAt = i;
        if (items[i].alpha < 1) return ::testing::AssertionFailure() << "the cover is faded to " << items[i].alpha;
      }
      const bool board = (round->catsDotsArea && o.IsChildOf(*round->catsDotsArea)) ||
                         (round->ropesArea && o.IsChildOf(*round->ropesArea));
      if (board) {
        lastBoard = i;
        ++boardItems;
      }
    }
    if (coverAt == items.size()) return ::testing::AssertionFailure() << "the cover is not drawn";
    if (boardItems == 0) return ::testing::AssertionFailure() << "no board drawn at all";
    if (lastBoard > coverAt) return ::testing::AssertionFailure() << "a piece of the board is drawn over the cover";
    return ::testing::AssertionSuccess();
  }
};

// Restarting from the pause popup takes the old round away and puts the new
// one's countdown up in the same frame: no frame is black, and the board
// stays hidden until the countdown is over.
TEST(RoundFrames, ARestartFromThePausePopupNeverShowsAnEmptyFrame) {
  for (int level : {6, 12}) {
    SCOPED_TRACE("level " + std::to_string(level));
    Round g;
    g.Open(level);
    g.runner->Advance(4);
    g.Tap(g.round->timerPauseButton->gameObject());
    ASSERT_TRUE(g.popup->IsShown());
    g.camera.Draw(g.scene(), "restart_" + std::to_string(level) + "_paused");
    ASSERT_LT(g.camera.DarkShare(), kEmpty);
    g.Tap(g.popup->reloadButton);
    // Every frame around the switch is drawn, later ones now and then (the
    // cover is checked in each), until the new round's countdown is over.
    for (int frame = 0; (frame < 30 || g.round->countdownRunning()) && frame < 400; ++frame) {
      if (frame < 10 || frame % 20 == 0) {
        g.camera.Draw(g.scene(), frame == 0 || frame == 20
                                     ? "restart_" + std::to_string(level) + "_frame_" + std::to_string(frame)
                                     : "");
        ASSERT_LT(g.camera.DarkShare(), kEmpty) << "frame " << frame << " after the tap";
      }
      ASSERT_TRUE(g.CoverHidesTheBoard()) << "frame " << frame << " after the tap";
      g.runner->Step();
    }
    EXPECT_FALSE(g.round->countdownRunning());
  }
}

// From the round's first frame to the end of its countdown, on the tutorial
// levels and on the timed ones, the cover hides the board; afterwards the
// board shows.
TEST(RoundFrames, TheCountdownHidesTheBoardOnEveryLevel) {
  for (int level : {2, 4, 5, 12}) {
    SCOPED_TRACE("level " + std::to_string(level));
    Round g;
    g.Open(level);
    const std::string name = "countdown_" + std::to_string(level);
    int frame = 0;
    for (; g.round->countdownRunning() && frame < 400; ++frame) {
      if (frame < 3 || frame % 40 == 0) {
        g.camera.Draw(g.scene(), frame == 0 || frame == 40 ? name + "_frame_" + std::to_string(frame) : "");
        ASSERT_LT(g.camera.DarkShare(), kEmpty) << "frame " << frame;
      }
      ASSERT_TRUE(g.CoverHidesTheBoard()) << "frame " << frame;
      g.runner->Step();
    }
    EXPECT_GT(frame, 60) << "the countdown ran on its own, untouched";
    ASSERT_FALSE(g.round->countdownRunning());
    // A few frames after, and once the cover has faded: the board shows.
    for (int after = 1; after <= 60; ++after) {
      g.runner->Step();
      if (after == 6 || after == 60) g.camera.Draw(g.scene(), name + "_after_" + std::to_string(after));
    }
    EXPECT_LT(g.camera.DarkShare(), kEmpty);
    EXPECT_FALSE(g.round->boardCovered());
  }
}

}  // namespace
