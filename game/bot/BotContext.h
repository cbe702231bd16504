#pragma once
// What the bot's screen drivers share: the scene, the pointer, the bot's
// settings, its account of levels played and its intentions.
//
// The bot plays as a person would: it only ever looks at what is on screen
// and acts through the pointer (taps and drags at screen pixels). Drivers may
// read the stores to decide what a player would choose (which card shows the
// active city, whether a cat is ready), never to change them.
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/object/game_object.h"
#include "engine/object/scene.h"
#include "engine/object/type_info.h"
#include "engine/time/routine.h"

struct BotSettings {
  int levelsToPlay = 1;
  float dragSeconds = 0.25f;  // how long each drag takes: slower drags cost stars
  float stuckSeconds = 240;   // game seconds without a finished level before the bot gives up

  template <class Self>
  static void Describe(engine::Fields<Self>& f) {
    f("levelsToPlay", &BotSettings::levelsToPlay);
    f("dragSeconds", &BotSettings::dragSeconds);
    f("stuckSeconds", &BotSettings::stuckSeconds);
  }
};

class BotContext {
 public:
  BotContext(engine::Scene& scene, BotSettings settings) : scene_(scene), settings_(settings) {}

  engine::Scene& scene() const { return scene_; }
  const BotSettings& settings() const { return settings_; }

  // --- what is on screen --------------------------------------------------
  // The first active and enabled component of type T in the live tree.
  template <class T>
  T* FindActive() const {
    for (T* c : scene_.root().GetComponentsInChildren<T>(false))
      if (c->isActiveAndEnabled()) return c;
    return nullptr;
  }
  // The splash covers the screen: nothing under it takes input yet.
  bool SplashShown() const;
  // The centre of an object's rectangle, in screen pixels.
  static engine::Vec2 CentreOf(const engine::GameObject& object);
  // An object is on screen and can take a tap: active, and the topmost hit
  // at its centre is the object or one of its children.
  bool Tappable(const engine::GameObject* object) const;
  // The names of the active screen layers, for messages.
  std::string ActiveLayers() const;

  // --- the pointer ----------------------------------------------------------
  void Tap(engine::Vec2 at) const;
  void Tap(const engine::GameObject& object) const { Tap(CentreOf(object)); }
  // Presses and holds for `frames` frames, then releases: a touch that the
  // screens polling "is a finger down" see, unlike a tap within one frame.
  engine::Task<void> Press(engine::Vec2 at, int frames = 2) const;
  // Presses, moves over `seconds` of frames and releases.
  engine::Task<void> Drag(engine::Vec2 from, engine::Vec2 to, float seconds) const;

  // --- the account ----------------------------------------------------------
  int levelsFinished() const { return levelsFinished_; }
  bool AllLevelsPlayed() const { return levelsFinished_ >= settings_.levelsToPlay; }
  // One finished level: prints its line and counts it.
  void ReportLevel(int level, int stars, float timeLeft, const std::string& resultState);
  // The bot cannot go on: prints why and on which screen, and ends the run with failure.
  void Fail(const std::string& screen, const std::string& why);
  bool failed() const { return failed_; }
  double lastProgressTime() const { return lastProgress_; }

  // The time left on the round's clock when the last board was solved.
  float lastTimeLeft = 0;

 private:
  engine::Scene& scene_;
  BotSettings settings_;
  int levelsFinished_ = 0;
  bool failed_ = false;
  double lastProgress_ = 0;
};
