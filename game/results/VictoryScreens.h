#pragma once
// The eight result screens, one per result state.
//
// Each fixes how many stars its counter climbs (scoreDelta) and how it ends:
// with the finishing buttons, by starting the next level directly
// (2starsNoRewards, 3starsNoRewards, 3starsTutorial), or by carrying the new
// cat into the shelter (3stars). The animated star, arc and cat steps of each
// variant will be added as overrides of the base steps; until then every
// screen goes straight to its final state (see VictoryScreen_Base). Their
// scene fields are the base's, declared once there.
#include "game/results/VictoryScreen_Base.h"

class VictoryScreen_1star : public VictoryScreen_Base {
  ENGINE_COMPONENT(VictoryScreen_1star)
 public:
  void OnEnable() override;
};

class VictoryScreen_2stars : public VictoryScreen_Base {
  ENGINE_COMPONENT(VictoryScreen_2stars)
 public:
  static inline engine::Ref<VictoryScreen_2stars> Instance;
  void OnEnable() override;
};

// Starts the next level from its next (or play) button.
class VictoryScreen_2starsNoRewards : public VictoryScreen_Base {
  ENGINE_COMPONENT(VictoryScreen_2starsNoRewards)
 public:
  void OnEnable() override;
  void StartScenario() override;
  void RemoveUIElements() override;
};

// The cat earned by this win goes into the shelter. On level 4, the first
// cat, the screen ends with the shelter button alone.
class VictoryScreen_3stars : public VictoryScreen_Base {
  ENGINE_COMPONENT(VictoryScreen_3stars)
 public:
  static inline engine::Ref<VictoryScreen_3stars> Instance;
  bool showOnlyShelterButton = false;
  void OnEnable() override;
  void RemoveUIElements() override;
};

// A replay of a level that already gave its cat; the score does not climb.
class VictoryScreen_3starsNoCatInHaven : public VictoryScreen_Base {
  ENGINE_COMPONENT(VictoryScreen_3starsNoCatInHaven)
 public:
  static inline engine::Ref<VictoryScreen_3starsNoCatInHaven> Instance;
  bool showOnlyShelterButton = false;
  void OnEnable() override;
};

// Levels 1 to 3: starts the next level from its next (or play) button.
class VictoryScreen_3starsNoRewards : public VictoryScreen_Base {
  ENGINE_COMPONENT(VictoryScreen_3starsNoRewards)
 public:
  void OnEnable() override;
  void StartScenario() override;
  void RemoveUIElements() override;
};

// A cat was due but the shelter is full: no cat is added.
class VictoryScreen_3starsNoSpace : public VictoryScreen_Base {
  ENGINE_COMPONENT(VictoryScreen_3starsNoSpace)
 public:
  static inline engine::Ref<VictoryScreen_3starsNoSpace> Instance;
  void OnEnable() override;
};

// The first win of level 3: gives one time booster, then starts level 4.
class VictoryScreen_3starsTutorial : public VictoryScreen_Base {
  ENGINE_COMPONENT(VictoryScreen_3starsTutorial)
 public:
  static inline engine::Ref<VictoryScreen_3starsTutorial> Instance;
  void OnEnable() override;
  void StartScenario() override;
  void RemoveUIElements() override;
};
