#pragma once
// Turns SDL events into the engine's input and into what the application
// loop must do (quit, pause, resume, full screen, resize).
//
// The mouse is one pointer (id -1, PointerKind::Mouse, left button); each
// finger is a touch pointer with a small id of its own. Mouse events that SDL
// synthesises from touches are ignored, so a touch never arrives twice. The
// wheel scrolls at the mouse position; Esc and the Android back key go to the
// engine as keys. Typed text, Backspace and Enter go to the focused
// InputField (the loop turns SDL's text input on while a field has the focus).
#include <SDL.h>

#include <map>

#include "platform/sdl/viewport.h"

namespace engine {
class Input;
}

namespace sdl {

enum class AppAction { None, Quit, Pause, Resume, ToggleFullscreen, Resized };

class EventTranslator {
 public:
  static constexpr int kMousePointerId = -1;

  void SetMapping(const ScreenMapping& mapping) { mapping_ = mapping; }
  const ScreenMapping& mapping() const { return mapping_; }

  // Queues the event's input on `input` and says what the loop must do.
  AppAction Translate(const SDL_Event& event, engine::Input& input);

  bool paused() const { return paused_; }
  int fingersDown() const { return static_cast<int>(fingers_.size()); }

 private:
  AppAction SetPaused(bool paused);
  int FingerPointer(SDL_FingerID finger, bool allocate);

  ScreenMapping mapping_;
  std::map<SDL_FingerID, int> fingers_;
  bool mouseDown_ = false;
  bool paused_ = false;
};

}  // namespace sdl
