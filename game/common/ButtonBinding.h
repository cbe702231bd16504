#pragma once
// A button of a screen carries exactly one handler: binding it again (on a
// later showing) replaces what was bound before, so one press runs its action
// once however often the screen was shown. The handler holds its receiver
// weakly and does nothing once the receiver is gone.
#include <functional>
#include <utility>

#include "engine/object/ref.h"
#include "engine/ui/button.h"

template <class T>
void BindOnly(engine::Button* button, T* receiver, void (T::*action)()) {
  if (!button) return;
  button->onClick.RemoveAllListeners();
  engine::Ref<T> self(receiver);
  button->onClick.AddListener([self, action] {
    if (T* r = self.get()) (r->*action)();
  });
}

// The same with a callable that needs no receiver.
inline void BindOnly(engine::Button* button, std::function<void()> action) {
  if (!button) return;
  button->onClick.RemoveAllListeners();
  button->onClick.AddListener(std::move(action));
}
