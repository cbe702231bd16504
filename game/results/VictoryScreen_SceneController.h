#pragma once
// The result layer: shows the one of the eight result screens that the
// round's outcome names.
//
// The round records the win and hands its outcome with the switch; the layer
// is a fresh copy on every showing, given the outcome before it shows. When
// it shows, this controller hides every screen root and shows the outcome's.
// The screens below read the outcome from here (OutcomeOf).
#include <optional>
#include <vector>

#include "engine/object/component.h"
#include "engine/object/game_object.h"
#include "game/common/RoundOutcome.h"
#include "game/data/JsonField.h"
#include "game/data/PrizeModel.h"
#include "game/data/Session.h"

class VictoryScreen_SceneController : public engine::Behaviour {
  ENGINE_COMPONENT(VictoryScreen_SceneController)
 public:
  // Delay before the completed level's paw drops onto the progress arc.
  static constexpr float ACTIVE_PAW_DELAY = 0.25f;

  // The round's outcome this layer shows, handed over with the switch.
  RoundOutcome outcome;
  // The current screen's level prizes have been credited.
  bool rewardsGiven = false;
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

  // The active level's prizes (none below the first level with prizes or for
  // an unknown level), with one "dropped" statistic per prize of a known
  // resource id. The records are returned unchanged.
  static std::optional<RecordList<PrizeModel>> GetRewards(const Session& session);
  // Hides every screen root, then shows the root of the outcome's screen
  // (none for a value outside the eight).
  void SetActiveCanvas();
  // The root that shows the given state, or null.
  engine::GameObject* CanvasOf(ResultScreen screen) const;
  // The result layer an object of it lies in, or null.
  static VictoryScreen_SceneController* Of(const engine::GameObject& object);
  // The outcome shown by the result layer the object lies in (a default
  // outcome outside one).
  static const RoundOutcome& OutcomeOf(const engine::GameObject& object);
  // Statistics sent when the player leaves the result for the shelter.
  static void SendHavenStat(const Session& session);

  // Layer switches of the result buttons, each under the splash cover.
  static void ScreenManagerToCatShelter(const Session& session);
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
