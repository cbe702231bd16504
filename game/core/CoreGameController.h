#pragma once
// The scene side of one level, a round: sets up the board, the boosters and
// the timer for the active level each time its layer is shown, plays the
// start countdown, runs the clock, and when the board is solved records the
// result, chooses the result screen and switches to it. It works on the
// session the layer switcher hands it: the level records, the player's
// progress, cats and boosters.
#include <memory>
#include <string>
#include <vector>

#include "engine/object/component.h"
#include "engine/object/game_object.h"
#include "engine/res/resources.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/core/BoostersLogicHandler.h"
#include "game/core/CoreGameLogicHandler.h"
#include "game/core/RoundRules.h"
#include "game/core/TimerLogicHandler.h"
#include "game/data/Session.h"

class CoreGameController : public engine::Behaviour, public SessionUser {
  ENGINE_COMPONENT(CoreGameController)
 public:
  using ObjRef = engine::Ref<engine::GameObject>;
  using SpriteRef = std::shared_ptr<engine::Sprite>;

  // The current level's board is solved; read by the boosters and the pause button.
  bool gameFinished = false;

  // Scene values: the city background and finishing effects.
  engine::Ref<engine::Image> background;
  engine::Ref<engine::Image> startBackground;
  ObjRef confetti;
  ObjRef wowFinal;
  // The board.
  int maxRopesOnCatDot = 4;
  int needRopesCount = 40;
  ObjRef catDotBaseObject;
  ObjRef ropeBaseObject;
  ObjRef ropesArea;
  ObjRef catsDotsArea;
  std::vector<float> catDotsScaleConfig;
  std::vector<int> catDotsCountScaleConfig;
  float defaultRopeColliderCoefficient = 110;
  ObjRef wowEffectObject;
  std::vector<SpriteRef> wowEffectSprites;
  // The boosters.
  engine::Ref<engine::Button> boosterTimerButton;
  ObjRef boosterCutRopeButton;
  ObjRef BoosterRopeFakeButton;
  std::vector<SpriteRef> boosterCutRopeSprites;
  engine::Ref<engine::Image> boosterCutRopeBackgroundImage;
  ObjRef boosterCutRopeTooltip;
  engine::Ref<engine::Text> boosterRopeCount;
  engine::Ref<engine::Text> boosterTimeCount;
  SpriteRef boosterNormalSprite;
  SpriteRef boosterAdsSprite;
  ObjRef boosterRopeCounter;
  ObjRef cutEffect;
  // The timer.
  ObjRef timerObject;
  ObjRef timerAnimationObject;
  std::vector<SpriteRef> timerDefaultSprites;
  std::vector<engine::Ref<engine::Image>> timerStarsImages;
  std::vector<int> timerConfig;
  engine::Ref<engine::Button> timerPauseButton;
  int timerCapacity = 60;
  engine::Ref<engine::Image> timerfillImage;
  std::vector<SpriteRef> timerStarDisabledSprites;
  engine::Ref<engine::Text> bonusTimeText;
  // The star total, the countdown, the start background, the pause popup.
  engine::Ref<engine::Text> playerStarsPointsCountText;
  engine::Ref<engine::Text> startCounter;
  engine::Ref<engine::Image> startBg;
  ObjRef pausePopup;
  // The level number shown during play beside the star total (the level.number text).
  engine::Ref<engine::Text> levelNumberText;

  const std::vector<std::string> countersTutorial{"round.countdown_level", "3", "2", "1", "round.countdown_go"};
  const std::vector<std::string> countersNormal{"round.countdown_level", "round.countdown_go"};
  bool timerStarted = false;

  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

  virtual void InitializeGame();
  void OnAnimationEvent(const std::string& eventName);
  void RunTimer();
  void FinishCounter();
  void OnFinishGameHandler();
  void OnTimerPauseButtonStatusChangeHandler();
  void OnBoosterTimerClickTimerDelayHandler();
  void KillAllListeners();

  // The board's configuration from this controller's scene values.
  CoreGameLogicHandler::Config BoardConfig() const;
  // The boosters' and the timer's definitions from this controller's scene values.
  BoostersLogicHandler::Definition BoostersDefinition();
  TimerLogicHandler::Definition TimerDefinition() const;
  // A board configured exactly as the shipped round configures it, on two
  // full-screen areas of its own in `scene`: for the level tool and tests.
  static std::unique_ptr<CoreGameLogicHandler> MakeShippedBoard(engine::Scene& scene);

  // Read by the tutorials, the bot and tests.
  CoreGameLogicHandler* board() const { return coreMechLogicHandler.get(); }
  BoostersLogicHandler* boosters() const { return boostersLogicHandler.get(); }
  TimerLogicHandler* timer() const { return timerLogicHandler.get(); }
  bool countdownRunning() const { return countdownRunning_; }
  // The start background still hides the board: no cat can be taken yet.
  bool boardCovered() const;
  bool clockRunning() const { return clock_.IsRunning(); }

  template <class Self>
  static void Describe(engine::Fields<Self>& f) {
    f("background", &CoreGameController::background);
    f("startBackground", &CoreGameController::startBackground);
    f("confetti", &CoreGameController::confetti);
    f("wowFinal", &CoreGameController::wowFinal);
    f("maxRopesOnCatDot", &CoreGameController::maxRopesOnCatDot);
    f("needRopesCount", &CoreGameController::needRopesCount);
    f("catDotBaseObject", &CoreGameController::catDotBaseObject);
    f("ropeBaseObject", &CoreGameController::ropeBaseObject);
    f("ropesArea", &CoreGameController::ropesArea);
    f("catsDotsArea", &CoreGameController::catsDotsArea);
    f("catDotsScaleConfig", &CoreGameController::catDotsScaleConfig);
    f("catDotsCountScaleConfig", &CoreGameController::catDotsCountScaleConfig);
    f("defaultRopeColliderCoefficient", &CoreGameController::defaultRopeColliderCoefficient);
    f("wowEffectObject", &CoreGameController::wowEffectObject);
    f("wowEffectSprites", &CoreGameController::wowEffectSprites);
    f("boosterTimerButton", &CoreGameController::boosterTimerButton);
    f("boosterCutRopeButton", &CoreGameController::boosterCutRopeButton);
    f("BoosterRopeFakeButton", &CoreGameController::BoosterRopeFakeButton);
    f("boosterCutRopeSprites", &CoreGameController::boosterCutRopeSprites);
    f("boosterCutRopeBackgroundImage", &CoreGameController::boosterCutRopeBackgroundImage);
    f("boosterCutRopeTooltip", &CoreGameController::boosterCutRopeTooltip);
    f("boosterRopeCount", &CoreGameController::boosterRopeCount);
    f("boosterTimeCount", &CoreGameController::boosterTimeCount);
    f("boosterNormalSprite", &CoreGameController::boosterNormalSprite);
    f("boosterAdsSprite", &CoreGameController::boosterAdsSprite);
    f("boosterRopeCounter", &CoreGameController::boosterRopeCounter);
    f("cutEffect", &CoreGameController::cutEffect);
    f("timerObject", &CoreGameController::timerObject);
    f("timerAnimationObject", &CoreGameController::timerAnimationObject);
    f("timerDefaultSprites", &CoreGameController::timerDefaultSprites);
    f("timerStarsImages", &CoreGameController::timerStarsImages);
    f("timerConfig", &CoreGameController::timerConfig);
    f("timerPauseButton", &CoreGameController::timerPauseButton);
    f("timerCapacity", &CoreGameController::timerCapacity);
    f("timerfillImage", &CoreGameController::timerfillImage);
    f("timerStarDisabledSprites", &CoreGameController::timerStarDisabledSprites);
    f("bonusTimeText", &CoreGameController::bonusTimeText);
    f("playerStarsPointsCountText", &CoreGameController::playerStarsPointsCountText);
    f("startCounter", &CoreGameController::startCounter);
    f("startBg", &CoreGameController::startBg);
    f("pausePopup", &CoreGameController::pausePopup);
    f("levelNumberText", &CoreGameController::levelNumberText);
    f.Message("OnAnimationEvent", &CoreGameController::OnAnimationEvent);
  }

 protected:
  std::unique_ptr<CoreGameLogicHandler> coreMechLogicHandler;
  std::unique_ptr<BoostersLogicHandler> boostersLogicHandler;
  std::unique_ptr<TimerLogicHandler> timerLogicHandler;
  std::unique_ptr<PlayerStarsPointsLogicHandler> playerStarsPointsLogicHandler;

 protected:
  int ActiveLevel() const;

 private:
  // What the round knows now that its board came free.
  RoundFacts GatherRoundFacts(int level) const;
  // Decides the outcome and writes it into the player's progress and the
  // shelter, with its statistics; the outcome as recorded.
  RoundOutcome RecordOutcome(RoundFacts facts);
  void InitializeListeners();
  void StartClock();
  engine::Routine Countdown();
  engine::Routine Clock();
  engine::Routine InitializeTimerAtFrameEnd();
  engine::Routine BonusDelay();
  engine::Coroutine countdown_;
  engine::Coroutine clock_;
  bool countdownRunning_ = false;
  bool listening_ = false;
  int pauseListener_ = 0;
  int timerDelayListener_ = 0;
};
