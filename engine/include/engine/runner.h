#pragma once
// The headless runner: a runtime with virtual time, a virtual screen, the null
// renderer and the null sound device, and injected pointer input. Every game
// test and the game's bot drive the engine through it.
#include <functional>

#include "engine/input/input.h"
#include "engine/object/scene.h"
#include "engine/runtime.h"

namespace engine {

class HeadlessRunner {
 public:
  HeadlessRunner();
  explicit HeadlessRunner(Runtime::Options options);

  Runtime& runtime() { return runtime_; }
  Scene& scene() { return runtime_.scene(); }

  // One frame of dt seconds.
  void Step(double dt = 1.0 / 60);
  // Frames at `fps` until `seconds` of game time have passed.
  void Advance(double seconds, double fps = 60);
  // Frames at `fps` until the predicate holds or `timeout` seconds have passed;
  // returns whether it held.
  bool RunUntil(const std::function<bool()>& predicate, double timeout, double fps = 60);

  // Pointer input at screen pixels (y up), applied at the next frame.
  void PointerDown(Vec2 p, int id = 0, PointerKind kind = PointerKind::Touch);
  void PointerMove(Vec2 p, int id = 0);
  void PointerUp(Vec2 p, int id = 0);
  // Press, move in `steps` frames to `to`, release: a whole drag.
  void Drag(Vec2 from, Vec2 to, int steps = 10, int id = 0);
  // Press and release in place (a click when nothing moves).
  void Tap(Vec2 p, int id = 0);

  double time() const { return runtime_.frameTime(); }

 private:
  Runtime runtime_;
};

// Every component type the engine ships, by name, for scene files.
void RegisterEngineTypes();

}  // namespace engine
