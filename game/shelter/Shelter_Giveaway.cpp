/*
 * Runs the last two screens of handing over a cat, joined by the scene controller's states.
 * Opening the giveaway starts a coroutine that plays the advertisement and then queues the leaves;
 * their completion, the animator or a tap ends in EnterFamily, which lets only the first call
 * through. The switch opens the family screen, and that opening does the accounting: it counts the
 * cat, then credits the stars. Both screens read the active cat from the session, so it must be
 * set beforehand for its own photo and points to be used.
 */
#include "game/shelter/Shelter_Giveaway.h"

#include <string>

#include "engine/input/input.h"
#include "engine/object/scene.h"
#include "engine/runtime.h"
#include "engine/services/services.h"
#include "game/audio/AudioManager.h"
#include "game/common/Events.h"
#include "game/common/Layers.h"
#include "game/common/StatisticIncrement.h"
#include "game/data/CatsConfig.h"
#include "game/data/ConfigCatsContainer.h"
#include "game/data/ConfigHavensContainer.h"
#include "game/data/UserCatsContainer.h"
#include "game/data/UserCoreProgressContainer.h"
#include "game/data/UserHavenContainer.h"
#include "game/results/PrizeManager.h"
#include "game/shelter/ShelterUi.h"
#include "game/shelter/Shelter_CatListScreen.h"
#include "game/shelter/Shelter_CatScreen.h"
#include "game/shelter/Shelter_SceneController.h"

namespace {

using Scene = Shelter_SceneController;

// Does nothing when no shelter controller is in force, so callers need no check of their own.
void SwitchTo(Scene::States state) {
  if (Scene* scene = Scene::Instance.get()) scene->SetSceneState(state);
}

}  // namespace

// --- the giveaway ---------------------------------------------------------------

void Shelter_GiveawayCatController::OnEnable() {
  // The component serves one giveaway after another; left true, the flag would make EnterFamily
  // ignore every call in the next one.
  familyEntered_ = false;
  shelter::Show(advertisement.get());
  animator_ = gameObject().GetComponent<engine::Animator>();

  // The leaves are looked up by name: in the scene, or under the giveaway,
  // whose children are not shown yet while its own opening runs.
  engine::GameObject* leaves = gameObject().scene().FindActive(LEAVES_NAME);
  if (!leaves) leaves = shelter::Child(&gameObject(), LEAVES_NAME);
  leaves_ = leaves ? leaves->GetComponent<engine::SkeletonAnimation>() : nullptr;
  if (leaves_) {
    // A tap can end a giveaway while the leaves still fall, so pose and tracks are reset before
    // PlayAndWait queues the animation again.
    leaves_->SetToSetupPose();
    leaves_->ClearTracks();
  }
  StartCoroutine(PlayAndWait());
  if (leaves_) leaves_->onComplete.Subscribe(this, &Shelter_GiveawayCatController::OnAnimationComplete);
  SetRandomTexts();
}

void Shelter_GiveawayCatController::OnDisable() {
  if (leaves_) leaves_->onComplete.Unsubscribe(this, &Shelter_GiveawayCatController::OnAnimationComplete);
  // Drops an OpenFamilyScene still pending when a tap came first. OnEnable clears familyEntered_,
  // so a late call could otherwise cut the next giveaway short.
  CancelInvoke();
  shelter::Show(advertisement.get(), false);
}

void Shelter_GiveawayCatController::Update() {
  const engine::Input& input = engine::Input::Get();
  if (input.GetMouseButtonDown(0) || input.AnyTouchOnScreen()) EnterFamily(false);
}

engine::Routine Shelter_GiveawayCatController::PlayAndWait() {
  // Without an animator the wait stays 0 and the leaves start at once.
  float wait = 0;
  if (engine::Animator* animator = animator_.get()) {
    animator->Play(AD_STATE);
    wait = animator->GetCurrentAnimatorStateInfo(0).length();
  }
  float counter = 0;
  // Ends on the first frame that reaches the length: for a 1 s state and frames of 0.4 s the
  // counter runs 0.4, 0.8, 1.2, so the leaves start after the third frame.
  while (counter < wait) {
    co_await engine::NextFrame{};
    counter += engine::Time::deltaTime();
  }
  if (leaves_) leaves_->AddAnimation(0, LEAVES_ANIMATION, false, 0);
  shelter::Sound(CatsConfig::Sound::SHELTER_LEAFS);
}

void Shelter_GiveawayCatController::SetRandomTexts() {
  auto& shelterConfig = config().shelter;
  if (catName) catName->SetKey(shelterConfig.GetRandomCatNameKey());
  if (adMessage) adMessage->SetKey(shelterConfig.GetRandomCatMessageKey());
  // The advertisement's photo shows the cat being given away.
  if (const auto& cat = session().shelter.activeCatData)
    if (auto* photo = shelter::ChildComponent<engine::Image>(advertisement.get(), PHOTO_NAME))
      if (auto portrait = Shelter_CatListScreen::CatPortrait(cat->cat_id)) photo->sprite = portrait;
}

void Shelter_GiveawayCatController::OnAnimationComplete(engine::TrackEntry&) {
  if (animator_) animator_->SetTrigger(HIDE_TRIGGER);
  // EnterFamily hides this screen at once, so the delay leaves the hide trigger time to act.
  Invoke([this] { OpenFamilyScene(); }, 0.4f, "OpenFamilyScene");
}

void Shelter_GiveawayCatController::OpenFamilyScene() { EnterFamily(true); }

void Shelter_GiveawayCatController::EnterFamily(bool announce) {
  if (familyEntered_) return;
  // Set before the switch, because a finger held down makes Update call this again.
  familyEntered_ = true;
  if (announce) shelter::Sound(CatsConfig::Sound::SHELTER_BEFORE_FAMILY);
  SwitchTo(Scene::States::family);
}

void Shelter_Giveaway_Transition::OnStateEnter(engine::Animator&, const engine::AnimatorStateInfo&, int) {
  shelter::Sound(CatsConfig::Sound::SHELTER_LEAFS);
}

void Shelter_Giveaway_Transition::OnStateUpdate(engine::Animator& animator, const engine::AnimatorStateInfo& state,
                                                int) {
  // Normalized time counts in lengths of the state: 1 s into a 2 s state is 0.5, and 1 means
  // played through once.
  if (state.normalizedTime() < 1) return;
  if (auto* giveaway = animator.gameObject().GetComponent<Shelter_GiveawayCatController>()) giveaway->EnterFamily(true);
}

// --- the family ---------------------------------------------------------------------

void Shelter_FamilyController::OnEnable() {
  Invoke([this] { PlaySound(); }, 0.5f, "PlaySound");
  // Counting and crediting happen on opening, not in the button's handler, so quitting before the
  // tap loses neither.
  Scene::SetCatSaved(session());
  StatisticIncrement::Instance().Increment(Events::GROUP_HAVEN, Events::HAVEN_REWARDS_SCREEN_OPENED);
  SetUpPhoto();
  // The handler captures the session handle rather than this, so it does not depend on the
  // controller's lifetime.
  shelter::Bind(takePrizesButton.get(), [session = sessionHandle()] {
    shelter::Sound(CatsConfig::Sound::STANDARD_BUTTON);
    StatisticIncrement::Instance().Increment(Events::GROUP_HAVEN, Events::HAVEN_REWARDS_SCREEN_TAKE_BUTTON_CLICKED);
    if (session->player.progress.IsNewUser())
      StatisticIncrement::Instance().Increment(Events::GROUP_NEW_USERS, Events::NEW_USERS_REWARDS_TAKE_BUTTON_CLICKED);
    // Read at the tap: a pending level-up leads to the preparation page, otherwise the player
    // returns to the list.
    SwitchTo(session->player.shelter.pendingLevelUp > 0 ? Scene::States::prepareCat : Scene::States::catsList);
  });
  InitializePrizes();
}

void Shelter_FamilyController::SetUpPhoto() {
  if (photosList.empty() || !photoObject) return;
  // The upper bound has to be exclusive: 3 photos need a pick from 0 to 2. The check above keeps
  // an empty list from being indexed.
  const int pick = engine::Services::Current().random->Range(0, static_cast<int>(photosList.size()));
  photoObject->sprite = photosList[static_cast<std::size_t>(pick)];
}

void Shelter_FamilyController::InitializePrizes() {
  engine::GameObject* wrapper = prizesWrapper.get();
  if (!wrapper) return;
  // The amount is the active cat's add_points, or the fixed reward when no cat is active. With
  // add_points 30 the entry reads "x30" and 30 stars are credited. An active cat's id must have a
  // configuration, as the result is dereferenced unchecked.
  const int n = session().shelter.activeCatData
                    ? config().cats.GetCatConfigById(session().shelter.activeCatData->cat_id)->add_points
                    : CatsConfig::Haven::REWARD_STARS_PER_CAT_SAVED;
  // Removes the entry of an earlier opening, so that one reward is listed.
  engine::Helper::Objects::Clear(*wrapper);
  if (prizeTemplate) {
    engine::GameObject& entry = gameObject().scene().Instantiate(*prizeTemplate, wrapper);
    shelter::Show(&entry);
    shelter::SetText(&entry, "Quantity", "x" + std::to_string(n));
  }
  PrizeManager::HandlePrize(player(), PrizeModel{CatsConfig::PrizeTypes::PRIZE_TYPE_STARS, 1, n});
}

void Shelter_FamilyController::PlaySound() { shelter::Sound(CatsConfig::Sound::SHELTER_FAMILY); }

void Shelter_FamilyController::ScreenManagerToMap() {
  player().cats.RemoveSavedCats();
  if (Scene* scene = Scene::Instance.get()) scene->HideCanvases();
  shelter::LeaveShelterFor(Layer::Map, Layers::SPLASH_SCREEN_DELAY, true);
}
