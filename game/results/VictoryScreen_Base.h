#pragma once
// The common base of the eight result screens: a timed sequence of small
// animation steps over the screen's scene objects.
//
// A screen starts when its root is shown (OnEnable): the variant sets
// scoreDelta and its StarSequence, then the base plays the jingle, takes the
// level prizes, binds the finishing buttons, shows the star total, credits the
// level's gift boosters and runs the scenario. Steps chain by scheduled calls
// by name (Invoke("CenterStarAnim", 0.5)), so a variant's override of a step
// is the one that runs; animation events of the scene call back into the
// screen, through the relays of VictoryScreen_Relays.h where the event comes
// from another object.
//
// The sequence: rays and shine, the stars popping in one after another, each
// with a small star flying to the score counter, which then climbs by one;
// the paws arc that shows the completed level among its neighbours; the gift
// booster dropping out of the level's paw; the rewards window, whose take
// button credits the level prizes and sends them flying into the resources
// panel; then the screen clears to its finishing buttons (or the variant's own
// ending: the cat flying into the shelter, the full shelter, the next level).
// A tap before the final state skips straight to it.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/anim/animator_controller.h"
#include "engine/core/math.h"
#include "engine/object/component.h"
#include "engine/object/game_object.h"
#include "engine/res/resources.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/common/RoundOutcome.h"
#include "game/data/JsonField.h"
#include "game/data/PrizeModel.h"
#include "game/data/Session.h"

class VictoryScreen_ResourcesDrop;

// How a screen's stars come in (set by each variant before the start-up).
struct StarSequence {
  // 1: the centre star alone; 2: left, then right; 3: left, centre, right.
  int stars = 1;
  // With three stars, the centre one plays "stars_pulse" as well.
  bool centreStarSound = true;
  // The cat shows 0.25 s after the right star.
  bool catWithLastStar = false;
  // The stars' flights climb the counter on a first run.
  bool scoreOnFlights = true;
  // The rewards window opens 0.5 s after the completed level's paw drops;
  // without it the next button shows a second after the right star's flight.
  bool rewardsAfterArc = false;
  // A replay rolls the arc in after the right star's flight too; otherwise a
  // replay skips the arc: the cat shows at once and the rewards window 0.5 s later.
  bool arcOnReplay = false;
};

// Where one paw of the arc sits: the level it stands for and its arc position (1..13).
struct ArcPaw {
  int level = 0;
  int position = 0;
  bool operator==(const ArcPaw&) const = default;
};

class VictoryScreen_Base : public engine::Behaviour, public SessionUser {
  ENGINE_COMPONENT(VictoryScreen_Base)
 public:
  // The first screen started in the live result layer.
  static inline engine::Ref<VictoryScreen_Base> Instance;

  static constexpr int PAWS_COUNT = 13;

  // --- scene objects (a screen may lack those it does not use) -------------
  engine::Ref<engine::Text> scoreText;
  engine::Ref<engine::GameObject> title;
  engine::Ref<engine::GameObject> rays;
  engine::Ref<engine::GameObject> shine;
  engine::Ref<engine::GameObject> pointsIcon;
  engine::Ref<engine::GameObject> starsFinal;
  engine::Ref<engine::Image> dropBooster;
  engine::Ref<engine::GameObject> reloadButton;
  engine::Ref<engine::GameObject> playButton;
  engine::Ref<engine::GameObject> nextButton;
  engine::Ref<engine::GameObject> nextButtonText;
  engine::Ref<engine::GameObject> mapButton;
  engine::Ref<engine::GameObject> shelter;  // the shelter, and its button
  engine::Ref<engine::GameObject> shelterTitle;
  engine::Ref<engine::GameObject> shelterCapacityBg;
  engine::Ref<engine::GameObject> cat;
  engine::Ref<engine::GameObject> catCloud;
  engine::Ref<engine::GameObject> catShield;
  engine::Ref<engine::GameObject> starLeft;
  engine::Ref<engine::GameObject> starCenter;
  engine::Ref<engine::GameObject> starRight;
  engine::Ref<engine::GameObject> starLeftFly;
  engine::Ref<engine::GameObject> starCenterFly;
  engine::Ref<engine::GameObject> starRightFly;
  engine::Ref<engine::GameObject> wreathLeft;
  engine::Ref<engine::GameObject> wreathRight;
  engine::Ref<engine::GameObject> pawsProgress;         // the arc's parent
  engine::Ref<engine::GameObject> progressPawTemplate;  // one paw
  std::shared_ptr<engine::Sprite> pawOnSprite;
  std::shared_ptr<engine::Sprite> pawOffSprite;
  std::shared_ptr<engine::Sprite> pawOnCatSprite;                   // a passed level with a gift
  std::shared_ptr<engine::Sprite> pawOffCatSprite;                  // a level ahead with a gift
  std::shared_ptr<const engine::AnimatorController> pawDropAC;      // the active paw's drop
  std::shared_ptr<const engine::AnimatorController> pawProgressAC;  // the arc's exit
  engine::Ref<engine::GameObject> resourceDropWrapper;
  engine::Ref<engine::GameObject> resourceDropTemplate;
  engine::Ref<engine::GameObject> resourcesPanel;
  engine::Ref<engine::GameObject> rewardsWrapper;
  engine::Ref<engine::GameObject> rewardsContainer;
  engine::Ref<engine::GameObject> rewardTemplate;
  engine::Ref<engine::GameObject> boosterOverlay;
  engine::Ref<engine::GameObject> boosterFlyingIcon;
  engine::Ref<engine::GameObject> boosterTimeBg;
  engine::Ref<engine::GameObject> boosterTimeIcon;
  engine::Ref<engine::Text> boosterTimeIconCount;
  // Texts that show the level.number text for the completed level.
  std::vector<engine::Ref<engine::Text>> levelNumberTexts;

  // --- state ---------------------------------------------------------------
  // The star objects the screen animates (CacheStars).
  std::vector<engine::Ref<engine::GameObject>> stars;
  // The star total shown in scoreText.
  int score = 0;
  // Stars the counter climbs on this screen; with 2 or more, a skip may show
  // the rewards window. Set by the variant before the base start-up.
  int scoreDelta = 1;
  StarSequence sequence;
  // The active level when the scenario started.
  int levelCompleted = 0;
  // The level prizes under keys 0, 1, ... in configured order.
  std::map<int, std::shared_ptr<PrizeModel>> rewards;
  // The level's gift boosters, or none.
  std::optional<RecordList<PrizeModel>> boosters;
  // Resource drops that have reached the panel.
  int dropsReady = 0;
  // The sequence has reached its final state; the buttons decide what follows.
  bool finalStateShown = false;
  bool havenIsFull = false;
  bool catPutInHaven = false;
  engine::Ref<engine::Text> capacityText;
  // The arc's movement into place.
  float startPosition = 0;
  float currentPosition = 0;
  bool canMoveProgress = false;
  float offsetX = 70;
  float speed = 250;
  int activeIndex = 7;

  // --- the start-up --------------------------------------------------------
  // Runs each time the screen's root is shown.
  void OnEnable() override;
  void Update() override;

  void Initialization();
  void CheckBoosters();
  virtual void CacheStars();
  // The base scenario, the one-star screen's.
  virtual void StartScenario();

  // --- stars and score -----------------------------------------------------
  void RaysAnim();
  void ShineAnim();
  virtual void LeftStarAnim();
  virtual void CenterStarAnim();
  virtual void RightStarAnim();
  virtual void LeftStarFlyAnim();
  virtual void CenterStarFlyAnim();
  // The right star's flight and what follows it, as the sequence says.
  virtual void RightStarFlyAnim();
  void WreathsAnim();
  void UpdateScore();
  void CatAnim();

  // --- the paws arc --------------------------------------------------------
  void CreatePawsProgress();
  void MoveProgress();
  virtual void SetActivePaw();
  void DropBooster();
  void SetPawSprite(engine::GameObject& paw, int level) const;
  void SetPawPosition(engine::GameObject& paw, int position) const;
  void SetPawScale(engine::GameObject& paw, int position) const;
  void SetPawAlpha(engine::GameObject& paw, int position);
  void SetPawRotation(engine::GameObject& paw, int position) const;

  // The arc's geometry, pure functions of the arc position p (1..13, 7 at the top).
  static engine::Vec2 CirclePosition(engine::Vec2 center, float radius, int i);
  static float PawScale(int position);
  static float PawTargetAlpha(int position);
  static float PawRotation(int position);
  // The paws drawn for completed level L: levels L-6 .. L+6 that exist (1 up
  // to lastLevel), level k at position 7 + k - L, so L sits at the top.
  static std::vector<ArcPaw> ArcPaws(int completedLevel, int lastLevel);

  // --- rewards ---------------------------------------------------------------
  void RewardsAnim();
  void TakeRewards();
  void ResourcesPanelAnim();
  void DropRewards();
  void OnDropAppearsAnimEnd(VictoryScreen_ResourcesDrop& drop, const PrizeModel& reward);
  void OnDropFlightAnimEnd(const PrizeModel& reward);
  void SetRewardCount();

  // --- the final state and the way on --------------------------------------
  virtual void SkipAnimations();
  void ShowNextButton();
  // Clears the screen once the player goes on; the base form leads to the
  // finishing buttons.
  virtual void RemoveUIElements();
  void ShowFinishControls();
  void ShowCapacity();
  virtual void OnReloadButtonShowAnimEnd();
  // Carries the cat into the shelter (the three-star screens with a cat).
  virtual void ShowCatShelter();
  void IncreaseCapacity();

  // Starts the given level from the result layer (the next-level switch):
  // at once, without the splash.
  static void ScreenManagerToCoreGame(PlayerStores& player, int activeLevel);
  // "cats waiting/slots" of the shelter's current level.
  std::string CapacityText(int cats) const;

  template <class Self>
  static void Describe(engine::Fields<Self>& f) {
    f("scoreText", &VictoryScreen_Base::scoreText);
    f("title", &VictoryScreen_Base::title);
    f("rays", &VictoryScreen_Base::rays);
    f("shine", &VictoryScreen_Base::shine);
    f("pointsIcon", &VictoryScreen_Base::pointsIcon);
    f("starsFinal", &VictoryScreen_Base::starsFinal);
    f("dropBooster", &VictoryScreen_Base::dropBooster);
    f("reloadButton", &VictoryScreen_Base::reloadButton);
    f("playButton", &VictoryScreen_Base::playButton);
    f("nextButton", &VictoryScreen_Base::nextButton);
    f("nextButtonText", &VictoryScreen_Base::nextButtonText);
    f("mapButton", &VictoryScreen_Base::mapButton);
    f("shelter", &VictoryScreen_Base::shelter);
    f("shelterTitle", &VictoryScreen_Base::shelterTitle);
    f("shelterCapacityBg", &VictoryScreen_Base::shelterCapacityBg);
    f("cat", &VictoryScreen_Base::cat);
    f("catCloud", &VictoryScreen_Base::catCloud);
    f("catShield", &VictoryScreen_Base::catShield);
    f("starLeft", &VictoryScreen_Base::starLeft);
    f("starCenter", &VictoryScreen_Base::starCenter);
    f("starRight", &VictoryScreen_Base::starRight);
    f("starLeftFly", &VictoryScreen_Base::starLeftFly);
    f("starCenterFly", &VictoryScreen_Base::starCenterFly);
    f("starRightFly", &VictoryScreen_Base::starRightFly);
    f("wreathLeft", &VictoryScreen_Base::wreathLeft);
    f("wreathRight", &VictoryScreen_Base::wreathRight);
    f("pawsProgress", &VictoryScreen_Base::pawsProgress);
    f("progressPawTemplate", &VictoryScreen_Base::progressPawTemplate);
    f("pawOnSprite", &VictoryScreen_Base::pawOnSprite);
    f("pawOffSprite", &VictoryScreen_Base::pawOffSprite);
    f("pawOnCatSprite", &VictoryScreen_Base::pawOnCatSprite);
    f("pawOffCatSprite", &VictoryScreen_Base::pawOffCatSprite);
    f("pawDropAC", &VictoryScreen_Base::pawDropAC);
    f("pawProgressAC", &VictoryScreen_Base::pawProgressAC);
    f("resourceDropWrapper", &VictoryScreen_Base::resourceDropWrapper);
    f("resourceDropTemplate", &VictoryScreen_Base::resourceDropTemplate);
    f("resourcesPanel", &VictoryScreen_Base::resourcesPanel);
    f("rewardsWrapper", &VictoryScreen_Base::rewardsWrapper);
    f("rewardsContainer", &VictoryScreen_Base::rewardsContainer);
    f("rewardTemplate", &VictoryScreen_Base::rewardTemplate);
    f("boosterOverlay", &VictoryScreen_Base::boosterOverlay);
    f("boosterFlyingIcon", &VictoryScreen_Base::boosterFlyingIcon);
    f("boosterTimeBg", &VictoryScreen_Base::boosterTimeBg);
    f("boosterTimeIcon", &VictoryScreen_Base::boosterTimeIcon);
    f("boosterTimeIconCount", &VictoryScreen_Base::boosterTimeIconCount);
    f("levelNumberTexts", &VictoryScreen_Base::levelNumberTexts);
    // Steps, by name (a variant's override runs).
    f.Message("StartScenario", &VictoryScreen_Base::StartScenario);
    f.Message("RaysAnim", &VictoryScreen_Base::RaysAnim);
    f.Message("ShineAnim", &VictoryScreen_Base::ShineAnim);
    f.Message("LeftStarAnim", &VictoryScreen_Base::LeftStarAnim);
    f.Message("CenterStarAnim", &VictoryScreen_Base::CenterStarAnim);
    f.Message("RightStarAnim", &VictoryScreen_Base::RightStarAnim);
    f.Message("LeftStarFlyAnim", &VictoryScreen_Base::LeftStarFlyAnim);
    f.Message("CenterStarFlyAnim", &VictoryScreen_Base::CenterStarFlyAnim);
    f.Message("RightStarFlyAnim", &VictoryScreen_Base::RightStarFlyAnim);
    f.Message("WreathsAnim", &VictoryScreen_Base::WreathsAnim);
    f.Message("UpdateScore", &VictoryScreen_Base::UpdateScore);
    f.Message("CatAnim", &VictoryScreen_Base::CatAnim);
    f.Message("CreatePawsProgress", &VictoryScreen_Base::CreatePawsProgress);
    f.Message("MoveProgress", &VictoryScreen_Base::MoveProgress);
    f.Message("SetActivePaw", &VictoryScreen_Base::SetActivePaw);
    f.Message("DropBooster", &VictoryScreen_Base::DropBooster);
    f.Message("RewardsAnim", &VictoryScreen_Base::RewardsAnim);
    f.Message("TakeRewards", &VictoryScreen_Base::TakeRewards);
    f.Message("ResourcesPanelAnim", &VictoryScreen_Base::ResourcesPanelAnim);
    f.Message("DropRewards", &VictoryScreen_Base::DropRewards);
    f.Message("SetRewardCount", &VictoryScreen_Base::SetRewardCount);
    f.Message("SkipAnimations", &VictoryScreen_Base::SkipAnimations);
    f.Message("ShowNextButton", &VictoryScreen_Base::ShowNextButton);
    f.Message("RemoveUIElements", &VictoryScreen_Base::ClearScreen);
    f.Message("ShowFinishControls", &VictoryScreen_Base::ShowFinishControls);
    f.Message("ShowCapacity", &VictoryScreen_Base::ShowCapacity);
    f.Message("OnReloadButtonShowAnimEnd", &VictoryScreen_Base::OnReloadButtonShowAnimEnd);
    f.Message("ShowCatShelter", &VictoryScreen_Base::ShowCatShelter);
    f.Message("IncreaseCapacity", &VictoryScreen_Base::IncreaseCapacity);
  }

 protected:
  // The round's outcome this screen shows, from its result layer.
  const RoundOutcome& Outcome() const;
  // The level prizes of this showing have been credited.
  bool RewardsGiven() const;
  // The screen begins to clear, once: the next button and the arrival of the
  // last drop both lead here, and a second press does nothing.
  void ClearScreen();
  // The screen has asked to be left (a button, the shortcut): later presses do nothing.
  bool leaving = false;
  // The player has taken the prizes; the window does not open again.
  bool rewardsTaken = false;
  // Clearing has begun; late steps (the next button, the window) do nothing.
  bool clearing = false;

  // The rising star total.
  void ShowScore();
  // The first-cat shortcut: a tap anywhere once the cat and the prizes are in.
  void TryShelterShortcut();
  // Shows a star and schedules its flight (and what follows it).
  void ShowStar(const engine::Ref<engine::GameObject>& star, bool withSound);
  // Shows a star's flight to the counter; on a first run the counter climbs 0.5 s later.
  void ShowStarFlight(const engine::Ref<engine::GameObject>& fly, bool climbs);
  // The finishing steps shared by the clearing forms: panel, title, arc,
  // wreaths and stars go.
  void HidePanelTitleArcAndStars();
  // The start of every clearing form that stays on the screen: the
  // "between levels" statistic, the next button fades, then
  // HidePanelTitleArcAndStars.
  void ClearResultCard();
  // The ending of the screens that lead straight to the next level: the
  // statistic, then the highest reached level starts.
  void StartNextLevel();
  // The shelter's count of cats, its title and the final card of stars.
  void ShowShelterCountAndFinalStars();
  // The reload button settles to the left, the shelter moves right, the play button shows between them.
  void MoveButtonsApart();
  // Makes a paw of the arc under pawsProgress.
  engine::GameObject* MakePaw();
  engine::Text* ShelterCapacityText() const;

  static void Show(const engine::Ref<engine::GameObject>& target, bool visible = true);
  // Sets an animator trigger on a shown object (a hidden one keeps nothing for later).
  static void Trigger(const engine::Ref<engine::GameObject>& target, const char* trigger);
  // A finishing button's action: once, and only while the screen is not being left.
  std::function<void()> Leave(std::function<void()> action);
  // Plays a state of the screen's own animator.
  void PlayScreenState(const char* state);
};
