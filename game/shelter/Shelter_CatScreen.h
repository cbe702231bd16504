#pragma once
// The preparation state: the page of the active cat (made from a template on
// every entry), the not-enough-resources popup, the page's first-time
// tutorial, and the shelter's level-up that plays when the state opens with a
// level-up pending: a progress fill, the popup listing the new level's prizes,
// ten flying stars counted into the star total and the new level's number.
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/object/component.h"
#include "engine/object/game_object.h"
#include "engine/res/resources.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/data/Session.h"

// One resource's picture, by the resource's name ("Food", "Hairbrush", "Pill").
struct ResourceField {
  std::string resourceName;
  std::shared_ptr<engine::Sprite> resourceSprite;

  template <class Self>
  static void Describe(engine::Fields<Self>& f) {
    f("resourceName", &ResourceField::resourceName);
    f("resourceSprite", &ResourceField::resourceSprite);
  }
};

// The level-up popup's scene objects, as one group of settings.
struct LevelUpObjects {
  engine::Ref<engine::GameObject> popup;
  engine::Ref<engine::GameObject> popupOverlay;
  engine::Ref<engine::Text> levelValue;
  engine::Ref<engine::GameObject> prizesWrapper;
  engine::Ref<engine::GameObject> prizeTemplate;  // children "Icon" and "Count"
  engine::Ref<engine::GameObject> takeButton;
  engine::Ref<engine::GameObject> starAnim;
  engine::Ref<engine::GameObject> popupStarAnim;
  engine::Ref<engine::GameObject> starWrapper;
  engine::Ref<engine::GameObject> flyingStarTemplate;

  template <class Self>
  static void Describe(engine::Fields<Self>& f) {
    f("popup", &LevelUpObjects::popup);
    f("popupOverlay", &LevelUpObjects::popupOverlay);
    f("levelValue", &LevelUpObjects::levelValue);
    f("prizesWrapper", &LevelUpObjects::prizesWrapper);
    f("prizeTemplate", &LevelUpObjects::prizeTemplate);
    f("takeButton", &LevelUpObjects::takeButton);
    f("starAnim", &LevelUpObjects::starAnim);
    f("popupStarAnim", &LevelUpObjects::popupStarAnim);
    f("starWrapper", &LevelUpObjects::starWrapper);
    f("flyingStarTemplate", &LevelUpObjects::flyingStarTemplate);
  }
};

class Shelter_CatScreen : public engine::Behaviour, public SessionUser {
  ENGINE_COMPONENT(Shelter_CatScreen)
 public:
  static inline const std::string PRIZE_PATH = "Sprites/Shelter/Shelter_prize-";
  static inline const std::string LEVEL_KEY = "shelter.level_large";
  static inline const char* const FLYING_STARS_NAME = "FlyingStar";
  static constexpr int FLYING_STARS = 10;

  // The page.
  engine::Ref<engine::GameObject> catPages;
  engine::Ref<engine::GameObject> catPageTemplate;
  engine::Ref<engine::GameObject> backButton;
  // The not-enough popup.
  engine::Ref<engine::GameObject> popupOverlay;
  engine::Ref<engine::GameObject> notEnoughResourcePopup;
  engine::Ref<engine::GameObject> notEnoughSaveButton;
  engine::Ref<engine::GameObject> notEnoughCloseButton;
  engine::Ref<engine::Image> notEnoughResourceIcon;
  engine::Ref<engine::Text> notEnoughText;
  // The tutorial.
  engine::Ref<engine::GameObject> tutorialShadow;
  engine::Ref<engine::GameObject> tutorialCloud;
  engine::Ref<engine::Text> tutorialCloudText;
  std::vector<ResourceField> resourcesData;
  // The level-up.
  engine::Ref<engine::Image> progressFill;
  engine::Ref<engine::GameObject> scoreWrapper;
  engine::Ref<engine::Text> scoreValue;
  engine::Ref<engine::Animator> scoreStar;
  LevelUpObjects levelUpObjects;

  static inline engine::Ref<Shelter_CatScreen> Instance;
  engine::Ref<engine::GameObject> catPage;
  const std::vector<std::string> tutorialTexts{"shelter.brush_me", "shelter.cure_me"};
  int tutorialTextIndex = 0;

  int score = 0;
  std::vector<engine::Ref<engine::GameObject>> starsToClear;

  void Awake() override;
  void OnDestroy() override;
  void OnEnable() override;
  void OnDisable() override;

  void CreateCatPages();
  void ShowPageControls();
  void HidePagesControls();
  void ShowNotEnoughResourcePopup(int resID);
  void HideNotEnoughResourcePopup();
  std::shared_ptr<engine::Sprite> GetResourceSprite(int resID) const;
  void HandleTutorialStep();
  void CompleteTutorial();
  void NavigateBack();
  void ScreenManagerToMap();

  // Level-up.
  void SetShowLevelUp(int newLevel);
  void InitLevelUpPopup();
  void InitScore();
  void DelayedLevelUp();
  engine::Routine FillProgressBar();
  void ShowLevelUpPopup();
  void OnLevelUpPopupReady();
  void OnLevelUpPopupStarAnimEnd();
  void UpdateScore();
  engine::Routine LevelUpStarsFlight();
  void ClearStars();
  // Credits the prizes of a level the shelter has just reached. Runs when the
  // level rises (the family state), so the prizes are in the stores before
  // the player can leave; the popup only shows them.
  static void CreditLevelUpPrizes(Session& session, int level);

  template <class Self>
  static void Describe(engine::Fields<Self>& f) {
    f("catPages", &Shelter_CatScreen::catPages);
    f("catPageTemplate", &Shelter_CatScreen::catPageTemplate);
    f("backButton", &Shelter_CatScreen::backButton);
    f("popupOverlay", &Shelter_CatScreen::popupOverlay);
    f("notEnoughResourcePopup", &Shelter_CatScreen::notEnoughResourcePopup);
    f("notEnoughSaveButton", &Shelter_CatScreen::notEnoughSaveButton);
    f("notEnoughCloseButton", &Shelter_CatScreen::notEnoughCloseButton);
    f("notEnoughResourceIcon", &Shelter_CatScreen::notEnoughResourceIcon);
    f("notEnoughText", &Shelter_CatScreen::notEnoughText);
    f("tutorialShadow", &Shelter_CatScreen::tutorialShadow);
    f("tutorialCloud", &Shelter_CatScreen::tutorialCloud);
    f("tutorialCloudText", &Shelter_CatScreen::tutorialCloudText);
    f("resourcesData", &Shelter_CatScreen::resourcesData);
    f("progressFill", &Shelter_CatScreen::progressFill);
    f("scoreWrapper", &Shelter_CatScreen::scoreWrapper);
    f("scoreValue", &Shelter_CatScreen::scoreValue);
    f("scoreStar", &Shelter_CatScreen::scoreStar);
    f("levelUpObjects", &Shelter_CatScreen::levelUpObjects);
    f.Message("ShowPageControls", &Shelter_CatScreen::ShowPageControls);
    f.Message("HidePagesControls", &Shelter_CatScreen::HidePagesControls);
    f.Message("NavigateBack", &Shelter_CatScreen::NavigateBack);
    f.Message("ScreenManagerToMap", &Shelter_CatScreen::ScreenManagerToMap);
    f.Message("DelayedLevelUp", &Shelter_CatScreen::DelayedLevelUp);
    f.Message("ShowLevelUpPopup", &Shelter_CatScreen::ShowLevelUpPopup);
    f.Message("ClearStars", &Shelter_CatScreen::ClearStars);
  }

 private:
  void OnResourceMissing(int resID);
  void OnTutorialStep();
  void OnPageControlsNeeded();
  void TakeLevelUpPrizes();
  engine::Coroutine fill_;
  // The level-up's count of stars: it starts at the total less the level's
  // prize stars and each of the FLYING_STARS arrivals adds its share, so the
  // count ends at the real total whatever the prize.
  int scoreFrom_ = 0;
  int prizeStars_ = 0;
  int starsArrived_ = 0;
};

// Relays the level-up's animation events (on the popup and the flying stars)
// to the cat screen.
class Shelter_PrepareCat_AnimationEvents : public engine::Behaviour {
  ENGINE_COMPONENT(Shelter_PrepareCat_AnimationEvents)
 public:
  void OnAnimationEvent(const std::string& eventName);

  template <class Self>
  static void Describe(engine::Fields<Self>& f) {
    f.Message("OnAnimationEvent", &Shelter_PrepareCat_AnimationEvents::OnAnimationEvent);
  }
};

// The popup star's end-of-animation event.
class Shelter_PopupStarEvents : public engine::Behaviour {
  ENGINE_COMPONENT(Shelter_PopupStarEvents)
 public:
  void OnStarAnimEnd();

  template <class Self>
  static void Describe(engine::Fields<Self>& f) {
    f.Message("OnStarAnimEnd", &Shelter_PopupStarEvents::OnStarAnimEnd);
  }
};
