#pragma once
// The board of one level: cat dots placed from the level record, ropes laid
// between them, the drop check that declares the board solved, the ropes'
// pictures, the cut booster's aim and the cats' visual states.
//
// The board's data is a BoardState (game/core/BoardState.h): the cat dots and
// ropes are its scene view, laid from it when a level starts, and every drag
// writes the moved cat's position back, so state() always describes the board
// on screen. Which ropes are in collision, whether a drop solves the board,
// what each rope shows and which rope the scissors would cut are the core's
// answers over that state, asked at every move and drop.
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "engine/object/game_object.h"
#include "engine/res/resources.h"
#include "game/core/BoardState.h"
#include "game/data/ConfigModels.h"

enum class CoreCatAnimationStates { Idle = 0, Pressed = 1, Drag = 2, Free = 3 };

class CoreGameLogicHandler {
 public:
  using ObjRef = engine::Ref<engine::GameObject>;

  struct Config {
    int maxRopesOnCatDot = 4;
    int needRopesCount = 100;
    ObjRef catDotBaseObject;
    ObjRef ropeBaseObject;
    ObjRef ropesArea;
    ObjRef catsDotsArea;
    ObjRef wowEffectAnimator;
    std::vector<std::shared_ptr<engine::Sprite>> wowEffectSprites;
    std::vector<float> catDotsScaleConfig;
    std::vector<int> catDotsCountScaleConfig;
    float ropeColliderCoefficient = 0;  // screen pixels
  };

  explicit CoreGameLogicHandler(Config config);
  ~CoreGameLogicHandler();
  CoreGameLogicHandler(const CoreGameLogicHandler&) = delete;
  CoreGameLogicHandler& operator=(const CoreGameLogicHandler&) = delete;

  // Board setup.
  void InitializeGame(const LevelModel& level);
  engine::GameObject* UpdateRopePositionBetweenCatDots(engine::GameObject* rope, engine::GameObject* catDot1,
                                                       engine::GameObject* catDot2, float screenCoef);
  void InitializeListeners();
  void KillListeners();

  // Crossings and the solved board.
  int CountRopeCollisionsCount() const;
  void OnFinishDragCatDotHandler(engine::GameObject* catDot);
  void WowEffectAnimationHandler();
  void OnFinishGame();
  void OnRopeDestroy(engine::GameObject* destroyedRope);
  void CatDotBackGroundHandler(engine::GameObject* catDot, CoreCatAnimationStates state);

  // Drag handlers.
  void OnPointerDownObject(engine::GameObject* catDot);
  void OnPointerUpObject(engine::GameObject* catDot);
  void OnBeginDraggedCatDotHandler(engine::GameObject* catDot);
  void OnDragCatDotHandler(engine::GameObject* catDot);

  // Read by the tutorials and the tools.
  const std::vector<ObjRef>& catDots() const { return catDotsList; }
  std::vector<engine::GameObject*> ropes() const;
  // Whether a rope of this board is in collision now (false for any other object).
  bool IsRopeInCollision(const engine::GameObject* rope) const;
  // What rope i shows, as the board last told it.
  RopeLook look(std::size_t i) const { return i < looks_.size() ? looks_[i] : RopeLook::Plain; }
  // The rope a drop of the scissors where they are now would cut (null: none).
  engine::GameObject* CutTarget() const;
  // Makes cat i touch nothing (its circle collider without radius) or gives
  // it its circle back; the ropes' pictures follow at once.
  void SetCatClear(std::size_t cat, bool clear);
  bool isGameFinished() const { return gameFinished; }
  // The cat being dragged, drawn above the others (null when none).
  engine::GameObject* heldCat() const { return held_.get(); }
  // The board as plain data: positions in board space, the ropes built, cuts.
  const BoardState& state() const { return board_; }
  const BoardRules& rules() const { return board_.rules; }
  // The rope object of the state's rope i (null once gone).
  engine::GameObject* ropeObject(std::size_t i) const {
    return i < ropeObjects_.size() ? ropeObjects_[i].get() : nullptr;
  }
  float boardScale() const { return newBoardObjectsScale; }
  CoreCatAnimationStates animationState() const { return currentAnimationState; }

 private:
  template <class K, class V>
  using Ordered = std::vector<std::pair<K, V>>;  // insertion-ordered map of a few entries

  void FlushOldBoardObjects();
  void InitializeCatDots();
  // Each cat in the coat its level and place give it (the same on every replay).
  void DressCatDots(int levelId);
  void InitializeRopes(const LevelModel& level);
  void CountNewScale();
  void BuildRopesByAvailableVariants();
  void PrepareBoardObjectsScales();
  void PlayIdle(engine::GameObject* figure);
  static float ScreenCoef();
  static BoardRules RulesOf(const Config& config);
  // Asks the core which ropes are in collision and shows each rope's picture.
  void ShowCrossings();
  // The scissors moved: what they touch now, in board space.
  void AimScissors(engine::GameObject* scissors);
  void Hold(engine::GameObject* catDot, bool held);
  std::ptrdiff_t IndexOfCat(const engine::GameObject* catDot) const;

  std::vector<ObjRef> catDotsList;
  // The configuration from the round controller: limits, templates, areas,
  // the "wow" effect, the scale table and the rope shortening (pixels).
  Config config_;
  std::vector<ObjRef> animationListenerObjects;
  std::vector<std::map<int, int>> availableVariants;
  Ordered<ObjRef, Ordered<ObjRef, ObjRef>> catDotsWithRopes;
  const float quadrantAddAngles[4] = {0, 90, 180, 270};
  // The count of ropes in collision at the last drop, compared with at the
  // next. Before the first drop of this board's life it is 1 from the moment
  // any rope first shows a crossing (or cut) picture, -1 before: so that first
  // drop counts as fewer only when it solves the board.
  int oldCollisionsCount = -1;
  float newBoardObjectsScale = 1;
  bool gameFinished = false;
  float catScaleCalculated = 1;
  bool isCatScaleCalculated = false;
  CoreCatAnimationStates currentAnimationState = CoreCatAnimationStates::Idle;
  bool listening_ = false;
  BoardState board_;
  BoardCollisions collisions_;                                  // the core's answer at the last move or drop
  CutAim aim_;                                                  // what the dragged scissors touch
  std::vector<RopeLook> looks_;                                 // what each rope shows
  ObjRef held_;                                                 // the cat being dragged
  std::size_t heldSiblingIndex_ = 0;                            // its place in the drawing order before
  std::vector<ObjRef> ropeObjects_;                             // parallel to board_.ropes
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);  // read by figure listeners
};
