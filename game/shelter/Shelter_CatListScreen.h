#pragma once
// The shelter's list of slots: one slot per waiting cat (its portrait, the
// resources it still needs or, once ready, a find-home button), then empty
// slots up to the places of the shelter's level. Drawn anew on every showing.
//
// Empty slots are backed by placeholder cats put into the store's cat map
// (marked saved, so they count as no cat and leave with the given-away cats
// at the next RemoveSavedCats).
#include <memory>
#include <vector>

#include "engine/object/component.h"
#include "engine/object/game_object.h"
#include "engine/res/resources.h"
#include "game/data/Session.h"
#include "game/data/UserCatsContainer.h"
#include "game/data/UserModels.h"

class Shelter_CatListScreen : public engine::Behaviour, public SessionUser {
  ENGINE_COMPONENT(Shelter_CatListScreen)
 public:
  static inline const char* const CAT_SPRITE_PATH = "Sprites/Shelter/ShelterCatsList_cat-";

  engine::Ref<engine::GameObject> catsList;
  engine::Ref<engine::GameObject> catSlotTemplate;
  engine::Ref<engine::GameObject> catSlotEmptyTemplate;
  engine::Ref<engine::GameObject> requirementTemplate;
  engine::Ref<engine::GameObject> requirementDoneTemplate;
  std::shared_ptr<engine::Sprite> resourceFoodSprite;
  std::shared_ptr<engine::Sprite> resourceHairbrushSprite;
  std::shared_ptr<engine::Sprite> resourcePillSprite;
  engine::Ref<engine::GameObject> backButton;
  engine::Ref<engine::GameObject> callToActionButton;
  engine::Ref<engine::GameObject> prepareCatBackground;

  std::vector<engine::Ref<engine::GameObject>> slotObjects;
  UserCatsContainer::CatsDict* catsData = nullptr;

  static inline engine::Ref<Shelter_CatListScreen> Instance;
  // Set by the first slot tap; later slot taps wait for the next showing.
  static inline bool stateLocked = false;

  void OnEnable() override;

  void Initialization();
  void RenderCatsList();
  void CreateCatSlot(const std::shared_ptr<CatModel>& catData);
  void CreateEmptySlot(const std::shared_ptr<CatModel>& catData);
  void CreateRequirements(engine::GameObject* cat, const CatModel& catData);
  engine::GameObject* GetRequirementTemplate(bool done) const;
  std::shared_ptr<engine::Sprite> GetResourceSpriteByID(int id) const;
  static void ResetState();
  static void ScreenManagerToMap(PlayerStores& player);
  // The back button: to the lobby when the shelter was opened from there, else
  // to the map.
  void GoBack();
  static void ScreenManagerToCoreGame(PlayerStores& player, int activeLevel);
  // The portrait of a cat kind, or none.
  static std::shared_ptr<engine::Sprite> CatPortrait(int catId);

  template <class Self>
  static void Describe(engine::Fields<Self>& f) {
    f("catsList", &Shelter_CatListScreen::catsList);
    f("catSlotTemplate", &Shelter_CatListScreen::catSlotTemplate);
    f("catSlotEmptyTemplate", &Shelter_CatListScreen::catSlotEmptyTemplate);
    f("requirementTemplate", &Shelter_CatListScreen::requirementTemplate);
    f("requirementDoneTemplate", &Shelter_CatListScreen::requirementDoneTemplate);
    f("resourceFoodSprite", &Shelter_CatListScreen::resourceFoodSprite);
    f("resourceHairbrushSprite", &Shelter_CatListScreen::resourceHairbrushSprite);
    f("resourcePillSprite", &Shelter_CatListScreen::resourcePillSprite);
    f("backButton", &Shelter_CatListScreen::backButton);
    f("callToActionButton", &Shelter_CatListScreen::callToActionButton);
    f("prepareCatBackground", &Shelter_CatListScreen::prepareCatBackground);
  }

 private:
  void OnCallToAction();
};

// The first-time list: a single cat to tap, brought in by the animator's
// triggers "ShowCat" and "ShowUI".
class Shelter_CatsListTutorial : public engine::Behaviour, public SessionUser {
  ENGINE_COMPONENT(Shelter_CatsListTutorial)
 public:
  engine::Ref<engine::GameObject> catImage;
  engine::Ref<engine::GameObject> UIWrapper;

  void Start() override;
  void RunScenario();

  template <class Self>
  static void Describe(engine::Fields<Self>& f) {
    f("catImage", &Shelter_CatsListTutorial::catImage);
    f("UIWrapper", &Shelter_CatsListTutorial::UIWrapper);
    f.Message("RunScenario", &Shelter_CatsListTutorial::RunScenario);
  }

 private:
  void OnCatTapped();
};
