/*
 * Lays a level out as scene objects and keeps them in step with board_, the plain-data board the
 * collision questions are asked of. InitializeGame builds everything in a fixed order and
 * subscribes to the drag events. From then on a drag writes the cat's position into board_,
 * re-lays its ropes and calls ShowCrossings, which refreshes the ropes' pictures; a drop compares
 * the collision count with the previous one and may end the round. catDotsList runs parallel to
 * board_.cats, and ropeObjects_ to board_.ropes and board_.cut, so an index from one is used
 * directly in the other.
 */
#include "game/core/CoreGameLogicHandler.h"

#include <algorithm>
#include <cmath>

#include "engine/object/scene.h"
#include "engine/runtime.h"
#include "engine/services/services.h"
#include "engine/ui/image.h"
#include "game/audio/AudioManager.h"
#include "game/common/CatFigure.h"
#include "game/common/GameEventsManager.h"
#include "game/core/DragNDropHandler.h"
#include "game/core/DragNDropTriggers.h"
#include "game/core/RopeHandler.h"
#include "game/data/CatsConfig.h"

using DragNDropFunctional::DragNDropTriggers;
using engine::GameObject;
using engine::Vec2;

namespace {

// Looks a live object up by identity. Entries whose object is gone never
// match: a new object may sit at a freed one's address.
template <class V>
V* FindIn(std::vector<std::pair<engine::Ref<GameObject>, V>>& m, const GameObject* key) {
  // A reference whose object is gone yields null, so without this test a null key would match the
  // first dead entry.
  if (!key) return nullptr;
  for (auto& [k, v] : m)
    if (k.get() == key) return &v;
  return nullptr;
}

bool IsCatDot(const GameObject* o) { return o && LowerTag(o->tag()) == RopeHandler::TAG_CAT_DOT; }
bool IsScissors(const GameObject* o) { return o && LowerTag(o->tag()) == RopeHandler::TAG_BOOSTER_ROPE; }

// The upper bound is exclusive, as the sprite pick in WowEffectAnimationHandler also relies on, so
// the result is 0 or 1.
int RandomBit() { return engine::Services::Current().random->Range(0, 2); }

}  // namespace

// The argument has been moved from by the time the body runs, so the rules are read from config_.
// They are worked out only here; InitializeGame hands them on from the old board to the next.
CoreGameLogicHandler::CoreGameLogicHandler(Config c) : config_(std::move(c)) { board_.rules = RulesOf(config_); }

// The rules the contacts will follow, read off the templates and the
// configuration: the cat dot's circle (its collider, or the one its drag
// component makes), the rope's box height, the shortening in design units,
// the drag margins and the cat dot's rectangle.
BoardRules CoreGameLogicHandler::RulesOf(const Config& c) {
  BoardRules r;
  r.maxRopesOnCatDot = c.maxRopesOnCatDot;
  r.needRopesCount = c.needRopesCount;
  r.catDotsCountScaleConfig = c.catDotsCountScaleConfig;
  r.catDotsScaleConfig = c.catDotsScaleConfig;
  // The coefficient is in screen pixels. On a screen 1440 wide ScreenCoef() is 2, so 30 pixels
  // become 15 design units.
  r.ropeShortening = c.ropeColliderCoefficient / ScreenCoef();
  if (const GameObject* cat = c.catDotBaseObject.get()) {
    r.catSize = cat->transform().rect().size();
    auto* drag = cat->GetComponent<DragNDropFunctional::DragNDropHandler>();
    if (auto* circle = cat->GetComponent<engine::CircleCollider2D>())
      r.catRadius = circle->radius;
    else if (drag)
      r.catRadius = drag->circleColliderRadius;
    // Margins are taken only when exactly four values are given; otherwise those BoardRules starts
    // with stay.
    if (drag && drag->availablePlacing.size() == 4)
      std::copy(drag->availablePlacing.begin(), drag->availablePlacing.end(), r.margins.begin());
  }
  if (const GameObject* rope = c.ropeBaseObject.get())
    if (auto* box = rope->GetComponent<engine::BoxCollider2D>()) r.ropeHeight = box->size.y;
  return r;
}

// The result also indexes board_.cats. It is -1 for null and for objects that are not cat dots of
// this board, so callers must test the sign before casting.
std::ptrdiff_t CoreGameLogicHandler::IndexOfCat(const GameObject* catDot) const {
  for (std::size_t i = 0; i < catDotsList.size(); ++i)
    if (catDot && catDotsList[i].get() == catDot) return static_cast<std::ptrdiff_t>(i);
  return -1;
}

// The flag goes down first because the dots' placement callbacks and the figures' completion
// callbacks capture this and can outlive the handler. They test the flag before they touch any
// member.
CoreGameLogicHandler::~CoreGameLogicHandler() {
  *alive_ = false;
  KillListeners();
}

// Screen pixels per design unit, for a design 720 units wide: a screen 1080 wide gives 1.5.
float CoreGameLogicHandler::ScreenCoef() { return engine::Screen::width() / 720.0f; }

// --- setup -------------------------------------------------------------------

void CoreGameLogicHandler::InitializeGame(const LevelModel& level) {
  if (config_.wowEffectAnimator) config_.wowEffectAnimator->SetActive(false);
  // Must be cleared before PrepareBoardObjectsScales, since CatDotBackGroundHandler does nothing
  // while a game counts as finished.
  gameFinished = false;
  // The figures' scale follows this level's board scale: computed again for
  // every level, not once for the first level played.
  isCatScaleCalculated = false;
  held_.Reset();
  // Has to run before the new cats are made: InitializeCatDots appends to catDotsList and takes
  // the list's size as the new cat's index, so leftovers would shift every index.
  FlushOldBoardObjects();
  board_ = MakeBoardState(level, board_.rules);
  InitializeCatDots();
  DressCatDots(level.id);
  InitializeRopes(level);
  // Comes after InitializeCatDots, which may empty board_.cats, because the scale depends on the
  // number of cats. It comes before PrepareBoardObjectsScales, which applies the result.
  CountNewScale();
  BuildRopesByAvailableVariants();
  PrepareBoardObjectsScales();
  InitializeListeners();
  aim_ = CutAim{};
  ShowCrossings();
}

// Ropes are reached through the table of cats. Each rope is listed under both its ends, and a cat
// once for every rope it shares, so references are tested and those already gone are passed over.
void CoreGameLogicHandler::FlushOldBoardObjects() {
  for (auto& [dot, ropes] : catDotsWithRopes) {
    for (auto& [rope, other] : ropes) {
      if (GameObject* r = rope.get()) r->scene().Destroy(r);
      if (GameObject* o = other.get()) o->scene().Destroy(o);
    }
  }
  // Cat dots without any rope would be left behind by the rule above; the
  // board owns every cat dot it made, so those go too.
  for (auto& dot : catDotsList)
    if (GameObject* d = dot.get()) d->scene().Destroy(d);
  catDotsList.clear();
  ropeObjects_.clear();
  availableVariants.clear();
  catDotsWithRopes.clear();
  looks_.clear();
}

void CoreGameLogicHandler::InitializeCatDots() {
  GameObject* area = config_.catsDotsArea.get();
  if (!config_.catDotBaseObject || !area) {
    // Nothing to lay the board on: the round has no cats and so no ropes.
    board_.cats.clear();
    board_.ropes.clear();
    // Cleared along with the ropes, since cut holds one entry per rope.
    board_.cut.clear();
    return;
  }
  // The area's origin is the lower-left corner of the design screen, as board space's.
  const Vec2 origin = area->transform().rect().min();
  for (const Vec2 at : board_.cats) {
    GameObject& dot = area->scene().Instantiate(*config_.catDotBaseObject, area);
    // Board positions count from the area's lower-left corner, local ones from its own origin. If
    // the area's rect begins at x = -360, a cat at board x 100 gets local x -260.
    // OnDragCatDotHandler applies the reverse.
    dot.transform().SetLocalPosition(origin + at);
    // A drag step asks the board where the cat may stand (the spacing rule).
    if (auto* drag = dot.GetComponent<DragNDropFunctional::DragNDropHandler>())
      drag->placement = [this, alive = alive_, cat = catDotsList.size(), self = engine::Ref<GameObject>(&dot)](Vec2 p) {
        // With no handler, dot or board entry left to ask, the wanted position is returned
        // unchanged.
        if (!*alive || !self || cat >= board_.cats.size()) return p;
        const Vec2 now = self->transform().position(), at = board_.cats[cat];
        const float k = ScreenCoef();
        // Only the step is converted, so the area's origin drops out. With k = 2, a step of 20
        // pixels is 10 board units; if the spacing rule allows 6 of them, the cat moves 12 pixels.
        return now + (SpacedPosition(board_, cat, at + (p - now) / k) - at) * k;
      };
    catDotsList.emplace_back(&dot);
  }
}

void CoreGameLogicHandler::InitializeRopes(const LevelModel& level) {
  for (const auto& [a, b] : RopePairsOf(level)) availableVariants.push_back({{a, b}});
}

void CoreGameLogicHandler::CountNewScale() {
  newBoardObjectsScale = board_.rules.ScaleFor(static_cast<int>(board_.cats.size()), newBoardObjectsScale);
  // The scene is drawn with newBoardObjectsScale while collisions are judged on board_, so the two
  // must hold the same value.
  board_.scale = newBoardObjectsScale;
}

void CoreGameLogicHandler::BuildRopesByAvailableVariants() {
  GameObject* area = config_.ropesArea.get();
  if (!config_.ropeBaseObject || !area) {
    board_.ropes.clear();
    board_.cut.clear();
    return;
  }
  // board_.ropes are the ropes the level's pairs (availableVariants) give, as ChooseRopes keeps them.
  for (const BoardRope rope : board_.ropes) {
    // The rope's ends index catDotsList unchecked, which relies on that list having one entry per
    // cat of board_.
    GameObject* dotA = catDotsList[static_cast<std::size_t>(rope.a)].get();
    GameObject* dotB = catDotsList[static_cast<std::size_t>(rope.b)].get();
    GameObject& ropeObject = area->scene().Instantiate(*config_.ropeBaseObject, area);
    // The copy already sits in the ropes area, so it is laid with that area's scale.
    UpdateRopePositionBetweenCatDots(&ropeObject, dotA, dotB, ScreenCoef());
    auto* mapA = FindIn(catDotsWithRopes, dotA);
    if (!mapA) {
      catDotsWithRopes.push_back({ObjRef(dotA), {}});
      mapA = &catDotsWithRopes.back().second;
    }
    // Filled before catDotsWithRopes can grow again: adding an entry for the other cat may move
    // the vector's contents and leave mapA dangling. The rope is stored under both cats so that
    // dragging either one finds it, together with the cat at its far end.
    mapA->push_back({ObjRef(&ropeObject), ObjRef(dotB)});
    auto* mapB = FindIn(catDotsWithRopes, dotB);
    if (!mapB) {
      catDotsWithRopes.push_back({ObjRef(dotB), {}});
      mapB = &catDotsWithRopes.back().second;
    }
    mapB->push_back({ObjRef(&ropeObject), ObjRef(dotA)});
    ropeObjects_.emplace_back(&ropeObject);
  }
}

// Lays a rope between two cats: centre at the midpoint, length from their distance, rotation from
// the quadrant the second cat lies in as seen from the first. It is used both when the board is
// built and at every drag step, so it computes everything afresh from the current positions.
GameObject* CoreGameLogicHandler::UpdateRopePositionBetweenCatDots(GameObject* rope, GameObject* catDot1,
                                                                   GameObject* catDot2, float screenCoef) {
  if (!rope || !catDot1 || !catDot2) return rope;
  const Vec2 p1 = catDot1->transform().position(), p2 = catDot2->transform().position();
  const float dx = p2.x - p1.x, dy = p2.y - p1.y;
  const float d = std::sqrt(dx * dx + dy * dy);
  // The tolerance grows with the values: near 1000 it is 0.01, and it never falls below 0.00001.
  auto nearly = [](float a, float b) {
    return std::fabs(a - b) <= 1e-5f * std::max({1.0f, std::fabs(a), std::fabs(b)});
  };
  // Quadrants count anticlockwise from the upper right. The strict comparisons leave out ropes
  // along an axis, which the last branches settle: a vertical one takes quadrant 0 and gets 90
  // degrees, a horizontal one takes 3 and gets 90 + 270 = 360. Cats on the same spot end in
  // quadrant 0 with angle 0.
  int q;
  if (dx > 0 && dy > 0)
    q = 0;
  else if (dx < 0 && dy > 0)
    q = 1;
  else if (dx < 0 && dy < 0)
    q = 2;
  else if (dx > 0 && dy < 0)
    q = 3;
  else if (nearly(p2.x, p1.x))
    q = 0;
  else if (nearly(p2.y, p1.y))
    q = 3;
  else
    q = 0;

  auto& t = rope->transform();
  t.SetPosition((p1 + p2) * 0.5f);
  const float s = t.localScale.x;
  const float unit = s * screenCoef;
  // The distance is in pixels, the rope's size in its own units. 300 pixels at scale 1 and screen
  // coefficient 1.5 give a length of 200. A zero unit gives length 0 instead of a division by
  // zero.
  const float L = unit != 0 ? d / unit : 0;
  const engine::Vec2 size = t.rect().size();
  t.SetSize({L, size.y});
  // In quadrants 1 and 3 the angle is measured from the vertical axis, so the horizontal side is
  // the opposite one. For a step of (-3, 4) that is 3 / 5, about 36.9 degrees, plus 90 for
  // quadrant 1: 126.9.
  const float opposite = (q == 0 || q == 2) ? std::fabs(dy) : std::fabs(dx);
  // Rounding can push the ratio slightly above 1, where asin has no result, hence the clamp.
  const float angle = d > 0 ? std::asin(std::clamp(opposite / d, 0.0f, 1.0f)) * 180.0f / 3.1415927f : 0.0f;
  t.localRotation = angle + quadrantAddAngles[q];
  if (auto* box = rope->GetComponent<engine::BoxCollider2D>()) {
    // The collision box is the rope shortened by the coefficient (pixels),
    // half at each end, converted into the rope's own units like its length.
    const float shorten = unit != 0 ? config_.ropeColliderCoefficient / unit : 0;
    // With length 200, coefficient 30 and unit 1.5 the box is 200 - 20 = 180 long. A rope shorter
    // than the shortening gets a box of length 0, never a negative one.
    box->size = {std::max(0.0f, L - shorten), box->size.y};
  }
  return rope;
}

void CoreGameLogicHandler::PrepareBoardObjectsScales() {
  const float S = newBoardObjectsScale;
  for (auto& ref : catDotsList) {
    GameObject* dot = ref.get();
    if (!dot) continue;
    dot->transform().localScale = {S, S};
    if (GameObject* bg = dot->Find("Background")) bg->transform().localScale = {S, S};
    // The first dot to pass here fixes the figure scale for the whole level. This is also the call
    // that attaches each figure's completion callback.
    CatDotBackGroundHandler(dot, CoreCatAnimationStates::Idle);
  }
  // Only the thickness is scaled. The rope's length was computed by dividing by localScale.x, so
  // changing x now would make the ropes miss their cats.
  for (GameObject* rope : ropes()) rope->transform().localScale.y = S;
}

// Each rope is met twice, once per end, and kept once. The order is that of the table, not of
// board_.ropes: for pairs 0-1, 2-3, 0-2 the third rope comes out second. Use ropeObject(i) when an
// index of the state is meant.
std::vector<GameObject*> CoreGameLogicHandler::ropes() const {
  std::vector<GameObject*> out;
  for (auto& [dot, rs] : catDotsWithRopes)
    for (auto& [rope, other] : rs)
      if (GameObject* r = rope.get(); r && std::find(out.begin(), out.end(), r) == out.end()) out.push_back(r);
  return out;
}

// --- listeners ---------------------------------------------------------------

void CoreGameLogicHandler::InitializeListeners() {
  // Drops the subscriptions of the previous level first; otherwise a second InitializeGame would
  // have each event handled twice.
  KillListeners();
  listening_ = true;
  GameEventsManager::OnRopesAreNotInCollision.Subscribe(this, &CoreGameLogicHandler::OnFinishGame);
  GameEventsManager::OnRopeMustBeDestroyed.Subscribe(this, &CoreGameLogicHandler::OnRopeDestroy);
  DragNDropTriggers::OnPointerDownObject.Subscribe(this, &CoreGameLogicHandler::OnPointerDownObject);
  DragNDropTriggers::OnPointerUpObject.Subscribe(this, &CoreGameLogicHandler::OnPointerUpObject);
  DragNDropTriggers::OnBeginDraggedObject.Subscribe(this, &CoreGameLogicHandler::OnBeginDraggedCatDotHandler);
  DragNDropTriggers::OnDraggedObject.Subscribe(this, &CoreGameLogicHandler::OnDragCatDotHandler);
  DragNDropTriggers::OnFinishDraggedObject.Subscribe(this, &CoreGameLogicHandler::OnFinishDragCatDotHandler);
}

// The flag makes repeated calls harmless, as when the destructor follows an explicit call. Each
// subscription in InitializeListeners needs its counterpart here, or an event could reach a
// destroyed handler.
void CoreGameLogicHandler::KillListeners() {
  if (!listening_) return;
  listening_ = false;
  GameEventsManager::OnRopesAreNotInCollision.Unsubscribe(this, &CoreGameLogicHandler::OnFinishGame);
  GameEventsManager::OnRopeMustBeDestroyed.Unsubscribe(this, &CoreGameLogicHandler::OnRopeDestroy);
  DragNDropTriggers::OnPointerDownObject.Unsubscribe(this, &CoreGameLogicHandler::OnPointerDownObject);
  DragNDropTriggers::OnPointerUpObject.Unsubscribe(this, &CoreGameLogicHandler::OnPointerUpObject);
  DragNDropTriggers::OnBeginDraggedObject.Unsubscribe(this, &CoreGameLogicHandler::OnBeginDraggedCatDotHandler);
  DragNDropTriggers::OnDraggedObject.Unsubscribe(this, &CoreGameLogicHandler::OnDragCatDotHandler);
  DragNDropTriggers::OnFinishDraggedObject.Unsubscribe(this, &CoreGameLogicHandler::OnFinishDragCatDotHandler);
}

// --- crossings -----------------------------------------------------------------

void CoreGameLogicHandler::ShowCrossings() {
  // The pictures depend on both board_ and aim_, so callers change those first and then call this.
  collisions_ = FindCollisions(board_);
  looks_ = RopeLooks(collisions_, aim_);
  for (std::size_t i = 0; i < looks_.size() && i < ropeObjects_.size(); ++i)
    if (GameObject* rope = ropeObjects_[i].get())
      if (auto* handler = rope->GetComponent<RopeHandler>()) handler->Show(looks_[i]);
  if (oldCollisionsCount == -1 &&
      std::any_of(looks_.begin(), looks_.end(), [](RopeLook l) { return l != RopeLook::Plain; }))
    oldCollisionsCount = 1;
}

int CoreGameLogicHandler::CountRopeCollisionsCount() const { return CountRopesInCollision(board_); }

bool CoreGameLogicHandler::IsRopeInCollision(const GameObject* rope) const {
  for (std::size_t i = 0; rope && i < ropeObjects_.size(); ++i)
    if (ropeObjects_[i].get() == rope) return RopeInCollision(board_, i);
  return false;
}

void CoreGameLogicHandler::AimScissors(GameObject* scissors) {
  auto* collider = scissors->GetComponent<engine::Collider2D>();
  if (!collider) return;
  // The scissors' shape on the screen, in board space (the areas' origin is the screen's).
  engine::WorldShape2D shape = collider->WorldShape();
  const float width = engine::Screen::width();
  shape.center = BoardOfScreen(shape.center, width, board_.rules);
  // A radius is a length, so it is only divided by the pixels per board unit, while the centre and
  // corners go through the full conversion. At a width of 1440 and a board 720 wide, a radius of
  // 40 becomes 20.
  shape.radius /= width / board_.rules.screen.x;
  for (Vec2& corner : shape.corners) corner = BoardOfScreen(corner, width, board_.rules);
  // The leading :: picks the free function, which the member of the same name would hide. It also
  // receives the previous aim.
  aim_ = ::AimScissors(board_, aim_, shape);
  ShowCrossings();
}

void CoreGameLogicHandler::SetCatClear(std::size_t cat, bool clear) {
  if (cat >= board_.cats.size()) return;
  // Brings the flags to one per cat; those already set are kept and added ones start as not clear.
  board_.clear.resize(board_.cats.size(), false);
  board_.clear[cat] = clear;
  // The scene's circle changes together with the board's flag, so both agree on whether the cat
  // touches anything.
  if (GameObject* dot = cat < catDotsList.size() ? catDotsList[cat].get() : nullptr)
    if (auto* circle = dot->GetComponent<engine::CircleCollider2D>())
      circle->radius = clear ? 0 : board_.rules.catRadius;
  ShowCrossings();
}

GameObject* CoreGameLogicHandler::CutTarget() const {
  // A negative target means that no rope is aimed at; otherwise it is an index shared by
  // board_.ropes and ropeObjects_.
  if (aim_.target < 0 || static_cast<std::size_t>(aim_.target) >= ropeObjects_.size()) return nullptr;
  return ropeObjects_[static_cast<std::size_t>(aim_.target)].get();
}

void CoreGameLogicHandler::OnFinishDragCatDotHandler(GameObject* catDot) {
  // Done before the gameFinished test, so a cat let go after the round has ended still returns to
  // its place in the drawing order.
  if (catDot && held_.get() == catDot) Hold(catDot, false);
  // Put back on their button, the scissors touch nothing any more.
  if (IsScissors(catDot)) aim_ = CutAim{};
  if (gameFinished) return;
  if (IsCatDot(catDot)) CatDotBackGroundHandler(catDot, CoreCatAnimationStates::Idle);
  // Judged where the cat was let go (its last move wrote it to the state), a
  // cut rope no longer counting.
  ShowCrossings();
  const int count = collisions_.ropesInCollision;
  // The effect needs fewer ropes in collision than at the last drop, and then plays about half the
  // time. Going from 4 to 2 may show it, from 2 to 2 cannot.
  if (count < oldCollisionsCount && RandomBit() == 0) WowEffectAnimationHandler();
  oldCollisionsCount = count;
  if (count > 0) return;
  // Raised before gameFinished is set: OnFinishGame, subscribed to this event, shows the freed
  // cats through CatDotBackGroundHandler, which returns at once when the flag is true.
  GameEventsManager::OnRopesAreNotInCollision.Raise();
  gameFinished = true;
  AudioManager::Instance().PlaySFX(CatsConfig::Sound::CORE_VICTORY);
}

void CoreGameLogicHandler::WowEffectAnimationHandler() {
  GameObject* wow = config_.wowEffectAnimator.get();
  if (!wow) return;
  if (!config_.wowEffectSprites.empty()) {
    int i = engine::Services::Current().random->Range(0, static_cast<int>(config_.wowEffectSprites.size()));
    if (auto* img = wow->GetComponent<engine::Image>())
      img->sprite = config_.wowEffectSprites[static_cast<std::size_t>(i)];
  }
  // Switched off first so that an effect still active from an earlier drop goes through a fresh
  // activation.
  wow->SetActive(false);
  wow->SetActive(true);
}

void CoreGameLogicHandler::OnFinishGame() {
  for (auto& [dotRef, rs] : catDotsWithRopes) {
    GameObject* dot = dotRef.get();
    if (!dot) continue;
    CatDotBackGroundHandler(dot, CoreCatAnimationStates::Free);
    // Dragging is disabled so that the cats of a solved board stay put. The ropes are hidden
    // rather than destroyed; meeting each one twice does no harm.
    if (auto* drag = dot->GetComponent<DragNDropFunctional::DragNDropHandler>()) drag->SetEnabled(false);
    for (auto& [rope, other] : rs)
      if (GameObject* r = rope.get()) r->SetActive(false);
  }
}

void CoreGameLogicHandler::OnRopeDestroy(GameObject* destroyedRope) {
  // Only a rope of this board that is still there can be cut; the drop check
  // of the same drop no longer counts it, so ropes that crossed only this one
  // are free there.
  for (std::size_t i = 0; destroyedRope && i < ropeObjects_.size(); ++i) {
    if (ropeObjects_[i].get() != destroyedRope || board_.cut[i]) continue;
    // The rope is marked and hidden, not removed, so ropeObjects_, looks_ and board_.ropes keep
    // the same indices after a cut.
    board_.cut[i] = true;
    destroyedRope->SetActive(false);
  }
}

// --- the cats' looks -----------------------------------------------------------

void CoreGameLogicHandler::DressCatDots(int levelId) {
  for (std::size_t i = 0; i < catDotsList.size(); ++i) {
    GameObject* dot = catDotsList[i].get();
    if (!dot) continue;
    const int coat = CatFigure::CoatOf(levelId, static_cast<int>(i));
    // Both figures get the same coat, because CatDotBackGroundHandler swaps one for the other and
    // the cat must look the same in each state.
    CatFigure::Dress(dot->Find("SpineCat"), coat);
    CatFigure::Dress(dot->Find("SpineCatFree"), coat);
  }
}

// Called when a figure's animation completes, so idling goes on as a chain of random picks. Unlike
// the Idle case of CatDotBackGroundHandler it plays no sound.
void CoreGameLogicHandler::PlayIdle(GameObject* figure) {
  const char* name = RandomBit() == 0 ? "ClubokSadEyesTear" : "ClubokSadEyes";
  if (CatFigure::HasAnimation(figure, name)) {
    CatFigure::Play(figure, name, false, 1.0f);
  }
}

void CoreGameLogicHandler::CatDotBackGroundHandler(GameObject* catDot, CoreCatAnimationStates state) {
  // After the round has ended, late pointer events must not replace the freed look.
  if (gameFinished || !catDot) return;
  GameObject* still = catDot->Find("SpineCat");
  GameObject* free = catDot->Find("SpineCatFree");
  // Idle and Pressed use the SpineCat figure, Drag and Free the SpineCatFree one; exactly one of
  // them is active at a time.
  const bool calm = state == CoreCatAnimationStates::Idle || state == CoreCatAnimationStates::Pressed;
  if (still) still->SetActive(calm);
  if (free) free->SetActive(!calm);
  GameObject* working = calm ? still : free;
  if (working) {
    if (!isCatScaleCalculated) {
      // Computed once per level, from the first figure shown, and then assigned to every figure.
      // Multiplying at each state change would shrink a cat step by step: at board scale 0.8 from
      // 1 to 0.8, then 0.64.
      catScaleCalculated = working->transform().localScale.x * newBoardObjectsScale;
      isCatScaleCalculated = true;
    }
    working->transform().localScale = {catScaleCalculated, catScaleCalculated};
    switch (state) {
      case CoreCatAnimationStates::Idle: {
        const char* name = RandomBit() == 0 ? "ClubokSadEyesTear" : "ClubokSadEyes";
        if (CatFigure::HasAnimation(working, name)) {
          CatFigure::Play(working, name, false, 1.0f);
          AudioManager::Instance().PlaySFX(CatsConfig::Sound::CAT_DRAG_TO_IDLE);
        }
        break;
      }
      case CoreCatAnimationStates::Pressed: {
        const char* name = RandomBit() == 0 ? "ClubokIdle" : "ClubokEyes";
        if (CatFigure::HasAnimation(working, name)) CatFigure::Play(working, name, true, 1.0f);
        break;
      }
      case CoreCatAnimationStates::Drag: CatFigure::Play(working, "CatWinStage", true, 1.0f); break;
      case CoreCatAnimationStates::Free: CatFigure::Play(working, "CatWin", true, 1.5f); break;
    }
    // FlushOldBoardObjects leaves this list alone, so entries of destroyed figures are dropped
    // here.
    std::erase_if(animationListenerObjects, [](const ObjRef& r) { return !r; });
    // One callback per cat, recorded under its SpineCat figure; without this test each state
    // change would add another, and each would start its own idle.
    if (still && std::none_of(animationListenerObjects.begin(), animationListenerObjects.end(),
                              [still](const ObjRef& r) { return r.get() == still; })) {
      engine::Ref<GameObject> figure(working);
      std::weak_ptr<bool> alive = alive_;
      CatFigure::OnComplete(working, [this, figure, alive] {
        auto a = alive.lock();
        if (!a || !*a) return;  // the board logic is gone
        // currentAnimationState is one value for the whole board, the last state any cat was
        // given. An idle that ends while another cat is pressed or dragged is therefore not
        // followed by a new one.
        if (currentAnimationState == CoreCatAnimationStates::Idle && figure) PlayIdle(figure.get());
      });
      animationListenerObjects.emplace_back(still);
    }
  }
  currentAnimationState = state;
}

// --- drag handlers -------------------------------------------------------------

void CoreGameLogicHandler::OnPointerDownObject(GameObject* catDot) {
  if (!IsCatDot(catDot)) return;
  AudioManager::Instance().PlaySFX(CatsConfig::Sound::CAT_TAP);
  CatDotBackGroundHandler(catDot, CoreCatAnimationStates::Pressed);
}

void CoreGameLogicHandler::OnPointerUpObject(GameObject* catDot) {
  if (!IsCatDot(catDot)) return;
  CatDotBackGroundHandler(catDot, CoreCatAnimationStates::Idle);
}

void CoreGameLogicHandler::OnBeginDraggedCatDotHandler(GameObject* catDot) {
  if (!IsCatDot(catDot)) return;
  CatDotBackGroundHandler(catDot, CoreCatAnimationStates::Drag);
  Hold(catDot, true);
}

// While held, a cat is drawn above every other cat (the ropes lie below the
// cats' area) and its own ropes glow; dropped, it goes back to its place in
// the drawing order and the glow goes out. The ropes' pictures (plain,
// crossing, cut) are not touched.
void CoreGameLogicHandler::Hold(GameObject* catDot, bool held) {
  if (held) {
    // Only one cat is held at a time: an earlier one is released first, which restores its order
    // and puts out its glow.
    if (GameObject* before = held_.get(); before && before != catDot) Hold(before, false);
    held_ = catDot;
    // Read before SetAsLastSibling changes it, as this is the place the cat returns to.
    heldSiblingIndex_ = catDot->siblingIndex();
    catDot->SetAsLastSibling();
  } else {
    if (held_.get() != catDot) return;
    // The area may have fewer children by the time of the drop, so the remembered place is used
    // only if it still exists.
    if (GameObject* parent = catDot->parent(); parent && heldSiblingIndex_ < parent->childCount())
      catDot->SetSiblingIndex(heldSiblingIndex_);
    held_.Reset();
  }
  if (auto* rs = FindIn(catDotsWithRopes, catDot))
    for (auto& [rope, other] : *rs)
      if (GameObject* r = rope.get())
        if (GameObject* glow = r->Find("Glow")) glow->SetActive(held);
}

void CoreGameLogicHandler::OnDragCatDotHandler(GameObject* catDot) {
  if (IsScissors(catDot) && !gameFinished) AimScissors(catDot);
  if (!IsCatDot(catDot)) return;
  // The exact reverse of the placement in InitializeCatDots. It must precede ShowCrossings below,
  // which judges board_ and not the scene.
  if (const auto i = IndexOfCat(catDot); i >= 0)
    board_.cats[static_cast<std::size_t>(i)] =
        catDot->transform().localPosition() - config_.catsDotsArea->transform().rect().min();
  // Only this cat's ropes need laying again, each towards the cat stored as its other end.
  if (auto* rs = FindIn(catDotsWithRopes, catDot))
    for (auto& [rope, other] : *rs)
      if (rope && other) UpdateRopePositionBetweenCatDots(rope.get(), catDot, other.get(), ScreenCoef());
  ShowCrossings();
}
