/*
 * Turns SDL events into entries on the engine's input queue and into an AppAction for what
 * concerns the whole application. Translate takes one event at a time and keeps state between
 * calls: the paused flag, the mouse button and the table from finger to pointer id. Positions pass
 * through the mapping before they are queued. Typed text bypasses the queue and goes to the input
 * field.
 */
#include "platform/sdl/event_translator.h"

#include "engine/input/input.h"
#include "engine/ui/input_field.h"

namespace sdl {

// Reports changes of state alone: minimising and then losing focus gives Pause and then None. The
// first event that resumes ends the pause, whichever event began it.
AppAction EventTranslator::SetPaused(bool paused) {
  // Focus loss and minimising often come together: one notice for both.
  if (paused == paused_) return AppAction::None;
  paused_ = paused;
  return paused ? AppAction::Pause : AppAction::Resume;
}

// Without allocate, an unknown finger gives -2. Callers drop negative ids, so a move or lift whose
// press was not seen has no effect.
int EventTranslator::FingerPointer(SDL_FingerID finger, bool allocate) {
  if (auto it = fingers_.find(finger); it != fingers_.end()) return it->second;
  if (!allocate) return -2;
  // The smallest id not held by another finger, so ids stay small and stable.
  int id = 0;
  // The table is keyed by finger, not by id, so the scan starts again after each clash. With 0 and
  // 2 held, 0 is taken and 1 is free, so the new finger gets 1.
  for (bool taken = true; taken; ) {
    taken = false;
    for (auto& [f, p] : fingers_)
      if (p == id) {
        taken = true;
        ++id;
        break;
      }
  }
  fingers_[finger] = id;
  return id;
}

AppAction EventTranslator::Translate(const SDL_Event& e, engine::Input& input) {
  using engine::PointerKind;
  switch (e.type) {
    case SDL_QUIT:
      return AppAction::Quit;
    case SDL_APP_WILLENTERBACKGROUND:
      return SetPaused(true);
    case SDL_APP_DIDENTERFOREGROUND:
      return SetPaused(false);
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_CLOSE: return AppAction::Quit;
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_FOCUS_LOST: return SetPaused(true);
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_FOCUS_GAINED: return SetPaused(false);
        case SDL_WINDOWEVENT_SIZE_CHANGED: return AppAction::Resized;
        default: return AppAction::None;
      }

    case SDL_MOUSEBUTTONDOWN:
      // SDL can also make mouse events out of touches and marks them with this id. The finger
      // cases handle those touches, so letting them in here would press twice.
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return AppAction::None;
      mouseDown_ = true;
      input.QueueDown(kMousePointerId, mapping_.FromWindow(static_cast<float>(e.button.x), static_cast<float>(e.button.y)),
                      PointerKind::Mouse);
      return AppAction::None;
    case SDL_MOUSEMOTION:
      if (e.motion.which == SDL_TOUCH_MOUSEID) return AppAction::None;
      // Also without a button: the engine keeps the mouse position.
      input.QueueMove(kMousePointerId, mapping_.FromWindow(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)));
      return AppAction::None;
    case SDL_MOUSEBUTTONUP:
      // A release counts only after a press accepted above, so no stray up reaches the engine.
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || !mouseDown_)
        return AppAction::None;
      mouseDown_ = false;
      input.QueueUp(kMousePointerId, mapping_.FromWindow(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
      return AppAction::None;
    case SDL_MOUSEWHEEL: {
      if (e.wheel.which == SDL_TOUCH_MOUSEID) return AppAction::None;
      // A flipped wheel reports both axes with the opposite sign; the factor turns them back.
      const float flip = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
      input.QueueScroll(mapping_.FromWindow(static_cast<float>(e.wheel.mouseX), static_cast<float>(e.wheel.mouseY)),
                        {e.wheel.preciseX * flip, e.wheel.preciseY * flip});
      return AppAction::None;
    }

    case SDL_FINGERDOWN: {
      const int id = FingerPointer(e.tfinger.fingerId, true);
      input.QueueDown(id, mapping_.FromNormalized(e.tfinger.x, e.tfinger.y), PointerKind::Touch);
      return AppAction::None;
    }
    case SDL_FINGERMOTION: {
      const int id = FingerPointer(e.tfinger.fingerId, false);
      if (id >= 0) input.QueueMove(id, mapping_.FromNormalized(e.tfinger.x, e.tfinger.y));
      return AppAction::None;
    }
    case SDL_FINGERUP: {
      const int id = FingerPointer(e.tfinger.fingerId, false);
      if (id < 0) return AppAction::None;
      // The id was read before the entry goes, so it can still be queued below and is free for the
      // next finger.
      fingers_.erase(e.tfinger.fingerId);
      input.QueueUp(id, mapping_.FromNormalized(e.tfinger.x, e.tfinger.y));
      return AppAction::None;
    }

    case SDL_TEXTINPUT:
      engine::InputField::AppendText(e.text.text);
      return AppAction::None;

    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      const bool down = e.type == SDL_KEYDOWN;
      // Editing keys go to the focused text field, repeats included.
      if (down && engine::InputField::Focused()) {
        switch (e.key.keysym.sym) {
          case SDLK_BACKSPACE: engine::InputField::Backspace(); return AppAction::None;
          case SDLK_RETURN:
          case SDLK_KP_ENTER: engine::InputField::Submit(); return AppAction::None;
          // Other keys go on to the key queue, so Escape still works while a field has focus.
          default: break;
        }
      }
      // A held key sends more downs. Dropping them leaves one down and one up, and keeps a held
      // F11 from switching back and forth.
      if (down && e.key.repeat) return AppAction::None;
      switch (e.key.keysym.sym) {
        case SDLK_ESCAPE: input.QueueKey(engine::Key::Escape, down); return AppAction::None;
        case SDLK_AC_BACK: input.QueueKey(engine::Key::Back, down); return AppAction::None;
        case SDLK_F1: input.QueueKey(engine::Key::F1, down); return AppAction::None;
        case SDLK_F2: input.QueueKey(engine::Key::F2, down); return AppAction::None;
        case SDLK_F11:
          input.QueueKey(engine::Key::F11, down);
          // Acting on the release too would undo the switch at once.
          return down ? AppAction::ToggleFullscreen : AppAction::None;
        default: return AppAction::None;
      }
    }
    default:
      return AppAction::None;
  }
}

}  // namespace sdl
