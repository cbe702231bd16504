/*
 * Draws the shelter's slots from the player's cat store each time the list is enabled, and turns a
 * tap into a request for the cat page. Drawing first clears the old slots and the saved cats, then
 * numbers the waiting cats, then fills the remaining places with placeholders. A tap puts its cat
 * into the session before raising the request, and the static stateLocked lets one slot tap
 * through per showing. The ways out hide the shelter's states and then switch layers. The tutorial
 * variant draws no slots and opens the first waiting cat directly.
 */
#include "game/shelter/Shelter_CatListScreen.h"

#include <string>

#include "engine/anim/animator.h"
#include "engine/object/scene.h"
#include "engine/ui/image.h"
#include "engine/ui/scroll_rect.h"
#include "game/audio/AudioManager.h"
#include "game/common/Events.h"
#include "game/common/Layers.h"
#include "game/common/StatisticIncrement.h"
#include "game/data/CatsConfig.h"
#include "game/data/ConfigCatsContainer.h"
#include "game/data/ConfigHavensContainer.h"
#include "game/data/UserContainer.h"
#include "game/data/UserCoreProgressContainer.h"
#include "game/data/UserHavenContainer.h"
#include "game/shelter/ShelterEventManager.h"
#include "game/shelter/ShelterState.h"
#include "game/shelter/ShelterUi.h"

namespace {

using States = ShelterScreenState;

void OpenPage(Session& session, const std::shared_ptr<CatModel>& cat) {
  session.shelter.activeCatData = cat;
  ShelterEventManager::OnStateRequested.Raise(States::prepareCat);
}

}  // namespace

void Shelter_CatListScreen::OnEnable() {
  // The first list enabled stays the Instance while it lives; ResetState reaches the list through
  // it.
  if (!Instance) Instance = this;
  Initialization();
}

void Shelter_CatListScreen::Initialization() {
  StatisticIncrement::Instance().Increment(Events::GROUP_HAVEN, Events::HAVEN_SLOTS_SCREEN_OPENED);
  // The flag is static and outlives a showing, so without this reset the tap that ended the last
  // showing would leave the new slots dead.
  stateLocked = false;
  catsData = &player().cats.GetCatsData();
  RenderCatsList();

  // The listeners hold a Ref and test it, so a click after the list is gone does nothing.
  engine::Ref<Shelter_CatListScreen> self(this);
  shelter::Bind(backButton.get(), [self] {
    if (Shelter_CatListScreen* s = self.get()) s->GoBack();
  });
  shelter::Bind(callToActionButton.get(), [self] {
    if (Shelter_CatListScreen* s = self.get()) s->OnCallToAction();
  });
  shelter::Show(backButton.get(), !ShelterState::TutorialWithCat(player()));
}

void Shelter_CatListScreen::RenderCatsList() {
  engine::GameObject* list = catsList.get();
  if (!list) return;
  slotObjects.clear();
  engine::Helper::Objects::Clear(*list);
  // A drawing starts at the top of the list: a position kept from the last
  // visit would clip the first row of a list that changed meanwhile.
  list->transform().anchoredPosition.y = 0;
  // Movement left from an earlier flick would carry the list away from the top again.
  if (auto* scroll = list->GetComponentInParent<engine::ScrollRect>()) scroll->StopMovement();

  auto& store = player().cats;
  // This also drops the placeholders of the previous drawing, which would otherwise pile up in the
  // store with every showing.
  store.RemoveSavedCats();
  int n = 0;
  // Drawing a slot changes no entry of the map, so walking it is safe.
  for (auto& [id, cat] : store.GetCatsData()) {
    if (!cat || cat->catSaved) continue;
    // Slot ids start at 1 and run on through the placeholders: with 2 waiting cats and 6 places,
    // the cats get 1 and 2 and the empty slots 3 to 6.
    cat->shelterSlotId = ++n;
    CreateCatSlot(cat);
  }
  store.RemoveSavedCats();

  const int places = config().shelter.GetHavenConfigByLevel(player().shelter.GetLevel())->slots_count;
  // Tested before the placeholders raise n, so the button appears only when no cat waits. With
  // more cats than places, every waiting cat keeps its slot and the loop below adds none.
  shelter::Show(callToActionButton.get(), n == 0);
  while (n < places) {
    auto placeholder = store.GetFakeSavedCatData();
    placeholder->shelterSlotId = ++n;
    store.GetCatsData().Set(placeholder->cat_uniq_id, placeholder);
    CreateEmptySlot(placeholder);
  }
}

void Shelter_CatListScreen::CreateCatSlot(const std::shared_ptr<CatModel>& catData) {
  if (!catSlotTemplate) return;
  engine::GameObject& slot = gameObject().scene().Instantiate(*catSlotTemplate, catsList.get());
  // The listener shares ownership of the cat, so the tap still has it if the store drops it after
  // this drawing.
  shelter::Bind(&slot, [catData, session = sessionHandle()] {
    if (stateLocked) return;
    stateLocked = true;
    OpenPage(*session, catData);
  });
  slotObjects.emplace_back(&slot);

  if (auto portrait = CatPortrait(catData->cat_id))
    if (auto* image = shelter::ChildComponent<engine::Image>(&slot, "CatImage")) image->sprite = portrait;
  if (engine::GameObject* label = shelter::Child(&slot, "NewLabel")) shelter::Show(label, catData->isNew);
  // Cleared once drawn, so the label shows in one drawing only.
  catData->isNew = false;

  engine::GameObject* findHome = shelter::Child(&slot, "FindHomeButton");
  // A ready cat gets the button instead of requirement icons; if the slot has no such button, it
  // falls through to the icons.
  if (ShelterState::CheckCatRequirements(config().cats, *catData) && findHome) {
    shelter::Show(findHome);
    shelter::Bind(findHome, [catData, session = sessionHandle()] {
      AudioManager::Instance().PlaySFX(CatsConfig::Sound::STANDARD_BUTTON);
      StatisticIncrement::Instance().Increment(Events::GROUP_HAVEN, Events::HAVEN_SLOTS_SCREEN_FIND_HOME_CLICKED);
      if (session->player.progress.IsNewUser())
        StatisticIncrement::Instance().Increment(Events::GROUP_NEW_USERS,
                                                 Events::NEW_USERS_SLOTS_SCREEN_FIND_HOME_CLICKED);
      OpenPage(*session, catData);
    });
    return;
  }
  shelter::Show(findHome, false);
  CreateRequirements(&slot, *catData);
}

void Shelter_CatListScreen::CreateEmptySlot(const std::shared_ptr<CatModel>& catData) {
  if (!catSlotEmptyTemplate) return;
  engine::GameObject& slot = gameObject().scene().Instantiate(*catSlotEmptyTemplate, catsList.get());
  slotObjects.emplace_back(&slot);
  // An empty slot opens the page too, with the placeholder as its cat, and shares the lock with
  // the cat slots.
  shelter::Bind(&slot, [catData, session = sessionHandle()] {
    if (stateLocked) return;
    stateLocked = true;
    OpenPage(*session, catData);
  });
}

void Shelter_CatListScreen::CreateRequirements(engine::GameObject* cat, const CatModel& catData) {
  engine::GameObject* wrapper = shelter::Child(cat, "RequirementsWrapper");
  if (!wrapper) return;
  shelter::Show(wrapper);
  if (!requirementTemplate || !requirementDoneTemplate) return;
  auto kind = config().cats.GetCatConfigById(catData.cat_id);
  for (const auto& need : kind->cat_requirements_models) {
    if (!need) continue;
    // One icon per need: a kind asking for two resources, one of them met, gets one done icon and
    // one open icon.
    engine::GameObject& icon = gameObject().scene().Instantiate(
        *GetRequirementTemplate(ShelterState::CheckRequirement(*need, catData)), wrapper);
    if (auto* image = shelter::ChildComponent<engine::Image>(&icon, "ResourceIcon"))
      image->sprite = GetResourceSpriteByID(need->resource_id);
  }
}

engine::GameObject* Shelter_CatListScreen::GetRequirementTemplate(bool done) const {
  return done ? requirementDoneTemplate.get() : requirementTemplate.get();
}

// Any id other than pill or hairbrush is drawn as food.
std::shared_ptr<engine::Sprite> Shelter_CatListScreen::GetResourceSpriteByID(int id) const {
  if (id == CatsConfig::Resources::RESOURCE_TYPE_PILL) return resourcePillSprite;
  if (id == CatsConfig::Resources::RESOURCE_TYPE_HAIRBRUSH) return resourceHairbrushSprite;
  return resourceFoodSprite;
}

std::shared_ptr<engine::Sprite> Shelter_CatListScreen::CatPortrait(int catId) {
  // Cat kind 3 loads "Sprites/Shelter/ShelterCatsList_cat-3".
  return engine::Resources::Load<engine::Sprite>(CAT_SPRITE_PATH + std::to_string(catId));
}

void Shelter_CatListScreen::ResetState() {
  if (Shelter_CatListScreen* list = Instance.get()) shelter::Show(list->prepareCatBackground.get(), false);
}

void Shelter_CatListScreen::ScreenManagerToMap(PlayerStores& player) {
  // Placeholders and given-away cats leave the store before the layer is switched.
  player.cats.RemoveSavedCats();
  ShelterEventManager::OnHideStatesRequested.Raise();
  shelter::LeaveShelterFor(Layer::Map, 0, true);
}

void Shelter_CatListScreen::GoBack() {
  if (session().shelter.enteredFrom != Layer::Lobby) return ScreenManagerToMap(player());
  player().cats.RemoveSavedCats();
  ShelterEventManager::OnHideStatesRequested.Raise();
  shelter::LeaveShelterFor(Layer::Lobby, 0, true);
}

void Shelter_CatListScreen::ScreenManagerToCoreGame(PlayerStores& player, int activeLevel) {
  ShelterEventManager::OnHideStatesRequested.Raise();
  // The level is set before the switch, so the game layer is shown with it already chosen.
  player.progress.SetNewActiveLevel(activeLevel);
  shelter::LeaveShelterFor(Layer::CoreGame, 0, false);
}

void Shelter_CatListScreen::OnCallToAction() {
  auto& audio = AudioManager::Instance();
  audio.PlaySFX(CatsConfig::Sound::STANDARD_BUTTON);
  StatisticIncrement::Instance().Increment(Events::GROUP_HAVEN, Events::HAVEN_SLOTS_SCREEN_PLAY);
  audio.PlaySFX(CatsConfig::Sound::PAPER_BUTTON);
  auto& progress = player().progress;
  if (progress.IsNewUser())
    StatisticIncrement::Instance().Increment(Events::GROUP_NEW_USERS, Events::NEW_USERS_SLOTS_SCREEN_PLAY);
  // A highest level of 5 goes to the map whatever the lock test says; a 6 with no lock in the way
  // starts level 6.
  if (progress.GetMaxLevel() == 5 || shelter::HighestLevelBehindLock(progress))
    ScreenManagerToMap(player());
  else
    ScreenManagerToCoreGame(player(), progress.GetMaxLevel());
}

// --- the tutorial list --------------------------------------------------------

void Shelter_CatsListTutorial::Start() {
  if (!catImage || !UIWrapper) return;
  Invoke([this] { RunScenario(); }, 0.25f, "RunScenario");
  StatisticIncrement::Instance().Increment(Events::GROUP_TUTORIALS, Events::TUTORIALS_HAVEN_SLOTS_TUTORIAL_LOADED);
  StatisticIncrement::Instance().Increment(Events::GROUP_NEW_USERS, Events::NEW_USERS_HAVEN_SLOTS_TUTORIAL_LOADED);
}

void Shelter_CatsListTutorial::RunScenario() {
  if (!catImage || !UIWrapper) return;
  engine::Ref<Shelter_CatsListTutorial> self(this);
  shelter::Bind(catImage.get(), [self] {
    if (Shelter_CatsListTutorial* t = self.get()) t->OnCatTapped();
  });
  // The tutorial cat wears the portrait of the cat it opens.
  for (const auto& [id, cat] : player().cats.GetCatsData())
    if (cat && !cat->catSaved) {
      if (auto portrait = Shelter_CatListScreen::CatPortrait(cat->cat_id))
        if (auto* image = catImage->GetComponent<engine::Image>()) image->sprite = portrait;
      break;
    }
  shelter::Show(catImage.get());
  shelter::Show(UIWrapper.get());
  if (auto* animator = gameObject().GetComponent<engine::Animator>()) {
    animator->SetTrigger("ShowCat");
    animator->SetTrigger("ShowUI");
  }
}

void Shelter_CatsListTutorial::OnCatTapped() {
  // The first cat still waiting: a given-away cat kept in the map until the
  // next clean-up would open an empty page with no way back.
  for (const auto& [id, cat] : player().cats.GetCatsData())
    if (cat && !cat->catSaved) {
      // No slots are drawn here, so the cat gets the id RenderCatsList would give the first
      // waiting cat.
      cat->shelterSlotId = 1;
      OpenPage(session(), cat);
      return;
    }
}
