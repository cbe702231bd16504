#pragma once
// The giveaway of a ready cat: a newspaper advertisement with a random name
// and text, then falling leaves; then the family state, where the cat counts
// as given away (marked saved, counted for the shelter's level) and the
// family's stars are credited.
//
// Three ways lead from the giveaway to the family, whichever comes first: a
// tap, the end of the leaves (the "HideAd" trigger, then 0.4 s), and the
// animator state carrying Shelter_Giveaway_Transition. The family is entered
// once per giveaway, so the cat is counted and paid once.
#include <memory>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/anim/skeleton_animation.h"
#include "engine/anim/state_machine_behaviour.h"
#include "engine/object/component.h"
#include "engine/object/game_object.h"
#include "engine/res/resources.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/data/Session.h"

class Shelter_GiveawayCatController : public engine::Behaviour, public SessionUser {
  ENGINE_COMPONENT(Shelter_GiveawayCatController)
 public:
  static inline const char* const LEAVES_NAME = "Leafs";
  static inline const char* const AD_STATE = "Shelter_GiveAway_Ad";
  static inline const char* const HIDE_TRIGGER = "HideAd";
  static inline const char* const LEAVES_ANIMATION = "Qvitok";
  static inline const char* const PHOTO_NAME = "Photo";

  engine::Ref<engine::Text> catName;
  engine::Ref<engine::Text> adMessage;
  // The design calls it advertisment.
  engine::Ref<engine::GameObject> advertisement;

  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

  engine::Routine PlayAndWait();
  void SetRandomTexts();
  void OnAnimationComplete(engine::TrackEntry& entry);
  void OpenFamilyScene();
  // Switches to the family unless this giveaway already has; with
  // `announce`, the sound that leads into the family plays first.
  void EnterFamily(bool announce);
  bool familyEntered() const { return familyEntered_; }

  template <class Self>
  static void Describe(engine::Fields<Self>& f) {
    f("catName", &Shelter_GiveawayCatController::catName);
    f("adMessage", &Shelter_GiveawayCatController::adMessage);
    f("advertisement", &Shelter_GiveawayCatController::advertisement);
    f.Message("OpenFamilyScene", &Shelter_GiveawayCatController::OpenFamilyScene);
  }

 private:
  engine::Ref<engine::Animator> animator_;
  engine::Ref<engine::SkeletonAnimation> leaves_;
  bool familyEntered_ = false;
};

// On a state of the giveaway's animator: entering it plays the leaves' sound;
// once it has played through, the family follows.
class Shelter_Giveaway_Transition : public engine::StateMachineBehaviour {
 public:
  void OnStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo& state, int layer) override;
  void OnStateUpdate(engine::Animator& animator, const engine::AnimatorStateInfo& state, int layer) override;
};

class Shelter_FamilyController : public engine::Behaviour, public SessionUser {
  ENGINE_COMPONENT(Shelter_FamilyController)
 public:
  engine::Ref<engine::GameObject> takePrizesButton;
  engine::Ref<engine::GameObject> prizeTemplate;  // child "Quantity"
  engine::Ref<engine::GameObject> prizesWrapper;
  engine::Ref<engine::Image> photoObject;
  std::vector<std::shared_ptr<engine::Sprite>> photosList;

  void OnEnable() override;

  void SetUpPhoto();
  void InitializePrizes();
  void PlaySound();
  void ScreenManagerToMap();

  template <class Self>
  static void Describe(engine::Fields<Self>& f) {
    f("takePrizesButton", &Shelter_FamilyController::takePrizesButton);
    f("prizeTemplate", &Shelter_FamilyController::prizeTemplate);
    f("prizesWrapper", &Shelter_FamilyController::prizesWrapper);
    f("photoObject", &Shelter_FamilyController::photoObject);
    f("photosList", &Shelter_FamilyController::photosList);
    f.Message("PlaySound", &Shelter_FamilyController::PlaySound);
    f.Message("ScreenManagerToMap", &Shelter_FamilyController::MapMessage);
  }

 private:
  void MapMessage() { ScreenManagerToMap(); }
};
