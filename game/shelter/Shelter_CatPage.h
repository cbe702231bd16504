#pragma once
// The preparation page of one cat: its storage, the controller of its
// buttons (one resource button per need, find-home, play), the cat's
// skeletal animations, the glow after a tap and the resource drag icon.
#include <map>
#include <memory>
#include <string>

#include "engine/anim/skeleton_animation.h"
#include "engine/anim/state_machine_behaviour.h"
#include "engine/input/pointer.h"
#include "engine/object/component.h"
#include "engine/object/game_object.h"
#include "game/data/Session.h"
#include "game/data/UserModels.h"

// On the page's root: the cat of the page, set when the page is made.
class Shelter_CatPageStorage : public engine::Behaviour {
  ENGINE_COMPONENT(Shelter_CatPageStorage)
 public:
  std::shared_ptr<CatModel> catData;

  void SetData(std::shared_ptr<CatModel> data) { catData = std::move(data); }
  const std::shared_ptr<CatModel>& GetData() const { return catData; }
};

class Shelter_CatPageController : public engine::Behaviour, public SessionUser {
  ENGINE_COMPONENT(Shelter_CatPageController)
 public:
  engine::Ref<engine::GameObject> cat;
  engine::Ref<engine::GameObject> resFoodButton;
  engine::Ref<engine::GameObject> resHairbrushButton;
  engine::Ref<engine::GameObject> resPillButton;
  engine::Ref<engine::GameObject> findHomeButton;
  engine::Ref<engine::GameObject> playButton;
  // One entry per resource, in the order food, hairbrush, pill.
  engine::Ref<engine::GameObject> resourcesTooltip;

  engine::Ref<Shelter_CatPageStorage> dataStorage;
  std::shared_ptr<CatModel> catData;
  std::map<int, engine::Ref<engine::GameObject>> resources;
  std::map<int, engine::Ref<engine::GameObject>> tooltipResources;

  void OnEnable() override;
  void OnDisable() override;
  // The page is complete (its storage holds the cat) from its first frame on.
  void Start() override;

  void UseResource(int id);
  bool IsRequirementSatisfied(int id) const;
  void SetResourcesCount(int id, int value);
  // Draws the cat's needs met so far; when every need is met, shows the page's
  // giveaway controls, and counts "haven_cat_ready" once, when a need given on
  // this page made the cat ready (not when a page of a cat already ready is drawn).
  void SetSatisfiedState();
  void HideResourceButton(int id);
  void RunCatFunAnim();
  void RunCatResourceAnim(int resourceId);
  void ScreenManagerToCoreGame(int activeLevel);
  void ScreenManagerToMap();

  template <class Self>
  static void Describe(engine::Fields<Self>& f) {
    f("cat", &Shelter_CatPageController::cat);
    f("resFoodButton", &Shelter_CatPageController::resFoodButton);
    f("resHairbrushButton", &Shelter_CatPageController::resHairbrushButton);
    f("resPillButton", &Shelter_CatPageController::resPillButton);
    f("findHomeButton", &Shelter_CatPageController::findHomeButton);
    f("playButton", &Shelter_CatPageController::playButton);
    f("resourcesTooltip", &Shelter_CatPageController::resourcesTooltip);
  }

 private:
  void RefreshCounts() { SetResourcesCount(0, 0); }
  bool DrawSatisfiedState();
  bool readyCounted_ = false;
  bool Requires(int id) const;
};

// The page cat's skeletal animation: idles chosen at random, and the fun and
// resource animations, each started over the current one.
class Shelter_CatPageAnimationController : public engine::Behaviour {
  ENGINE_COMPONENT(Shelter_CatPageAnimationController)
 public:
  std::string firstIdleAnimationName;
  std::string secondIdleAnimationName;
  std::string funAnimationName;
  std::string eatAnimationName;
  std::string hairbrushAnimationName;
  std::string tabsAnimationName;
  // Each cat kind has its own figure, this prefix followed by the kind's id;
  // a kind without one keeps the scene's figure.
  std::string kindFigurePrefix;

  void OnEnable() override;
  void OnDisable() override;

  void RunFunAnimation();
  void RunResourceAnimation(int resourceId);
  void RunAnimationFlow(engine::TrackEntry& entry);
  // Dresses the figure as the cat kind and starts it again from its first idle.
  void ShowKind(int catId);

  template <class Self>
  static void Describe(engine::Fields<Self>& f) {
    f("firstIdleAnimationName", &Shelter_CatPageAnimationController::firstIdleAnimationName);
    f("secondIdleAnimationName", &Shelter_CatPageAnimationController::secondIdleAnimationName);
    f("funAnimationName", &Shelter_CatPageAnimationController::funAnimationName);
    f("eatAnimationName", &Shelter_CatPageAnimationController::eatAnimationName);
    f("hairbrushAnimationName", &Shelter_CatPageAnimationController::hairbrushAnimationName);
    f("tabsAnimationName", &Shelter_CatPageAnimationController::tabsAnimationName);
    f("kindFigurePrefix", &Shelter_CatPageAnimationController::kindFigurePrefix);
  }

 private:
  void Play(const std::string& name);
  engine::Ref<engine::SkeletonAnimation> skeleton_;
};

// On the glow's animator state: a state tagged "GlowAnim" hides the glow
// object once it has played through.
class Shelter_CatGlowSMB : public engine::StateMachineBehaviour {
 public:
  void OnStateUpdate(engine::Animator& animator, const engine::AnimatorStateInfo& state, int layer) override;
};

// On a resource button: while the button is dragged, its drag icon follows
// the pointer, 100 units above it. Dragging spends nothing.
class Shelter_ResourceDragHandler : public engine::Behaviour,
                                    public engine::IBeginDragHandler,
                                    public engine::IDragHandler,
                                    public engine::IEndDragHandler {
  ENGINE_COMPONENT(Shelter_ResourceDragHandler)
 public:
  static constexpr float ICON_RAISE = 100;

  engine::Ref<engine::GameObject> resourceDragIcon;

  void OnBeginDrag(engine::PointerEventData& e) override;
  void OnDrag(engine::PointerEventData& e) override;
  void OnEndDrag(engine::PointerEventData& e) override;

  template <class Self>
  static void Describe(engine::Fields<Self>& f) {
    f("resourceDragIcon", &Shelter_ResourceDragHandler::resourceDragIcon);
  }
};
