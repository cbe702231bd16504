#pragma once
// Pointer state and event routing.
//
// The front end (or the headless runner) queues raw pointer events; at the
// start of each frame they are applied in order: down, move (a drag begins
// once the pointer has moved 10 pixels from where it went down), up. On
// release after a drag, up comes before end drag; a drag cancels the click.
#include <deque>
#include <map>
#include <vector>

#include "engine/input/pointer.h"

namespace engine {

class Scene;

// F1 and F2 open the testers' debug and log panels in the desktop window.
enum class Key { Escape, F11, Back, F1, F2, Other };

class Input {
 public:
  static constexpr float kDragThreshold = 10.0f;

  // The current runtime's input.
  static Input& Get();

  // Raw events, applied at the start of the next frame.
  void QueueDown(int pointerId, Vec2 position, PointerKind kind = PointerKind::Touch);
  void QueueMove(int pointerId, Vec2 position);
  void QueueUp(int pointerId, Vec2 position);
  void QueueScroll(Vec2 position, Vec2 delta);
  void QueueKey(Key key, bool down);

  void ProcessFrame(Scene& scene);

  // A pointer event queued and not applied yet.
  struct QueuedPointer {
    enum Type { Down, Move, Up } type;
    int pointerId;
    Vec2 position;
  };
  // Takes the queued down, move and up events out of the queue, in order,
  // leaving the rest. A front end that plays them back through the platform's
  // own input (the browser's touch events) calls it after a frame, when only
  // the game itself has queued anything.
  std::vector<QueuedPointer> TakeQueuedPointers();

  // State during the frame.
  int touchCount() const;
  bool AnyTouchOnScreen() const { return touchCount() > 0; }
  bool GetMouseButton(int button) const;      // held
  bool GetMouseButtonDown(int button) const;  // went down this frame
  bool GetMouseButtonUp(int button) const;    // went up this frame
  Vec2 mousePosition() const { return mousePosition_; }
  bool GetKeyDown(Key key) const;
  // Screen position of any pointer held now (touch or mouse button).
  bool AnyPointerHeld() const { return !pointers_.empty(); }

  // The topmost raycast target under a screen point, or null.
  static GameObject* Raycast(Scene& scene, Vec2 screenPoint);

 private:
  struct Raw {
    enum Type { Down, Move, Up, Scroll, KeyEvent } type;
    int id;
    Vec2 pos;
    Vec2 delta;
    PointerKind kind;
    Key key;
    bool keyDown;
  };
  void Down(Scene& scene, const Raw& r);
  void Move(Scene& scene, const Raw& r);
  void Up(Scene& scene, const Raw& r);
  void Scroll(Scene& scene, const Raw& r);

  std::deque<Raw> queue_;
  std::map<int, PointerEventData> pointers_;
  Vec2 mousePosition_;
  bool mouseDownThisFrame_ = false, mouseUpThisFrame_ = false;
  std::vector<Key> keysDown_;
};

// Finds the nearest object from `start` up whose behaviour implements I and is
// active and enabled; returns that behaviour's interface.
template <class I>
I* FindHandler(GameObject* start);

}  // namespace engine
