#pragma once
// One running game: the scene, the clock, the scheduler, contacts, input, the
// services and the devices, and the frame loop.
//
// Frame order: input events → fixed steps (as many as the elapsed time holds:
// FixedUpdate, contacts, fixed-step waits) → Update → due routines and
// scheduled calls → animation → LateUpdate → render → end-of-frame waits →
// deferred destroys. Pending Start calls run before the fixed steps and again
// before Update.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "engine/core/math.h"
#include "engine/object/ref.h"
#include "engine/services/services.h"

namespace engine {

class Scene;
class Scheduler;
class Input;
class Physics2D;
class Renderer;
class AudioDevice;
class Behaviour;

class Runtime {
 public:
  struct Options {
    Vec2 screen{720, 1280};
    Services services = Services::TestDoubles();
    std::shared_ptr<Renderer> renderer;   // null renderer when empty
    std::shared_ptr<AudioDevice> audio;   // null device when empty
  };

  Runtime();
  explicit Runtime(Options options);
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  // The runtime of this thread (the most recently created one still alive).
  static Runtime* Current();

  Scene& scene() { return *scene_; }
  Scheduler& scheduler() { return *scheduler_; }
  Input& input() { return *input_; }
  Physics2D& physics() { return *physics_; }
  Services& services() { return services_; }
  AudioDevice& audio() { return *audio_; }
  Renderer& renderer() { return *renderer_; }

  void SetScreenSize(Vec2 pixels);
  Vec2 screenSize() const;

  // Runs one frame of `dt` seconds of game time.
  void Frame(double dt);

  // Asks the front end to end the run after this frame, with an exit code
  // (the bot does this when it has played its levels).
  void RequestQuit(int exitCode) { quitRequest_ = exitCode; }
  std::optional<int> quitRequested() const { return quitRequest_; }

  // The game says when its loading screen is over; the frame report counts
  // the pictures rasterised after it.
  void NotifyLoadingFinished() { loadingFinished_ = true; }
  bool loadingFinished() const { return loadingFinished_; }

  // The window may rest (present nothing new and sleep until input or the
  // next timed event) only when a frame changes nothing on screen. Changes
  // are found by comparing the frame's draw commands; a behaviour that is
  // about to move something the comparison cannot foresee (motion driven by
  // its own Update with no timed wait) keeps the window awake with
  // engine::Screen::KeepAwake(seconds).
  // The window stays awake through the frame at time + seconds (0: through
  // this frame), so the first frame that may rest is a later one.
  void KeepAwake(double seconds);
  // Game time until which the window must not rest: it may rest after a
  // frame whose time is at or past it.
  double awakeUntil() const { return awakeUntil_; }

  // Application notices, sent to every active behaviour.
  void NotifyPause(bool paused);
  void NotifyQuit();

  double time() const { return inFixed_ ? fixedTime_ : time_; }
  double frameTime() const { return time_; }
  float deltaTime() const { return inFixed_ ? static_cast<float>(kFixedDelta) : static_cast<float>(dt_); }
  double fixedTime() const { return fixedTime_; }
  std::uint64_t frameCount() const { return frameCount_; }
  static constexpr double kFixedDelta = 0.02;

  // Called by GameObject as behaviours come alive and go.
  void OnBehaviourEnabled(Behaviour& b);
  void OnBehaviourDisabled(Behaviour& b);

 private:
  template <class Fn>
  void ForEachActive(Fn&& fn);
  void RunPendingStarts();
  void FixedStepOnce();

  Services services_;
  std::unique_ptr<Scheduler> scheduler_;
  std::unique_ptr<Scene> scene_;
  std::unique_ptr<Input> input_;
  std::unique_ptr<Physics2D> physics_;
  std::shared_ptr<Renderer> renderer_;
  std::shared_ptr<AudioDevice> audio_;
  Runtime* previous_ = nullptr;
  Services* previousServices_ = nullptr;

  std::vector<Behaviour*> active_;
  std::vector<Ref<Behaviour>> pendingStart_;
  double time_ = 0, dt_ = 0, fixedTime_ = 0, fixedAccumulator_ = 0;
  std::uint64_t frameCount_ = 0;
  bool inFixed_ = false;
  bool loadingFinished_ = false;
  double awakeUntil_ = 0;
  int iterating_ = 0;
  std::optional<int> quitRequest_;  // nested passes compact the list only at the outermost level
};

// Unity-style static access to the current runtime's clock and screen.
struct Time {
  static double time();
  static float deltaTime();
  static float fixedDeltaTime() { return static_cast<float>(Runtime::kFixedDelta); }
  static std::uint64_t frameCount();
};

struct Screen {
  static float width();
  static float height();
  // Keeps the window from resting for `seconds` of game time (0: through
  // this frame); see Runtime::KeepAwake. Does nothing headless.
  static void KeepAwake(double seconds = 0);
};

}  // namespace engine
