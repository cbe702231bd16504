/*
 * Runs the page on which the player feeds one cat until it is ready for a new home. Start takes
 * the cat from the storage above it, builds the maps of buttons and tooltip entries by resource
 * id, and draws the first state. A press goes through UseResource, which moves a unit from the
 * player to the cat; the resource and satisfaction events redraw counts and checkmarks. Once
 * everything is met, the page asks for its controls through ShelterEventManager. The animation
 * controller falls back to idling after each animation, and the drag handler only moves an icon.
 */
#include "game/shelter/Shelter_CatPage.h"

#include <filesystem>
#include <string>

#include "engine/anim/animator.h"
#include "engine/anim/figure.h"
#include "engine/object/scene.h"
#include "engine/res/assets.h"
#include "engine/services/services.h"
#include "engine/ui/image.h"
#include "game/audio/AudioManager.h"
#include "game/common/Events.h"
#include "game/common/GameEventsManager.h"
#include "game/common/Layers.h"
#include "game/common/StatisticIncrement.h"
#include "game/data/CatsConfig.h"
#include "game/data/ConfigCatsContainer.h"
#include "game/data/UserCatsContainer.h"
#include "game/data/UserContainer.h"
#include "game/data/UserCoreProgressContainer.h"
#include "game/data/UserResourcesContainer.h"
#include "game/shelter/ShelterEventManager.h"
#include "game/shelter/ShelterUi.h"

namespace {

using Res = CatsConfig::Resources;
constexpr const char* kRequirementSprite = "Sprites/Requirements/Atlas_Requirements_id-";

std::shared_ptr<CatConfigModel> KindOf(const ConfigCatsContainer& kinds, const CatModel& cat) {
  return kinds.GetCatConfigById(cat.cat_id);
}

const std::string& ResourceUsedEvent(int id) {
  return id == Res::RESOURCE_TYPE_PILL        ? Events::HAVEN_RESOURCE_3_USED
         : id == Res::RESOURCE_TYPE_HAIRBRUSH ? Events::HAVEN_RESOURCE_2_USED
                                              : Events::HAVEN_RESOURCE_1_USED;
}

}  // namespace

// --- the page -------------------------------------------------------------------

void Shelter_CatPageController::OnEnable() {
  // Both handlers return early without catData, so an event that comes before Start has set it
  // changes nothing.
  GameEventsManager::OnResourceCountChanged.Subscribe(this, &Shelter_CatPageController::SetResourcesCount);
  GameEventsManager::OnCatSatisfactionChanged.Subscribe(this, &Shelter_CatPageController::SetSatisfiedState);
}

void Shelter_CatPageController::OnDisable() {
  // Each subscription of OnEnable is undone here, so a disabled page is not redrawn and enabling
  // it again does not subscribe twice.
  GameEventsManager::OnResourceCountChanged.Unsubscribe(this, &Shelter_CatPageController::SetResourcesCount);
  GameEventsManager::OnCatSatisfactionChanged.Unsubscribe(this, &Shelter_CatPageController::SetSatisfiedState);
}

void Shelter_CatPageController::Start() {
  // The storage must hold its cat before Start runs, as it is read once here; without a cat,
  // presses on the resource buttons spend nothing.
  dataStorage = gameObject().GetComponentInParent<Shelter_CatPageStorage>();
  catData = dataStorage ? dataStorage->GetData() : nullptr;

  engine::Ref<Shelter_CatPageController> self(this);
  auto step = [self](auto action) {
    return [self, action] {
      if (Shelter_CatPageController* page = self.get()) action(*page);
    };
  };
  shelter::Bind(cat.get(), step([](Shelter_CatPageController& p) { p.RunCatFunAnim(); }));
  const std::pair<int, engine::Ref<engine::GameObject>*> buttons[] = {
      {Res::RESOURCE_TYPE_FOOD, &resFoodButton},
      {Res::RESOURCE_TYPE_HAIRBRUSH, &resHairbrushButton},
      {Res::RESOURCE_TYPE_PILL, &resPillButton}};
  resources.clear();
  for (const auto& [id, button] : buttons) {
    if (!*button) continue;
    resources[id] = *button;
    const int resourceId = id;
    shelter::Bind(button->get(), step([resourceId](Shelter_CatPageController& p) {
                    StatisticIncrement::Instance().Increment(Events::GROUP_HAVEN, ResourceUsedEvent(resourceId));
                    p.UseResource(resourceId);
                  }));
  }
  shelter::Bind(findHomeButton.get(), [] {
    shelter::Sound(CatsConfig::Sound::STANDARD_BUTTON);
    StatisticIncrement::Instance().Increment(Events::GROUP_HAVEN, Events::HAVEN_PREPARE_SCREEN_FIND_HOME_CLICKED);
    ShelterEventManager::OnStateRequested.Raise(ShelterScreenState::giveAwayCat);
    shelter::Sound(CatsConfig::Sound::SHELTER_FLASH);
  });
  shelter::Bind(playButton.get(), step([](Shelter_CatPageController& p) {
                  auto& progress = p.player().progress;
                  if (shelter::HighestLevelBehindLock(progress))
                    p.ScreenManagerToMap();
                  else
                    p.ScreenManagerToCoreGame(progress.GetMaxLevel());
                }));

  // Entries are keyed by position: child 0 stands for resource 1, child 1 for resource 2. The
  // tooltip's children must therefore stay in the order of the resource ids.
  tooltipResources.clear();
  if (engine::GameObject* tooltip = resourcesTooltip.get())
    for (std::size_t i = 0; i < tooltip->childCount(); ++i)
      tooltipResources[static_cast<int>(i) + 1] = tooltip->GetChild(i);

  // A resource the cat's kind does not need has neither a button nor an
  // entry: pressing it would spend a unit the cat cannot take.
  if (catData) {
    for (auto& [id, button] : resources) shelter::Show(button.get(), Requires(id));
    for (auto& [id, entry] : tooltipResources) shelter::Show(entry.get(), Requires(id));
  }

  if (catData && cat)
    if (auto* anim = cat->GetComponent<Shelter_CatPageAnimationController>()) anim->ShowKind(catData->cat_id);

  RefreshCounts();
  // A cat that is already ready when the page opens sets readyCounted_ without the statistic, so
  // reopening its page does not count it as ready again. Drawing needs the maps filled above.
  readyCounted_ = DrawSatisfiedState();
  if (readyCounted_) ShelterEventManager::OnPageControlsNeeded.Raise();
}

// A need with a count of 0 is treated as no need, so its button stays hidden and UseResource
// refuses it.
bool Shelter_CatPageController::Requires(int id) const {
  if (!catData) return false;
  const auto kind = KindOf(config().cats, *catData);
  for (const auto& need : kind->cat_requirements_models)
    if (need && need->resource_id == id && need->resource_count > 0) return true;
  return false;
}

void Shelter_CatPageController::UseResource(int id) {
  // A met need is refused too, otherwise further presses would go on spending units the cat no
  // longer needs.
  if (!catData || !Requires(id) || IsRequirementSatisfied(id)) return;
  auto& held = player().resources;
  if (held.GetResourceCountById(id) <= 0) {
    ShelterEventManager::OnResourceMissing.Raise(id);
    return;
  }
  shelter::Sound(CatsConfig::Sound::CAT_TAP);
  shelter::Sound(CatsConfig::Sound::SHELTER_CAT_ACTION);
  RunCatResourceAnim(id);
  held.IncreaseResourceById(id, -1);
  player().cats.UpdateCatRequirements(catData->cat_uniq_id, id, CatsConfig::Haven::RESOURCE_REQUIRED_TO_SATISFY_CAT);
  RefreshCounts();
  auto& user = player().user;
  if (user.IsTutorialActive()) ShelterEventManager::OnTutorialStep.Raise();
  if (!user.GetResourceGiven()) {
    StatisticIncrement::Instance().Increment(Events::GROUP_NEW_USERS, Events::NEW_USERS_RESOURCE_GIVEN);
    user.SetResourceGiven(true);
  }
  // Reads the store again, so it must follow UpdateCatRequirements to see this gift.
  if (IsRequirementSatisfied(id)) HideResourceButton(id);
}

bool Shelter_CatPageController::IsRequirementSatisfied(int id) const {
  if (!catData) return false;
  // The first need with this id decides: a need of 2 is unmet at 1 and met at 2. A resource the
  // kind does not ask for gives false.
  const int have = player().cats.GetCatRequirement(catData->cat_uniq_id, id);
  const auto kind = KindOf(config().cats, *catData);
  for (const auto& need : kind->cat_requirements_models)
    if (need && need->resource_id == id) return have >= need->resource_count;
  return false;
}

// The event's arguments are ignored because the counts are read afresh from the player's stock. A
// stock of 3 shows as "3", an empty one as "+".
void Shelter_CatPageController::SetResourcesCount(int, int) {
  if (!catData) return;
  auto& held = player().resources;
  const auto kind = KindOf(config().cats, *catData);
  for (const auto& need : kind->cat_requirements_models) {
    if (!need) continue;
    auto button = resources.find(need->resource_id);
    if (button == resources.end()) continue;
    const int count = held.GetResourceCountById(need->resource_id);
    shelter::SetText(button->second.get(), "CountText", count > 0 ? std::to_string(count) : "+");
  }
}

void Shelter_CatPageController::SetSatisfiedState() {
  if (!DrawSatisfiedState()) return;
  // The statistic is counted once per page, but the controls are asked for on each change while
  // the cat is ready.
  if (!readyCounted_) StatisticIncrement::Instance().Increment(Events::GROUP_HAVEN, Events::HAVEN_CAT_READY);
  readyCounted_ = true;
  ShelterEventManager::OnPageControlsNeeded.Raise();
}

bool Shelter_CatPageController::DrawSatisfiedState() {
  if (!catData) return false;
  auto entries = player().cats.GetCatRequirements(catData->cat_uniq_id);
  if (!entries || entries->empty()) return false;
  auto kind = KindOf(config().cats, *catData);
  // A true result needs every entry met. Two entries at 2/2 and 0/1 give met = 1 and false; at 2/2
  // and 1/1 met reaches 2 and the result is true. A skipped entry still counts in the size, so it
  // holds the result at false.
  std::size_t met = 0;
  bool allMet = false;
  for (const auto& e : *entries) {
    if (!e) continue;
    auto slot = tooltipResources.find(e->resource_id);
    if (slot == tooltipResources.end()) continue;
    engine::GameObject* entry = slot->second.get();
    // Stays 0 for an entry the kind does not ask for, which then counts as done.
    int required = 0;
    for (const auto& need : kind->cat_requirements_models)
      if (need && need->resource_id == e->resource_id) required = need->resource_count;
    const bool done = e->resource_count >= required;
    shelter::SetText(shelter::Child(entry, "CountBg"), "Count",
                     std::to_string(e->resource_count) + "/" + std::to_string(required));
    shelter::Show(shelter::Child(entry, "Checkmark"), done);
    if (done) {
      HideResourceButton(e->resource_id);
      if (++met >= entries->size()) allMet = true;
    }
    if (auto sprite = engine::Resources::Load<engine::Sprite>(kRequirementSprite + std::to_string(e->resource_id)))
      if (auto* icon = shelter::ChildComponent<engine::Image>(entry, "Icon")) icon->sprite = sprite;
  }
  return allMet;
}

void Shelter_CatPageController::HideResourceButton(int id) {
  // The button is faded to half opacity, not hidden, and stays bound; UseResource turns later
  // presses away. Any id other than pill or hairbrush fades the food button.
  const int key = id == Res::RESOURCE_TYPE_PILL || id == Res::RESOURCE_TYPE_HAIRBRUSH ? id : Res::RESOURCE_TYPE_FOOD;
  auto found = resources.find(key);
  if (found == resources.end() || !found->second) return;
  const engine::Color faded{1, 1, 1, 0.5f};
  if (auto* image = found->second->GetComponent<engine::Image>()) image->color = faded;
  if (auto* icon = shelter::ChildComponent<engine::Image>(found->second.get(), "Icon")) icon->color = faded;
}

void Shelter_CatPageController::RunCatFunAnim() {
  shelter::Sound(CatsConfig::Sound::CAT_TAP);
  if (!cat) return;
  if (auto* anim = cat->GetComponent<Shelter_CatPageAnimationController>()) anim->RunFunAnimation();
  // Show leaves a glow that is already on alone, so quick taps do not restart it.
  shelter::Show(shelter::Child(cat.get(), "CatGlow"));
}

void Shelter_CatPageController::RunCatResourceAnim(int resourceId) {
  if (!cat) return;
  if (auto* anim = cat->GetComponent<Shelter_CatPageAnimationController>()) anim->RunResourceAnimation(resourceId);
  shelter::Show(shelter::Child(cat.get(), "CatGlow"));
}

void Shelter_CatPageController::ScreenManagerToCoreGame(int activeLevel) {
  player().cats.RemoveSavedCats();
  player().progress.SetNewActiveLevel(activeLevel);
  shelter::LeaveShelterFor(Layer::CoreGame, 0, false);
}

void Shelter_CatPageController::ScreenManagerToMap() {
  player().cats.RemoveSavedCats();
  shelter::LeaveShelterFor(Layer::Map, 0, false);
}

// --- the cat's animations ------------------------------------------------------------

void Shelter_CatPageAnimationController::OnEnable() {
  skeleton_ = gameObject().GetComponent<engine::SkeletonAnimation>();
  if (!skeleton_) return;
  Play(firstIdleAnimationName);
  // Animations are played without looping: each end calls RunAnimationFlow, which starts the next
  // idle, so the cat keeps moving.
  skeleton_->onComplete.Subscribe(this, &Shelter_CatPageAnimationController::RunAnimationFlow);
}

void Shelter_CatPageAnimationController::OnDisable() {
  if (skeleton_) skeleton_->onComplete.Unsubscribe(this, &Shelter_CatPageAnimationController::RunAnimationFlow);
}

void Shelter_CatPageAnimationController::Play(const std::string& name) {
  if (skeleton_ && !name.empty()) skeleton_->SetAnimation(0, name, false);
}

void Shelter_CatPageAnimationController::RunAnimationFlow(engine::TrackEntry&) {
  // A draw of 1 picks the first idle, any other the second. This also brings the cat back to
  // idling after a fun or feeding animation.
  Play(engine::Services::Current().random->Range(0, 2) == 1 ? firstIdleAnimationName : secondIdleAnimationName);
}

void Shelter_CatPageAnimationController::ShowKind(int catId) {
  if (!skeleton_ || kindFigurePrefix.empty()) return;
  const std::string path = kindFigurePrefix + std::to_string(catId);
  // A kind without its own figure file keeps the current figure: for kind 4, the prefix plus
  // "4.json" must exist under the assets root.
  if (!std::filesystem::exists(std::filesystem::path(engine::AssetsRoot()) / (path + ".json"))) return;
  skeleton_->SetFigure(engine::FigureData::Load(path));
  Play(firstIdleAnimationName);
}

void Shelter_CatPageAnimationController::RunFunAnimation() { Play(funAnimationName); }

void Shelter_CatPageAnimationController::RunResourceAnimation(int resourceId) {
  Play(resourceId == Res::RESOURCE_TYPE_PILL        ? tabsAnimationName
       : resourceId == Res::RESOURCE_TYPE_HAIRBRUSH ? hairbrushAnimationName
                                                    : eatAnimationName);
}

// --- the glow and the drag icon ------------------------------------------------------

void Shelter_CatGlowSMB::OnStateUpdate(engine::Animator& animator, const engine::AnimatorStateInfo& state, int) {
  // A normalized time of 1 is one full pass. Switching the object off then lets the next Show turn
  // the glow on again.
  if (state.IsTag("GlowAnim") && state.normalizedTime() >= 1) animator.gameObject().SetActive(false);
}

void Shelter_ResourceDragHandler::OnBeginDrag(engine::PointerEventData& e) { OnDrag(e); }

void Shelter_ResourceDragHandler::OnDrag(engine::PointerEventData& e) {
  engine::GameObject* icon = resourceDragIcon.get();
  if (!icon) return;
  shelter::Show(icon);
  const float scale = gameObject().scene().canvasScale();
  // The raise is given in canvas units and scaled to screen ones: at a canvas scale of 2 the icon
  // sits twice ICON_RAISE from the pointer.
  icon->transform().SetPosition(e.position + engine::Vec2{0, ICON_RAISE * scale});
}

void Shelter_ResourceDragHandler::OnEndDrag(engine::PointerEventData&) {
  engine::GameObject* icon = resourceDragIcon.get();
  if (!icon) return;
  // The icon returns to its anchor before it is hidden, so that must be its resting place in the
  // scene.
  icon->transform().anchoredPosition = {0, 0};
  shelter::Show(icon, false);
}
