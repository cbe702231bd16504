#pragma once
// The eight result screens, one per result state.
//
// Each sets how many stars its counter climbs (scoreDelta) and how its stars
// come in and what follows them (StarSequence), and overrides the steps where
// its chain differs from the base: how the screen ends: with the finishing
// buttons (1star, 2stars, 3starsNoCatInHaven), by starting the next level at
// once (2starsNoRewards, 3starsNoRewards, 3starsTutorial), by carrying the new
// cat into the shelter (3stars) or by showing that the shelter is full
// (3starsNoSpace); the tutorial also has its own right star's flight, which
// sends the gift booster. Their scene fields are the base's, declared once there.
#include "engine/object/ref.h"
#include "game/results/VictoryScreen_Base.h"

// Any star count other than two or three. A round finished after the
// countdown ran out earns no star: the screen then lights none (nor the final
// card's star) and its counter does not climb.
class VictoryScreen_1star : public VictoryScreen_Base {
  ENGINE_COMPONENT(VictoryScreen_1star)
 public:
  // The final card's star that stands for the centre star, and how it looks unlit.
  engine::Ref<engine::Image> finalStar;
  std::shared_ptr<engine::Sprite> unlitStarSprite;
  void OnEnable() override;

  template <class Self>
  static void Describe(engine::Fields<Self>& f) {
    VictoryScreen_Base::Describe(f);
    f("finalStar", &VictoryScreen_1star::finalStar);
    f("unlitStarSprite", &VictoryScreen_1star::unlitStarSprite);
  }
};

class VictoryScreen_2stars : public VictoryScreen_Base {
  ENGINE_COMPONENT(VictoryScreen_2stars)
 public:
  static inline engine::Ref<VictoryScreen_2stars> Instance;
  void OnEnable() override;
};

// Two stars before the levels with prizes: the next button starts the next level.
class VictoryScreen_2starsNoRewards : public VictoryScreen_Base {
  ENGINE_COMPONENT(VictoryScreen_2starsNoRewards)
 public:
  void OnEnable() override;
  void RemoveUIElements() override;
};

// The cat earned by this win flies into the shelter. On level 4, the first
// cat, the screen ends with the shelter button alone.
class VictoryScreen_3stars : public VictoryScreen_Base {
  ENGINE_COMPONENT(VictoryScreen_3stars)
 public:
  static inline engine::Ref<VictoryScreen_3stars> Instance;
  bool showOnlyShelterButton = false;
  void OnEnable() override;
  void RemoveUIElements() override;
  void OnCatsFlightEnd();
  void OnShelterScaleAnimEnd();
  void OnShelterButtonFirstAnimEnd();
  void OnReloadButtonShowAnimEnd() override;
};

// A replay of a level that already gave its cat; the score does not climb.
class VictoryScreen_3starsNoCatInHaven : public VictoryScreen_Base {
  ENGINE_COMPONENT(VictoryScreen_3starsNoCatInHaven)
 public:
  static inline engine::Ref<VictoryScreen_3starsNoCatInHaven> Instance;
  bool showOnlyShelterButton = false;
  void OnEnable() override;
  void OnShelterButtonFirstAnimEnd();
  void OnReloadButtonShowAnimEnd() override;
};

// Levels 1 to 3 (and the replay of level 3): the next button starts the next level.
class VictoryScreen_3starsNoRewards : public VictoryScreen_Base {
  ENGINE_COMPONENT(VictoryScreen_3starsNoRewards)
 public:
  void OnEnable() override;
  void RemoveUIElements() override;
};

// A cat was due but the shelter is full: the cat tries the door, the shelter
// shows it is full, the cat is sad, and the screen suggests making room.
class VictoryScreen_3starsNoSpace : public VictoryScreen_Base {
  ENGINE_COMPONENT(VictoryScreen_3starsNoSpace)
 public:
  static inline engine::Ref<VictoryScreen_3starsNoSpace> Instance;
  engine::Ref<engine::GameObject> shelterCapacityNotice;
  engine::Ref<engine::GameObject> shelterCapacityAdvice;
  void OnEnable() override;
  void RemoveUIElements() override;
  void OnCatsFlightEnd();
  void OnShelterScaleAnimEnd();
  void OnShelterCapacityAnimEnd();
  void OnCatCapacityAnimEnd();
  void OnShelterButtonFirstAnimEnd();

  template <class Self>
  static void Describe(engine::Fields<Self>& f) {
    VictoryScreen_Base::Describe(f);
    f("shelterCapacityNotice", &VictoryScreen_3starsNoSpace::shelterCapacityNotice);
    f("shelterCapacityAdvice", &VictoryScreen_3starsNoSpace::shelterCapacityAdvice);
  }
};

// The first win of level 3: a time booster flies in as a gift, then the next
// button starts level 4.
class VictoryScreen_3starsTutorial : public VictoryScreen_Base {
  ENGINE_COMPONENT(VictoryScreen_3starsTutorial)
 public:
  static inline engine::Ref<VictoryScreen_3starsTutorial> Instance;
  void OnEnable() override;
  void RightStarFlyAnim() override;
  void RemoveUIElements() override;
  // A skip while the booster is in flight still hands it over.
  void SkipAnimations() override;
  void BoosterFlightAnim();
  void OnBoosterFlightAnimStart();
  void OnBoosterFlightAnimEnd();
  // Shows "1" on the booster and credits it, once.
  void SetBoosterCount();

  template <class Self>
  static void Describe(engine::Fields<Self>& f) {
    VictoryScreen_Base::Describe(f);
    f.Message("BoosterFlightAnim", &VictoryScreen_3starsTutorial::BoosterFlightAnim);
    f.Message("SetBoosterCount", &VictoryScreen_3starsTutorial::SetBoosterCount);
  }

 private:
  bool flightStarted_ = false;
  bool boosterGiven_ = false;
};
