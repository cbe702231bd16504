/*
 * Appends error and log messages from the engine's log stream to one text, in a panel that F2 or a
 * button toggles. Initialize subscribes once and OnDestroy undoes it. Messages are collected while
 * the area is hidden too.
 */
#include "game/debug/LogPanel.h"

#include "engine/input/input.h"
#include "game/common/ButtonBinding.h"

void LogPanel::Awake() { Initialize(); }

void LogPanel::Initialize() {
  if (!Instance) Instance = this;
  if (!subscribed_) {
    subscribed_ = true;
    engine::Log::messageReceived.Subscribe(this, &LogPanel::ParseLog);
  }
  ToggleLogger();  // hides the area; the next toggle shows it
  ClearLogger();
  BindOnly(toggleButton.get(), this, &LogPanel::ToggleLogger);
  BindOnly(clearButton.get(), this, &LogPanel::ClearLogger);
}

void LogPanel::OnDestroy() {
  if (subscribed_) engine::Log::messageReceived.Unsubscribe(this, &LogPanel::ParseLog);
  subscribed_ = false;
  // Cleared only by the panel that holds it, so destroying a second panel leaves the first
  // registered.
  if (Instance.get() == this) Instance = nullptr;
}

void LogPanel::Update() {
  if (engine::Input::Get().GetKeyDown(engine::Key::F2)) ToggleLogger();
}

void LogPanel::ToggleLogger() {
  // `visible` is the state the next toggle applies, not the current one: it starts false, so the
  // first call hides the area and leaves it true.
  if (engine::GameObject* area = logContext.get()) area->SetActive(visible);
  visible = !visible;
}

void LogPanel::ClearLogger() {
  if (engine::Text* t = logContent.get()) t->text.clear();
}

void LogPanel::ParseLog(const std::string& message, const std::string& trace, engine::LogType type) {
  engine::Text* t = logContent.get();
  if (!t) return;
  switch (type) {
    case engine::LogType::Error: t->text += "\r\n\r\nError: " + message + "\r\nTrace: " + trace; break;
    case engine::LogType::Log: t->text += "\r\n\r\nLog: " + message; break;
    default: break;  // warnings, assertions and exceptions are not shown
  }
}

void LogPanel::ShowButton() {
  if (engine::Button* b = toggleButton.get()) b->gameObject().SetActive(true);
}
