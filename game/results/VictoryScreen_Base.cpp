/*
 * Plays the screen after a won round as a chain of delayed steps: OnEnable resets the state and
 * credits the level's boosters, then stars, star flights, the arc of paws, the rewards window and
 * the closing buttons follow, a step usually queuing the next with Invoke. The fields of
 * `sequence` and the outcome's replay flag choose the branches. finalStateShown is the shared
 * switch: the early steps do nothing once it is set, by a skip, the rewards window or the next
 * button. The level's prizes are credited later than the boosters, when their drops are made in
 * DropRewards. The flags rewardsTaken, clearing and leaving hold the take, the clearing and the
 * way out to one time per showing.
 */
#include "game/results/VictoryScreen_Base.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <utility>

#include "engine/anim/animator.h"
#include "engine/input/input.h"
#include "engine/object/scene.h"
#include "engine/runtime.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "game/audio/AudioManager.h"
#include "game/common/ButtonBinding.h"
#include "game/common/CatFigure.h"
#include "game/common/Events.h"
#include "game/common/GameEventsManager.h"
#include "game/common/Layers.h"
#include "game/common/ScreenSwitch.h"
#include "game/common/StatisticIncrement.h"
#include "game/common/UIFader.h"
#include "game/data/CatsConfig.h"
#include "game/data/ConfigHavensContainer.h"
#include "game/data/ConfigLevelsContainer.h"
#include "game/data/UserCatsContainer.h"
#include "game/data/UserCoreProgressContainer.h"
#include "game/data/UserHavenContainer.h"
#include "game/data/UserResourcesContainer.h"
#include "game/data/SaturatingMath.h"
#include "game/results/PrizeManager.h"
#include "game/i18n/TextKeys.h"
#include "game/results/VictoryScreen_ResourcesDrop.h"
#include "game/results/VictoryScreen_SceneController.h"

namespace {

using Controller = VictoryScreen_SceneController;
using Sound = CatsConfig::Sound;

// The level whose arrival at the highest reached level means the first cat was just won.
constexpr int kMaxLevelAfterFirstCat = CatsConfig::Core::MIN_LEVEL_FOR_REWARDS + 1;
// The arc's tilt while it rolls into place, in degrees.
constexpr float kArcTilt = -30;
// Where the arc's paws sit: CirclePosition(kArcCenter, kArcRadius, position).
constexpr engine::Vec2 kArcCenter{70, -100};
constexpr float kArcRadius = 300;
// Seconds the arc's paws take to fade to their opacity, and out when the screen clears.
constexpr float kPawFadeIn = 1.5f;
constexpr float kPawFadeOut = 0.6f;

void Sfx(const std::string& name) { AudioManager::Instance().PlaySFX(name); }

// The target's own button wins over one further down the hierarchy; a null target gives null.
engine::Button* ButtonOn(engine::GameObject* target) {
  if (!target) return nullptr;
  if (auto* b = target->GetComponent<engine::Button>()) return b;
  return target->GetComponentInChildren<engine::Button>(true);
}

engine::Animator* AnimatorOn(engine::GameObject* target) {
  return target ? target->GetComponent<engine::Animator>() : nullptr;
}

// An unknown id gives an empty string, which PanelEntry and OnDropAppearsAnimEnd test for to
// recognise a resource that the panel cannot show.
std::string ResourceName(int id) {
  auto it = CatsConfig::Resources::map.find(id);
  return it == CatsConfig::Resources::map.end() ? std::string() : it->second;
}

std::shared_ptr<engine::Sprite> RewardSprite(int resourceId) {
  return engine::Resources::Load<engine::Sprite>("Sprites/Requirements/Atlas_Requirements_id-" +
                                                 std::to_string(resourceId));
}

// A missing parent, child or text component ends the call quietly, so a scene without the label
// just shows no text.
void SetText(engine::GameObject* parent, const char* child, const std::string& text) {
  if (!parent) return;
  if (engine::GameObject* o = parent->Find(child))
    if (auto* t = o->GetComponent<engine::Text>()) t->text = text;
}

void SetSprite(engine::GameObject* o, const std::shared_ptr<engine::Sprite>& sprite) {
  if (!o) return;
  if (auto* image = o->GetComponent<engine::Image>()) image->sprite = sprite;
}

// The count text of a resource's entry in the resources panel: "Resource<Name>/CountBg/Count".
engine::GameObject* PanelEntry(engine::GameObject* panel, int resourceId) {
  // Without the test for an empty name, an unknown id would search for a child called plain
  // "Resource".
  const std::string name = ResourceName(resourceId);
  return panel && !name.empty() ? panel->Find("Resource" + name) : nullptr;
}

// Writes what the store holds at the moment of the call, so the caller's timing decides the
// number: ResourcesPanelAnim calls before the prizes are credited, SetRewardCount after.
void WritePanelCount(const UserResourcesContainer& held, engine::GameObject* panel, int resourceId) {
  if (engine::GameObject* entry = PanelEntry(panel, resourceId))
    SetText(entry, "CountBg/Count", std::to_string(held.GetResourceCountById(resourceId)));
}

// Play leads to the highest reached level, not to the one after the level just played: after a
// replay of an old level the player returns to the front of the path.
void PlayNext(PlayerStores& player) {
  auto& progress = player.progress;
  // The last level of a city whose successor is still closed leads to the map.
  if (progress.IsCityLastLevel() && !progress.IsCityOpened())
    Controller::ScreenManagerWorkToMap();
  else
    VictoryScreen_Base::ScreenManagerToCoreGame(player, progress.GetMaxLevel());
}

// The largest id, which need not equal the number of levels. With no levels it returns 0, and
// ArcPaws takes 0 as "no upper limit".
int LastConfiguredLevel(const ConfigLevelsContainer& levels) {
  int last = 0;
  for (const auto& level : levels.GetModels()) last = std::max(last, level->id);
  return last;
}

float DegreesToRadians(float d) { return d * std::numbers::pi_v<float> / 180; }

// slots_count of the shelter's current level (the shelter store gives a default record for any level).
int SlotsCount(const Session& session) {
  auto shelterLevel = session.config.shelter.GetHavenConfigByLevel(session.player.shelter.GetLevel());
  return shelterLevel ? shelterLevel->slots_count : CatsConfig::Haven::SLOTS_COUNT_ON_LEVEL;
}

}  // namespace

// --- the start-up -------------------------------------------------------------

const RoundOutcome& VictoryScreen_Base::Outcome() const { return Controller::OutcomeOf(gameObject()); }

// The flag lives on the layer's controller, not on this screen. OnEnable clears it, DropRewards
// sets it, and without a controller the answer is false.
bool VictoryScreen_Base::RewardsGiven() const {
  const Controller* layer = Controller::Of(gameObject());
  return layer && layer->rewardsGiven;
}

// The flags must be reset before StartScenario queues the first steps: a finalStateShown left over
// from the last showing would turn the star steps into no-ops.
void VictoryScreen_Base::OnEnable() {
  Sfx(Sound::VICTORY_SCREEN);
  if (Controller* layer = Controller::Of(gameObject())) layer->rewardsGiven = false;
  havenIsFull = false;
  finalStateShown = false;
  catPutInHaven = false;
  leaving = rewardsTaken = clearing = false;
  Initialization();
  CacheStars();
  StartScenario();
}

void VictoryScreen_Base::Initialization() {
  // A screen that is still active keeps the role of Instance; otherwise this one takes over. The
  // drops report back through Instance, so it has to be set before any drop is made.
  if (!Instance || !Instance->isActiveAndEnabled()) Instance = this;
  dropsReady = 0;
  rewards.clear();
  // Keys are given to non-null prizes only and run without gaps: with the second of three prizes
  // null, the keys are 0 and 1. rewards.size() is therefore the number of drops that
  // OnDropFlightAnimEnd waits for.
  if (auto prizes = Controller::GetRewards(session())) {
    int key = 0;
    for (const auto& prize : *prizes)
      if (prize) rewards[key++] = prize;
  }

  // The cat shown is the level's own, in its kind's coat.
  CatFigure::Dress(cat.get(), CatFigure::CoatOfKind(Outcome().catKind));

  canMoveProgress = false;
  if (pawsProgress) startPosition = currentPosition = pawsProgress->transform().anchoredPosition.x;

  // The four ways out all go through Leave and share one flag, so the first tap wins and later
  // taps on any of them do nothing until the next showing.
  BindOnly(ButtonOn(shelter.get()), Leave([this] {
             Sfx(Sound::PAPER_BUTTON);
             Controller::ScreenManagerToCatShelter(session());
           }));
  BindOnly(ButtonOn(playButton.get()), Leave([this] { PlayNext(player()); }));
  BindOnly(ButtonOn(reloadButton.get()), Leave([] {
             Sfx(Sound::PAPER_BUTTON);
             Controller::ScreenManagerReplayCurLevel();
           }));
  BindOnly(ButtonOn(mapButton.get()), Leave([] {
             Sfx(Sound::ROUND_BUTTON);
             Controller::ScreenManagerWorkToMap();
           }));

  // The total already includes this win; the counter climbs the rest.
  score = player().progress.GetStarsCount() - scoreDelta;
  ShowScore();
  const int activeLevel = player().progress.GetActiveLevel();
  for (const auto& text : levelNumberTexts)
    if (text) text->SetKey("level.number", {engine::TextArg::Number("level", activeLevel)});
  CheckBoosters();
}

void VictoryScreen_Base::CheckBoosters() {
  // The list is kept after crediting because SetActivePaw and DropBooster read it to show the
  // gift; they add nothing to the stores.
  boosters = config().levels.GetBoostersOnLevel(player().progress.GetActiveLevel());
  // Credited on every showing, replays included, before anything animates.
  if (boosters) PrizeManager::AddPrizes(player(), *boosters);
}

void VictoryScreen_Base::CacheStars() {
  stars.clear();
  for (const auto* star : {&starLeft, &starCenter, &starRight}) {
    // One star uses the centre, two use left and right, three use all. The list serves
    // SkipAnimations and the final hiding, so stars that this variant leaves out are never
    // switched on by a skip.
    const bool used = sequence.stars == 1 ? star == &starCenter : sequence.stars == 2 ? star != &starCenter : true;
    if (used && *star) stars.push_back(*star);
  }
}

void VictoryScreen_Base::StartScenario() {
  // Taken once here, so the arc and its sprites are built around the level that was played.
  levelCompleted = player().progress.GetActiveLevel();
  Show(title);
  // A replay adds no stars, so the counter starts at the full total, replacing the lowered value
  // that Initialization has just shown.
  if (Outcome().replay) {
    score = player().progress.GetStarsCount();
    ShowScore();
  }
  Invoke([this] { RaysAnim(); }, 1.0f, "RaysAnim");
  Invoke([this] { ShineAnim(); }, 1.0f, "ShineAnim");
  // Entry to the star chain, whose stars follow 0.15 s apart. Three stars appear at 1.2, 1.35 and
  // 1.5 s (left, centre, right), two at 1.2 and 1.35 s (left, right), and a single one at 1.2 s in
  // the centre.
  Invoke(sequence.stars == 1 ? "CenterStarAnim" : "LeftStarAnim", 1.2f);
}

void VictoryScreen_Base::Update() {
  if (canMoveProgress && pawsProgress) {
    engine::RectTransform& arc = pawsProgress->transform();
    // The arc slides left by `speed` units a second, independent of the frame rate, until it has
    // covered offsetX.
    currentPosition -= speed * engine::Time::deltaTime();
    if (startPosition < currentPosition + offsetX) {
      arc.anchoredPosition.x = currentPosition;
      // The tilt shrinks with the distance covered: -30 degrees at the start, -15 halfway, 0 on
      // arrival.
      arc.localRotation = (1 - (startPosition - currentPosition) / offsetX) * kArcTilt;
    } else {
      // Exactly in place, whatever the frame rate: the completed level's paw ends at the centre.
      arc.anchoredPosition.x = startPosition - offsetX;
      arc.localRotation = 0;
      canMoveProgress = false;
    }
  }

  const engine::Input& input = engine::Input::Get();
  // A tap before the final state skips to it. The skip itself sets finalStateShown, so from then
  // on a touch lands in TryShelterShortcut, whose own conditions decide whether it counts.
  if (!input.AnyTouchOnScreen() && !input.GetMouseButtonDown(0)) return;
  if (!finalStateShown)
    SkipAnimations();
  else
    TryShelterShortcut();
}

// --- stars and score ----------------------------------------------------------

void VictoryScreen_Base::RaysAnim() { Show(rays); }
void VictoryScreen_Base::ShineAnim() { Show(shine); }

// A missing star shows and plays nothing, but the callers queue the next step themselves, so the
// chain goes on.
void VictoryScreen_Base::ShowStar(const engine::Ref<engine::GameObject>& star, bool withSound) {
  if (!star) return;
  if (withSound) Sfx(Sound::STARS_PULSE);
  Show(star);
}

void VictoryScreen_Base::ShowStarFlight(const engine::Ref<engine::GameObject>& fly, bool climbs) {
  Show(fly);
  // The counter goes up half a second after the flight begins, and only for a first win, since a
  // replay already shows the total.
  if (climbs && !Outcome().replay && scoreDelta > 0) Invoke([this] { UpdateScore(); }, 0.5f, "UpdateScore");
}

void VictoryScreen_Base::LeftStarAnim() {
  // A step that comes due after the final state was reached does nothing, and because it then
  // queues nothing either, the chain ends there. The other star and flight steps start with the
  // same test.
  if (finalStateShown) return;
  ShowStar(starLeft, true);
  Invoke([this] { LeftStarFlyAnim(); }, 0.5f, "LeftStarFlyAnim");
  // With two stars the centre is left out and the right star comes next.
  Invoke(sequence.stars == 3 ? "CenterStarAnim" : "RightStarAnim", 0.15f);
}

void VictoryScreen_Base::CenterStarAnim() {
  if (finalStateShown) return;
  // With a single star there is no right star to finish the row, so the wreaths, which otherwise
  // come from RightStarAnim, are queued here.
  if (sequence.stars == 1) {
    ShowStar(starCenter, true);
    Invoke([this] { WreathsAnim(); }, 0.25f, "WreathsAnim");
    Invoke([this] { CenterStarFlyAnim(); }, 0.5f, "CenterStarFlyAnim");
    return;
  }
  ShowStar(starCenter, sequence.centreStarSound);
  Invoke([this] { CenterStarFlyAnim(); }, 0.5f, "CenterStarFlyAnim");
  Invoke([this] { RightStarAnim(); }, 0.15f, "RightStarAnim");
}

void VictoryScreen_Base::RightStarAnim() {
  if (finalStateShown) return;
  ShowStar(starRight, true);
  // Brings the cat in early for variants that want it with the last star; in the others it waits
  // for the arc or, on a replay without the arc, for the last star's flight.
  if (sequence.catWithLastStar) Invoke([this] { CatAnim(); }, 0.25f, "CatAnim");
  Invoke([this] { WreathsAnim(); }, 0.25f, "WreathsAnim");
  Invoke([this] { RightStarFlyAnim(); }, 0.5f, "RightStarFlyAnim");
}

void VictoryScreen_Base::LeftStarFlyAnim() {
  if (finalStateShown) return;
  ShowStarFlight(starLeftFly, sequence.scoreOnFlights);
}

void VictoryScreen_Base::CenterStarFlyAnim() {
  if (finalStateShown) return;
  if (sequence.stars != 1) {
    ShowStarFlight(starCenterFly, sequence.scoreOnFlights);
    return;
  }
  // The one-star screen: the only flight ends the stars.
  if (starCenter) Show(starCenterFly);
  // A first win gets its cat from CreatePawsProgress, which calls CatAnim itself; a replay has no
  // arc on this screen, so the cat is shown directly.
  if (Outcome().replay) {
    CatAnim();
  } else {
    if (scoreDelta > 0) Invoke([this] { UpdateScore(); }, 0.5f, "UpdateScore");
    Invoke([this] { CreatePawsProgress(); }, 0.25f, "CreatePawsProgress");
  }
  Invoke([this] { ShowNextButton(); }, 1.0f, "ShowNextButton");
}

void VictoryScreen_Base::RightStarFlyAnim() {
  if (finalStateShown) return;
  ShowStarFlight(starRightFly, sequence.scoreOnFlights);
  // With the arc, the rewards can wait for SetActivePaw at its end. A replay without the arc never
  // gets there, so the cat and the rewards are started from here.
  if (!Outcome().replay || sequence.arcOnReplay) {
    Invoke([this] { CreatePawsProgress(); }, 0.25f, "CreatePawsProgress");
  } else {
    CatAnim();
    Invoke([this] { RewardsAnim(); }, 0.5f, "RewardsAnim");
  }
  // Variants whose rewards follow the arc do not queue the next button here: RewardsAnim then
  // decides between the rewards window and that button.
  if (!sequence.rewardsAfterArc) Invoke([this] { ShowNextButton(); }, 1.0f, "ShowNextButton");
}

void VictoryScreen_Base::WreathsAnim() {
  if (finalStateShown) return;
  Show(wreathLeft);
  Show(wreathRight);
}

void VictoryScreen_Base::UpdateScore() {
  if (finalStateShown) return;
  // One point per call, whatever scoreDelta is: from a total of 30 with scoreDelta 3 the counter
  // starts at 27 and three flights bring it to 30. The saturating add stops at the limit instead
  // of overflowing.
  score = SaturatingMath::Add(score, 1);
  ShowScore();
  if (pointsIcon) {
    Trigger(pointsIcon, "Pulse");
    Sfx(Sound::ADD_POINTS);
  }
}

// Several steps can reach this in one showing: the last star, the arc, a skip. It only switches
// objects on, so a repeat changes nothing on screen.
void VictoryScreen_Base::CatAnim() {
  if (cat) {
    // The meow comes with the cat's appearance, not with every later call.
    if (!cat->activeSelf()) Sfx(Sound::VICTORY_CAT_SOUND);
    Show(cat);
  }
  if (catCloud && Outcome().catAdded) Show(catCloud);
  if (catShield) Show(catShield);
}

void VictoryScreen_Base::ShowScore() {
  SetNumberText(scoreText.get(), score);
}

// --- the paws arc ---------------------------------------------------------------

engine::Vec2 VictoryScreen_Base::CirclePosition(engine::Vec2 center, float radius, int i) {
  // Positions lie 15 degrees apart, with position 7 at the top. The division by pi/2 flattens the
  // circle: with centre (70, -100) and radius 300, position 7 is at about (70, 91) and position 1,
  // at -90 degrees, at (-230, -100).
  const float a = DegreesToRadians(static_cast<float>(15 * i - 105));
  return {center.x + radius * std::sin(a), center.y + radius * std::cos(a) / (std::numbers::pi_v<float> / 2)};
}

float VictoryScreen_Base::PawScale(int position) {
  // Full size at position 7 and smaller towards both ends: position 5 is 30 degrees off, s is 0.5
  // and the scale 0.575; at position 1 it is down to 0.3.
  const float s = std::sin(DegreesToRadians(static_cast<float>(std::abs(15 * position - 105))));
  return 1 - s + 0.3f * s * s;
}

float VictoryScreen_Base::PawTargetAlpha(int position) {
  // Opacity falls more slowly than the cosine: position 7 gets 1, position 3 (60 degrees off) 0.8
  // instead of 0.5, and position 1 still 0.4.
  const float c = std::cos(DegreesToRadians(static_cast<float>(std::abs(15 * position - 105))));
  return c + 0.4f * (1 - c * c);
}

float VictoryScreen_Base::PawRotation(int position) {
  // Leans the paws to opposite sides of position 7, by less than their angle on the circle:
  // position 5 gives 30 - 10 = 20 degrees, position 9 gives -20.
  const float x = static_cast<float>(105 - 15 * position);
  return x + (-20) * std::sin(DegreesToRadians(x));
}

std::vector<ArcPaw> VictoryScreen_Base::ArcPaws(int completedLevel, int lastLevel) {
  std::vector<ArcPaw> paws;
  // The completed level sits at the middle position, with its neighbours on both sides. With 13
  // paws, for example, the centre is 7, and completing level 3 gives levels 1 to 9 at positions 5
  // to 13; the positions before the first level stay empty.
  const int centre = (PAWS_COUNT + 1) / 2;
  for (int level = std::max(1, completedLevel - (centre - 1)); level <= completedLevel + (PAWS_COUNT - centre);
       ++level) {
    // No paws are made beyond the last configured level, so near the end of the game the right
    // side of the arc stays short.
    if (lastLevel > 0 && level > lastLevel) break;
    paws.push_back({level, centre + level - completedLevel});
  }
  return paws;
}

// Returns null when the scene lacks the arc or the paw template; both callers test for it.
engine::GameObject* VictoryScreen_Base::MakePaw() {
  if (!pawsProgress || !progressPawTemplate) return nullptr;
  return &gameObject().scene().Instantiate(*progressPawTemplate, pawsProgress.get());
}

void VictoryScreen_Base::CreatePawsProgress() {
  if (finalStateShown) return;
  // Comes before the test for the arc, so the cat appears on a screen that has none.
  CatAnim();
  if (!pawsProgress) return;
  // Removes the paws of an earlier showing, including the one SetActivePaw added; otherwise they
  // would pile up.
  engine::Helper::Objects::Clear(*pawsProgress);
  const int lastLevel = LastConfiguredLevel(config().levels);
  for (const ArcPaw& p : ArcPaws(levelCompleted, lastLevel)) {
    engine::GameObject* paw = MakePaw();
    if (!paw) break;
    SetPawSprite(*paw, p.level);
    // Position before scale: SetPawPosition multiplies by the paw's current localScale, which here
    // is still the template's. After SetPawScale the outer paws would be pulled towards the arc's
    // origin, at position 1 to 0.3 of their distance.
    SetPawPosition(*paw, p.position);
    SetPawScale(*paw, p.position);
    SetPawAlpha(*paw, p.position);
    SetPawRotation(*paw, p.position);
  }
  // The screen's own animation brings the arc into view (victory_screen, state "Idle").
  pawsProgress->SetActive(false);
  Invoke([this] { MoveProgress(); }, 0.25f, "MoveProgress");
}

void VictoryScreen_Base::SetPawSprite(engine::GameObject& paw, int level) const {
  const bool gift = config().levels.GetBoostersOnLevel(level).has_value();
  // The level just completed counts as passed, so its paw is already a lit one.
  const bool passed = level <= levelCompleted;
  SetSprite(&paw, passed ? (gift ? pawOnCatSprite : pawOnSprite) : (gift ? pawOffCatSprite : pawOffSprite));
}

void VictoryScreen_Base::SetPawPosition(engine::GameObject& paw, int position) const {
  engine::RectTransform& t = paw.transform();
  const engine::Vec2 p = CirclePosition(kArcCenter, kArcRadius, position);
  t.anchoredPosition = {p.x * t.localScale.x, p.y * t.localScale.y};
}

void VictoryScreen_Base::SetPawScale(engine::GameObject& paw, int position) const {
  const float s = PawScale(position);
  paw.transform().localScale = {s, s};
}

void VictoryScreen_Base::SetPawAlpha(engine::GameObject& paw, int position) {
  // The paw at activeIndex keeps the opacity it was made with; SetActivePaw later lays another paw
  // on the same spot at full opacity.
  if (position == activeIndex) return;
  auto* group = paw.GetComponent<engine::CanvasGroup>();
  if (!group) return;
  StartCoroutine(UIFader::FadeCanvasGroup(group, group->alpha, PawTargetAlpha(position), kPawFadeIn));
}

void VictoryScreen_Base::SetPawRotation(engine::GameObject& paw, int position) const {
  paw.transform().localRotation = PawRotation(position);
}

void VictoryScreen_Base::MoveProgress() {
  if (finalStateShown) return;
  // Update does the moving from the next time it runs; the highlighted paw follows after the
  // controller's delay, on its own timer and not on the arc's arrival.
  canMoveProgress = true;
  Invoke([this] { SetActivePaw(); }, VictoryScreen_SceneController::ACTIVE_PAW_DELAY, "SetActivePaw");
}

// Adds one more paw at activeIndex with the drop animation. Position is again set before scale,
// for the same reason as in CreatePawsProgress.
void VictoryScreen_Base::SetActivePaw() {
  if (finalStateShown) return;
  if (engine::GameObject* paw = MakePaw()) {
    // CheckBoosters read the same level's gift.
    const bool gift = boosters.has_value();
    if (gift)
      StatisticIncrement::Instance().Increment(Events::GROUP_VICTORY_SCREEN, Events::RESULT_SCENE_PAW_GIFT_DROPPED);
    SetSprite(paw, gift ? pawOnCatSprite : pawOnSprite);
    SetPawPosition(*paw, activeIndex);
    SetPawScale(*paw, activeIndex);
    SetPawRotation(*paw, activeIndex);
    if (auto* animator = AnimatorOn(paw)) {
      // The drop controller is put in before the animator is enabled, so that the animator starts
      // on the drop and not on whatever the template carries.
      animator->SetController(pawDropAC);
      animator->SetEnabled(true);
    }
    if (auto* group = paw->GetComponent<engine::CanvasGroup>()) group->alpha = 1;
  }
  // The gift's animation is for first wins only, although CheckBoosters has credited the boosters
  // on a replay too.
  if (boosters && !Outcome().replay) Invoke([this] { DropBooster(); }, 0.5f, "DropBooster");
  if (sequence.rewardsAfterArc) Invoke([this] { RewardsAnim(); }, 0.5f, "RewardsAnim");
}

void VictoryScreen_Base::DropBooster() {
  // Only the first booster of the list is pictured, while the whole list was credited in
  // CheckBoosters; leaving here for any reason costs the player nothing.
  if (finalStateShown || !boosters || boosters->empty() || !boosters->front()) return;
  auto sprite = engine::Resources::Load<engine::Sprite>("Sprites/Boosters/booster-id-" +
                                                        std::to_string(boosters->front()->entity_id));
  if (!dropBooster || !sprite) return;
  dropBooster->sprite = sprite;
  dropBooster->gameObject().SetActive(true);
  PlayScreenState("BoosterFadeIn");
  Sfx(Sound::GIFT_BOOSTER);
}

// --- rewards ------------------------------------------------------------------------

void VictoryScreen_Base::RewardsAnim() {
  // finalStateShown is not tested, unlike in the earlier steps: SkipAnimations sets it just before
  // calling this, and such a test would keep the rewards window shut after every skip.
  if (clearing || rewardsTaken) return;
  finalStateShown = true;
  // Nothing to take (a level without prizes, or a screen without the window):
  // the next button, as a skip would show, so the screen never waits for drops
  // that cannot come.
  if (rewards.empty() || !rewardsWrapper) {
    ShowNextButton();
    return;
  }
  if (rewardTemplate && rewardsContainer) {
    // Emptied first, so a second call in the same showing does not double the entries.
    engine::Helper::Objects::Clear(*rewardsContainer);
    for (const auto& [key, reward] : rewards) {
      engine::GameObject& entry = gameObject().scene().Instantiate(*rewardTemplate, rewardsContainer.get());
      SetSprite(entry.Find("Icon"), RewardSprite(reward->entity_id));
      SetText(&entry, "Count", std::to_string(reward->count));
    }
  }
  Show(rewardsWrapper);
  BindOnly(ButtonOn(rewardsWrapper->Find("TakeButton")), this, &VictoryScreen_Base::TakeRewards);
}

void VictoryScreen_Base::TakeRewards() {
  // One take per screen: the prizes are credited once.
  if (rewardsTaken || clearing) return;
  rewardsTaken = true;
  StatisticIncrement::Instance().Increment(Events::GROUP_VICTORY_SCREEN, Events::RESULT_SCENE_TAKE_BUTTON_CLICKED);
  Trigger(rewardsWrapper, "HideRewards");
  // Nothing is credited yet: the panel first comes up with the old counts, and DropRewards then
  // adds the prizes.
  Invoke([this] { ResourcesPanelAnim(); }, 0.25f, "ResourcesPanelAnim");
}

void VictoryScreen_Base::ResourcesPanelAnim() {
  if (resourcesPanel) {
    Show(resourcesPanel);
    // The counts before this screen's prizes; each entry comes alive when its drop arrives.
    for (const auto& [id, name] : CatsConfig::Resources::map) {
      WritePanelCount(player().resources, resourcesPanel.get(), id);
      if (auto* animator = AnimatorOn(PanelEntry(resourcesPanel.get(), id))) animator->SetEnabled(false);
    }
  }
  // Has to follow the loop above. DropRewards credits at once, so counts written after it would
  // include the prizes before their drops land.
  DropRewards();
}

void VictoryScreen_Base::DropRewards() {
  if (!rewardsWrapper || !resourceDropTemplate) return;
  engine::GameObject* wrapper = resourceDropWrapper ? resourceDropWrapper.get() : &gameObject();
  const float spacing = resourceDropTemplate->transform().size().x * 1.3f;
  // Centres the row on the wrapper: a drop 100 wide gives a spacing of 130, so three drops stand
  // at -130, 0 and 130 and two at -65 and 65. This relies on RewardsAnim offering the take button
  // only when there are rewards, as size() - 1 would wrap round for an empty list.
  const float first = -spacing * static_cast<float>(rewards.size() - 1) / 2;
  int i = 0;
  for (const auto& [key, reward] : rewards) {
    engine::GameObject& drop = gameObject().scene().Instantiate(*resourceDropTemplate, wrapper);
    drop.transform().anchoredPosition = {first + spacing * static_cast<float>(i++), 0};
    SetSprite(&drop, RewardSprite(reward->entity_id));
    SetText(&drop, "Count", "+" + std::to_string(reward->count));
    if (auto* carrier = drop.GetComponent<VictoryScreen_ResourcesDrop>()) {
      carrier->SetReward(reward);
      // Null when the panel has no entry for this resource; OnDropAppearsAnimEnd then counts the
      // drop as arrived without a flight.
      carrier->flightTarget = PanelEntry(resourcesPanel.get(), reward->entity_id);
      // The relays reach the result screen in force, as the animation events do.
      carrier->onAppeared = [](VictoryScreen_ResourcesDrop& d, const PrizeModel& r) {
        if (VictoryScreen_Base* screen = Instance.get()) screen->OnDropAppearsAnimEnd(d, r);
      };
      carrier->onArrived = [](const PrizeModel& r) {
        if (VictoryScreen_Base* screen = Instance.get()) screen->OnDropFlightAnimEnd(r);
      };
    }
    // Level prizes are resources whatever their entity_type says.
    player().resources.IncreaseResourceById(reward->entity_id, reward->count);
  }
  // Set once the loop has credited the prizes; TryShelterShortcut will not leave the screen before
  // that.
  if (Controller* layer = Controller::Of(gameObject())) layer->rewardsGiven = true;
}

void VictoryScreen_Base::OnDropAppearsAnimEnd(VictoryScreen_ResourcesDrop& drop, const PrizeModel& reward) {
  const std::string name = ResourceName(reward.entity_id);
  auto* animator = AnimatorOn(&drop.gameObject());
  // A resource this build cannot show in the panel has nowhere to fly: it
  // counts as arrived, so the screen still moves on.
  if (name.empty() || !animator || !drop.flightTarget) {
    OnDropFlightAnimEnd(reward);
    return;
  }
  // The flight is chosen by an animator parameter named after the resource, so a new resource
  // needs a matching "RunFlyTo" parameter in the drop's animator.
  animator->SetInteger("RunFlyTo" + name, 1);
}

void VictoryScreen_Base::OnDropFlightAnimEnd(const PrizeModel& reward) {
  if (engine::GameObject* entry = PanelEntry(resourcesPanel.get(), reward.entity_id)) {
    Sfx(Sound::RESOURCE_GOT);
    if (auto* animator = AnimatorOn(entry)) animator->SetEnabled(true);
  }
  ++dropsReady;
  // Each arrival counts, with or without a panel entry, and the one that makes the count equal to
  // rewards.size() moves the screen on. With three rewards the third arrival queues
  // SetRewardCount, so a drop that never reported would hold the screen here.
  if (dropsReady == static_cast<int>(rewards.size())) Invoke([this] { SetRewardCount(); }, 0.1f, "SetRewardCount");
}

// The new totals are written together after the last arrival, not drop by drop, and stay readable
// for a second before the screen clears.
void VictoryScreen_Base::SetRewardCount() {
  for (const auto& [key, reward] : rewards)
    WritePanelCount(player().resources, resourcesPanel.get(), reward->entity_id);
  Invoke([this] { RemoveUIElements(); }, 1.0f, "RemoveUIElements");
}

// --- the final state and the way on ------------------------------------------------------

void VictoryScreen_Base::SkipAnimations() {
  if (finalStateShown) return;
  // Set before anything else, so that steps still waiting for their time find the final state and
  // do nothing.
  finalStateShown = true;
  StopAllCoroutines();
  for (const auto& star : stars) Show(star);
  // Jumps straight to the total, whichever of the single-point steps were still to come.
  score = player().progress.GetStarsCount();
  ShowScore();
  CatAnim();
  if (rewards.empty() || scoreDelta < 2)
    ShowNextButton();
  else
    RewardsAnim();
}

void VictoryScreen_Base::TryShelterShortcut() {
  // The first cat, just won on level 4: anywhere leads to the shelter.
  if (leaving || !catPutInHaven || !RewardsGiven() || player().progress.GetMaxLevel() != kMaxLevelAfterFirstCat) return;
  // Shares the flag with Leave, so a button hit by the same tap cannot start a second way out.
  leaving = true;
  Sfx(Sound::PAPER_BUTTON);
  Controller::ScreenManagerToCatShelter(session());
}

void VictoryScreen_Base::ShowNextButton() {
  // Once clearing has begun, a late call must not bring the next button back.
  if (clearing) return;
  finalStateShown = true;
  Show(nextButton);
  BindOnly(ButtonOn(nextButton.get()), this, &VictoryScreen_Base::ClearScreen);
  Show(boosterOverlay, false);
  Show(boosterTimeBg, false);
  Show(boosterFlyingIcon, false);
}

// Only the next button's tap comes through here; after the rewards, SetRewardCount queues
// RemoveUIElements directly. The flag also keeps RewardsAnim from opening its window over a screen
// that is being cleared.
void VictoryScreen_Base::ClearScreen() {
  if (clearing) return;
  clearing = true;
  RemoveUIElements();
}

void VictoryScreen_Base::HidePanelTitleArcAndStars() {
  if (resourcesPanel) {
    std::vector<engine::Ref<engine::GameObject>> panel{resourcesPanel};
    for (std::size_t i = 0; i < resourcesPanel->childCount(); ++i) panel.emplace_back(resourcesPanel->GetChild(i));
    for (const auto& o : panel) {
      // ResourcesPanelAnim switched the entries' animators off, and only entries that received a
      // drop were switched on again. The rest must be enabled here or "Hide" would not play on
      // them.
      if (auto* animator = AnimatorOn(o.get())) animator->SetEnabled(true);
      Trigger(o, "Hide");
    }
  }
  Trigger(title, "Hide");
  if (pawsProgress) {
    for (std::size_t i = 0; i < pawsProgress->childCount(); ++i)
      if (auto* group = pawsProgress->GetChild(i)->GetComponent<engine::CanvasGroup>())
        StartCoroutine(UIFader::FadeCanvasGroup(group, group->alpha, 0, kPawFadeOut));
    if (auto* animator = AnimatorOn(pawsProgress.get())) {
      // The paws fade one by one through their canvas groups, while the arc as a whole is animated
      // by this controller, which is put in before the animator is enabled.
      animator->SetController(pawProgressAC);
      animator->SetEnabled(true);
    }
  }
  Trigger(wreathLeft, "HideLeft");
  Trigger(wreathRight, "HideRight");
  for (const auto& star : stars) Trigger(star, "Hide");
}

void VictoryScreen_Base::ClearResultCard() {
  StatisticIncrement::Instance().Increment(Events::GROUP_BETWEEN_LEVELS, Events::BETWEEN_LEVELS_SCREEN_OPENED);
  // Only where a next button stood in for the rewards window (a level without prizes).
  Trigger(nextButton, "FadeOut");
  Trigger(nextButtonText, "FadeOut");
  HidePanelTitleArcAndStars();
}

// Goes straight to the highest reached level, without PlayNext's check for a closed next city, and
// counts both the opening of the between-levels screen and the play click.
void VictoryScreen_Base::StartNextLevel() {
  StatisticIncrement::Instance().Increment(Events::GROUP_BETWEEN_LEVELS, Events::BETWEEN_LEVELS_SCREEN_OPENED);
  ScreenManagerToCoreGame(player(), player().progress.GetMaxLevel());
}

void VictoryScreen_Base::RemoveUIElements() {
  ClearResultCard();
  Show(cat, false);
  Show(catCloud, false);
  Show(catShield, false);
  // The hiding animations get a quarter of a second before the closing controls appear; the cat,
  // its cloud and its shield vanish at once.
  Invoke([this] { ShowFinishControls(); }, 0.25f, "ShowFinishControls");
}

void VictoryScreen_Base::ShowFinishControls() {
  // The capacity sign is hidden while the shelter button comes in, and ShowCapacity returns it
  // 0.15 s after the other controls.
  Show(shelterCapacityBg, false);
  if (shelter) {
    // Shown before it is triggered, because Trigger ignores an object that is not active.
    Show(shelter);
    Trigger(shelter, "NoSpaceFinalAnim");
  }
  Show(reloadButton);
  Show(playButton);
  Show(mapButton);
  ShowShelterCountAndFinalStars();
  Show(rays, false);
  Show(shine, false);
  Invoke([this] { ShowCapacity(); }, 0.15f, "ShowCapacity");
}

void VictoryScreen_Base::ShowShelterCountAndFinalStars() {
  if (engine::Text* capacity = ShelterCapacityText()) capacity->text = CapacityText(player().cats.GetCatsCount());
  Show(shelterTitle);
  if (starsFinal) {
    Show(starsFinal);
    PlayScreenState("VictoryScreen_StarsFinalAnim");
  }
}

void VictoryScreen_Base::ShowCapacity() { Show(shelterCapacityBg); }

void VictoryScreen_Base::MoveButtonsApart() {
  Trigger(reloadButton, "MoveLeft");
  Trigger(shelter, "MoveRight");
  Show(playButton);
}

void VictoryScreen_Base::OnReloadButtonShowAnimEnd() {
  Trigger(reloadButton, "MoveLeft");
  Show(playButton);
}

// Walks from shelter to ShelterCapacityBg to ShelterCapacity and gives null if any of them is
// missing.
engine::Text* VictoryScreen_Base::ShelterCapacityText() const {
  engine::GameObject* bg = shelter ? shelter->Find("ShelterCapacityBg") : nullptr;
  engine::GameObject* text = bg ? bg->Find("ShelterCapacity") : nullptr;
  return text ? text->GetComponent<engine::Text>() : nullptr;
}

// Cats held over slots at the shelter's current level: 5 cats and 8 slots read "5/8".
std::string VictoryScreen_Base::CapacityText(int cats) const {
  return std::to_string(cats) + "/" + std::to_string(SlotsCount(session()));
}

void VictoryScreen_Base::ShowCatShelter() {
  if (cat) {
    Show(cat);
    Trigger(cat, "ShowBig");
  }
  if (!shelter) return;
  Show(shelter);
  engine::Text* capacity = ShelterCapacityText();
  if (!capacity) return;
  // In a full shelter the sign reads slots over slots and nothing climbs. catPutInHaven stays
  // false, so the tap-anywhere way to the shelter stays closed.
  if (havenIsFull) {
    capacity->text = CapacityText(SlotsCount(session()));
    AudioManager::Instance().StopSFX();
    return;
  }
  capacityText = capacity;
  // The new cat is taken as already counted in the store, so the sign starts one lower and
  // IncreaseCapacity catches up: with 4 cats and 8 slots it reads "3/8", then "4/8" after 0.75 s.
  capacity->text = CapacityText(player().cats.GetCatsCount() - 1);
  Invoke([this] { IncreaseCapacity(); }, 0.75f, "IncreaseCapacity");
}

void VictoryScreen_Base::IncreaseCapacity() {
  if (capacityText) capacityText->text = CapacityText(player().cats.GetCatsCount());
  AudioManager::Instance().StopSFX();
  // One of the conditions of TryShelterShortcut: a tap counts only after the sign has shown the
  // cat moving in.
  catPutInHaven = true;
}

void VictoryScreen_Base::ScreenManagerToCoreGame(PlayerStores& player, int activeLevel) {
  StatisticIncrement::Instance().Increment(Events::GROUP_BETWEEN_LEVELS, Events::BETWEEN_LEVELS_PLAY_NEXT_CLICKED);
  // Set first: the screen manager resolves the round layer by the active level.
  player.progress.SetNewActiveLevel(activeLevel);
  SwitchLayers(Layer::Victory, 0, Layer::CoreGame, 0, false);
}

// --- helpers ------------------------------------------------------------------------------

void VictoryScreen_Base::Show(const engine::Ref<engine::GameObject>& target, bool visible) {
  if (target) target->SetActive(visible);
}

void VictoryScreen_Base::Trigger(const engine::Ref<engine::GameObject>& target, const char* trigger) {
  // Inactive objects are passed over, so callers have to show an object before triggering it, and
  // hiding a part that never appeared does nothing.
  if (!target || !target->activeInHierarchy()) return;
  if (auto* animator = AnimatorOn(target.get())) animator->SetTrigger(trigger);
}

std::function<void()> VictoryScreen_Base::Leave(std::function<void()> action) {
  // The callback holds a Ref and looks the screen up at the tap, so a tap that outlives the screen
  // does nothing. The flag is set before the action runs, which shuts out a second exit started
  // from within it.
  engine::Ref<VictoryScreen_Base> self(this);
  return [self, action = std::move(action)] {
    VictoryScreen_Base* screen = self.get();
    if (!screen || screen->leaving) return;
    screen->leaving = true;
    action();
  };
}

// Plays on the animator of the screen's own object; a screen without one skips the state.
void VictoryScreen_Base::PlayScreenState(const char* state) {
  if (auto* animator = GetComponent<engine::Animator>()) animator->Play(state);
}
