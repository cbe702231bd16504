#pragma once
// The result layer: picks which of the eight result screens is shown, and
// holds the state that travels from the finished round to that screen.
//
// The round controller records the win and stores the chosen state in
// activeScenario (using ChooseState); when the result layer is shown this
// controller hides every screen root and shows the one of activeScenario. The
// statics outlive the layer, which is a fresh copy on every showing.
#include <optional>
#include <vector>

#include "engine/object/component.h"
#include "engine/object/game_object.h"
#include "game/data/JsonField.h"
#include "game/data/PrizeModel.h"

class VictoryScreen_SceneController : public engine::Behaviour {
  ENGINE_COMPONENT(VictoryScreen_SceneController)
 public:
  // The value decides the screen; stored and compared as int.
  enum States : int {
    State3stars = 0,
    State3starsTutorial = 1,
    State3starsNoSpace = 2,
    State2stars = 3,
    State1star = 4,
    State2starsNoRewards = 5,
    State3starsNoRewards = 6,
    State3starsNoCatInHaven = 7,
  };

  // Delay before the completed level's paw drops onto the progress arc.
  static constexpr float ACTIVE_PAW_DELAY = 0.25f;

  // The state to show; the first level-3 win shows the tutorial screen
  // until a round overwrites it.
  static inline States activeScenario = State3starsTutorial;
  // The finished round replayed a level that already had stars.
  static inline bool isRerun = false;
  // The stars the finished round earned (0 when the countdown had run out);
  // the one-star screen shows a star only when there is one.
  static inline int roundStars = 3;
  // This win put a new cat into the shelter.
  static inline bool gotCatFromCore = false;
  // The current screen's level prizes have been credited.
  static inline bool rewardsGiven = false;
  // The controller of the live result layer.
  static inline engine::Ref<VictoryScreen_SceneController> Instance;

  // Screen roots, set in the scene.
  engine::Ref<engine::GameObject> canvas3starsTutorial;
  engine::Ref<engine::GameObject> canvas3starsNoSpace;
  engine::Ref<engine::GameObject> canvas3stars;
  engine::Ref<engine::GameObject> canvas2stars;
  engine::Ref<engine::GameObject> canvas1star;
  engine::Ref<engine::GameObject> canvas2starsNoRewards;
  engine::Ref<engine::GameObject> canvas3starsNoRewards;
  engine::Ref<engine::GameObject> canvas3starsNoCatInHaven;
  // The eight roots, rebuilt at every showing (see OnEnable for the order).
  std::vector<engine::Ref<engine::GameObject>> canvases;

  void OnEnable() override;
  void OnDisable() override;

  // The result state of a won round, from the values taken when the board was
  // solved: the round's stars (already with the first-level-4 rule applied),
  // the active level, whether it was a replay, whether the level had given
  // its cat before, whether the shelter has no free slot, whether this win
  // earns a cat, and the highest reached level after it moved on.
  static States ChooseState(int stars, int level, bool rerun, bool hadCat, bool noSpace, bool catDue,
                            int maxLevelAfter);

  // The active level's prizes (none below the first level with prizes or for
  // an unknown level), with one "dropped" statistic per prize of a known
  // resource id. The records are returned unchanged.
  static std::optional<RecordList<PrizeModel>> GetRewards();
  // Hides every screen root, then shows the root of activeScenario (none for
  // a value outside the eight).
  void SetActiveCanvas();
  // The root that shows the given state, or null.
  engine::GameObject* CanvasOf(States state) const;
  // Statistics sent when the player leaves the result for the shelter.
  static void SendHavenStat();

  // Layer switches of the result buttons, each under the splash cover.
  static void ScreenManagerToCatShelter();
  static void ScreenManagerWorkToMap();
  // The active level is left as it is, so the same level is played again.
  static void ScreenManagerReplayCurLevel();

  template <class Self>
  static void Describe(engine::Fields<Self>& f) {
    f("canvas3starsTutorial", &VictoryScreen_SceneController::canvas3starsTutorial);
    f("canvas3starsNoSpace", &VictoryScreen_SceneController::canvas3starsNoSpace);
    f("canvas3stars", &VictoryScreen_SceneController::canvas3stars);
    f("canvas2stars", &VictoryScreen_SceneController::canvas2stars);
    f("canvas1star", &VictoryScreen_SceneController::canvas1star);
    f("canvas2starsNoRewards", &VictoryScreen_SceneController::canvas2starsNoRewards);
    f("canvas3starsNoRewards", &VictoryScreen_SceneController::canvas3starsNoRewards);
    f("canvas3starsNoCatInHaven", &VictoryScreen_SceneController::canvas3starsNoCatInHaven);
    f.Message("SetActiveCanvas", &VictoryScreen_SceneController::SetActiveCanvas);
  }
};
