#pragma once
// The screens of the game as layers of one scene. The value of a layer is its
// position in ScreenManager's layer list, so the order here is the scene's.
//
// A request for Layer::CoreGame resolves by the active level: the first level
// is played on the core-tutorial layer, the fourth on the timer-tutorial layer.
enum class Layer : int {
  Loading = 0,
  Map = 1,
  CoreGame = 2,
  Victory = 3,
  Shelter = 4,
  Lobby = 5,
  TimerTutorial = 6,
  CoreTutorial = 7,
  Policy = 8,
};

constexpr int LayerIndex(Layer layer) { return static_cast<int>(layer); }

struct Layers {
  Layers() = delete;
  // Levels played on the tutorial layers.
  static constexpr int CORE_TUTORIAL_LEVEL = 1;
  static constexpr int TIMER_TUTORIAL_LEVEL = 4;
  // The delay callers give both halves of a switch made under the splash.
  static constexpr float SPLASH_SCREEN_DELAY = 0.75f;

  // The layer a level is played on.
  static constexpr Layer RoundLayerFor(int activeLevel) {
    if (activeLevel == CORE_TUTORIAL_LEVEL) return Layer::CoreTutorial;
    if (activeLevel == TIMER_TUTORIAL_LEVEL) return Layer::TimerTutorial;
    return Layer::CoreGame;
  }
};
