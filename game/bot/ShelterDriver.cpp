// The cat shelter: spends the resources a player holds on the needs of the
// cats, gives ready cats to families, takes the level-up prizes and goes back
// to play. Also says when a player would go to the shelter at all.
#include "engine/object/scene.h"
#include "engine/runtime.h"
#include "game/bot/BotContext.h"
#include "game/bot/BotDriver.h"
#include "game/data/CatsConfig.h"
#include "game/data/ConfigCatsContainer.h"
#include "game/data/UserCatsContainer.h"
#include "game/data/UserHavenContainer.h"
#include "game/data/UserResourcesContainer.h"
#include "game/shelter/ShelterState.h"
#include "game/shelter/ShelterUi.h"
#include "game/shelter/Shelter_CatListScreen.h"
#include "game/shelter/Shelter_CatPage.h"
#include "game/shelter/Shelter_CatScreen.h"
#include "game/shelter/Shelter_Giveaway.h"
#include "game/shelter/Shelter_SceneController.h"

namespace {

using States = Shelter_SceneController::States;

// A need of the cat that a resource the player holds can meet, or 0.
int HelpableNeed(const CatModel& cat) {
  auto& cats = UserCatsContainer::Instance();
  auto& held = UserResourcesContainer::Instance();
  const auto kind = ConfigCatsContainer::Instance().GetCatConfigById(cat.cat_id);
  for (const auto& need : kind->cat_requirements_models)
    if (need && cats.GetCatRequirement(cat.cat_uniq_id, need->resource_id) < need->resource_count &&
        held.GetResourceCountById(need->resource_id) > 0)
      return need->resource_id;
  return 0;
}

bool Ready(const CatModel& cat) { return ShelterState::CheckCatRequirements(ConfigCatsContainer::Instance(), cat); }

class ShelterDriver final : public BotDriver {
 public:
  const char* ScreenName() const override { return "the cat shelter"; }
  bool Recognises(const BotContext& ctx) const override {
    return ctx.FindActive<Shelter_SceneController>() && !ctx.SplashShown();
  }

  engine::Task<void> Act(BotContext& ctx) override {
    switch (Shelter_SceneController::ActiveState()) {
      case States::catsListTutorial:
        if (auto* tutorial = ctx.FindActive<Shelter_CatsListTutorial>()) TapIf(ctx, tutorial->catImage.get());
        break;
      case States::catsList:
        if (engine::GameObject* offView = OnList(ctx)) {
          // A cat to help sits below (or above) the list's view: scroll to it.
          const engine::Vec2 at = BotContext::CentreOf(*offView);
          const float h = engine::Screen::height(), x = engine::Screen::width() * 0.5f;
          const bool below = at.y < h * 0.5f;
          const engine::Vec2 from{x, below ? h * 0.35f : h * 0.65f}, to{x, below ? h * 0.65f : h * 0.35f};
          auto scroll = ctx.Drag(from, to, 0.3f);
          co_await scroll;
        }
        break;
      case States::prepareCat: OnPage(ctx); break;
      case States::giveAwayCat: break;  // the leaves lead on to the family
      case States::family:
        if (auto* family = ctx.FindActive<Shelter_FamilyController>()) TapIf(ctx, family->takePrizesButton.get());
        break;
    }
    co_await engine::WaitSeconds(0.3);
  }

 private:
  static bool TapIf(const BotContext& ctx, engine::GameObject* target) {
    if (!ctx.Tappable(target)) return false;
    ctx.Tap(*target);
    return true;
  }

  // Acts on the slot list; gives back the slot of a cat to help that lies
  // out of the list's view, for the list to be scrolled to it.
  static engine::GameObject* OnList(const BotContext& ctx) {
    auto* list = ctx.FindActive<Shelter_CatListScreen>();
    if (!list) return nullptr;
    // The slots of waiting cats come first, in the store's order.
    std::vector<std::shared_ptr<CatModel>> waiting;
    for (const auto& [id, cat] : UserCatsContainer::Instance().GetCatsData())
      if (cat && !cat->catSaved) waiting.push_back(cat);
    const std::size_t cats = std::min(waiting.size(), list->slotObjects.size());
    engine::GameObject* offView = nullptr;
    for (std::size_t i = 0; i < cats; ++i) {
      engine::GameObject* slot = list->slotObjects[i].get();
      if (TapIf(ctx, shelter::Child(slot, "FindHomeButton"))) return nullptr;
      if (slot && !offView && (Ready(*waiting[i]) || HelpableNeed(*waiting[i])) && !ctx.Tappable(slot)) offView = slot;
    }
    for (std::size_t i = 0; i < cats; ++i)
      if (HelpableNeed(*waiting[i]) && TapIf(ctx, list->slotObjects[i].get())) return nullptr;
    if (offView) return offView;
    // Nothing left to do here: back to play.
    if (TapIf(ctx, list->callToActionButton.get())) return nullptr;
    if (cats < list->slotObjects.size() && TapIf(ctx, list->slotObjects.back().get())) return nullptr;
    TapIf(ctx, list->backButton.get());
    return nullptr;
  }

  static void OnPage(const BotContext& ctx) {
    auto* screen = ctx.FindActive<Shelter_CatScreen>();
    if (!screen) return;
    const LevelUpObjects& levelUp = screen->levelUpObjects;
    if (shelter::Shown(levelUp.popup.get())) {
      // The prizes are taken once the star has shown the new level.
      if (levelUp.levelValue && levelUp.levelValue->gameObject().activeInHierarchy())
        TapIf(ctx, levelUp.takeButton.get());
      return;
    }
    if (UserHavenContainer::Instance().pendingLevelUp > 0) return;  // the level-up is on its way
    if (shelter::Shown(screen->notEnoughResourcePopup.get())) {
      TapIf(ctx, screen->notEnoughCloseButton.get());
      return;
    }
    auto* page = ctx.FindActive<Shelter_CatPageController>();
    const auto& cat = screen->sessionHandle()->shelter.activeCatData;
    if (page && cat && !cat->catSaved) {
      if (Ready(*cat) && TapIf(ctx, page->findHomeButton.get())) return;
      if (const int need = HelpableNeed(*cat)) {
        auto button = page->resources.find(need);
        if (button != page->resources.end() && TapIf(ctx, button->second.get())) return;
      }
    }
    // An empty page leads to play; otherwise back to the list.
    if (page && TapIf(ctx, page->playButton.get())) return;
    TapIf(ctx, screen->backButton.get());
  }
};

}  // namespace

std::unique_ptr<BotDriver> MakeShelterDriver() { return std::make_unique<ShelterDriver>(); }

bool BotWantsShelter() {
  for (const auto& [id, cat] : UserCatsContainer::Instance().GetCatsData())
    if (cat && !cat->catSaved && (Ready(*cat) || HelpableNeed(*cat))) return true;
  return false;
}
