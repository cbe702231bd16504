#pragma once
// The on-screen log for testers: the game's error and log messages, appended
// as they come from the engine's log stream, in a panel above everything.
// Warnings, assertions and exceptions are left out. The text only grows until
// it is cleared. F2 in the window toggles the panel, as does its button, which
// --debug-panels shows; nothing of it is on a player's path.
#include <string>

#include "engine/core/log.h"
#include "engine/object/component.h"
#include "engine/object/game_object.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"

class LogPanel : public engine::Behaviour {
  ENGINE_COMPONENT(LogPanel)
 public:
  // The first panel that initialises.
  static inline engine::Ref<LogPanel> Instance;

  engine::Ref<engine::Button> toggleButton;
  engine::Ref<engine::Button> clearButton;
  engine::Ref<engine::GameObject> logContext;  // the visible log area
  engine::Ref<engine::Text> logContent;        // its text

  bool visible = false;

  // Initialises as soon as the panel exists, so the start-up's own messages
  // are on it too.
  void Awake() override;
  void OnDestroy() override;
  void Update() override;

  void Initialize();
  void ToggleLogger();
  void ClearLogger();
  void ParseLog(const std::string& message, const std::string& trace, engine::LogType type);
  // Shows the button that toggles the panel (--debug-panels).
  void ShowButton();

  template <class Self>
  static void Describe(engine::Fields<Self>& f) {
    f("toggleButton", &LogPanel::toggleButton);
    f("clearButton", &LogPanel::clearButton);
    f("logContext", &LogPanel::logContext);
    f("logContent", &LogPanel::logContent);
  }

 private:
  bool subscribed_ = false;
};
