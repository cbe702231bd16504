/*
 * Fills the lobby from the player's session each time it is enabled, then reacts to two inputs:
 * the shelter button, which requests a layer switch, and the pager, whose page changes play the
 * swipe sound. The city list is built in a fixed order: old cards out, new cards in, content moved
 * to the active city, and only then the pager set up on the result.
 */
#include "game/app/LobbyController.h"

#include <algorithm>
#include <string>

#include "engine/object/scene.h"
#include "game/app/ScreenManager.h"
#include "game/audio/AudioManager.h"
#include "game/common/ButtonBinding.h"
#include "game/common/Events.h"
#include "game/common/ScreenSwitch.h"
#include "game/common/StatisticIncrement.h"
#include "game/data/CatsConfig.h"
#include "game/data/ConfigCitiesContainer.h"
#include "game/data/UserCatsContainer.h"
#include "game/data/UserCoreProgressContainer.h"
#include "game/i18n/TextKeys.h"
#include "game/map/CityCardController.h"
#include "game/map/PageSwiper.h"

// ScreenManager stops the music whenever a layer change is requested, so each showing has to start
// the theme again.
void LobbyController::OnEnable() {
  StatisticIncrement::Instance().Increment(Events::GROUP_LOBBY, Events::LOBBY_OPENED, 1);
  AudioManager::Instance().PlayMusic(CatsConfig::Sound::LOBBY_THEME);
  InitializeStarsHandler();
  InitializeShelterHandler();
  InitializeCitiesHandler();
}

void LobbyController::InitializeStarsHandler() { SetNumberText(starsCounter.get(), player().progress.GetStarsCount()); }

void LobbyController::InitializeShelterHandler() {
  BindOnly(shelterButton.get(), this, &LobbyController::ScreenManagerToShelter);
  if (maxCatCounter) maxCatCounter->text = std::to_string(UserCatsContainer::SlotsCount());
  if (curCatCounter) curCatCounter->text = std::to_string(player().cats.GetCatsCount());
}

void LobbyController::CleanCityList(engine::GameObject& content) { engine::Helper::Objects::Clear(content); }

void LobbyController::InitializeCitiesHandler() {
  engine::GameObject* content = citiesScrollContentArea.get();
  if (!content) return;
  // a.
  CleanCityList(*content);
  engine::Scene& scene = gameObject().scene();
  // b.
  if (cityCardTemplate)
    for (const auto& city : config().cities.GetCitiesModelsList()) {
      if (!city) continue;
      engine::GameObject& card = scene.Instantiate(*cityCardTemplate, content);
      if (auto* controller = card.GetComponent<CityCardController>()) {
        // ScreenManager hands the session to a layer just before showing it, too early for cards
        // created here, so each card gets it by hand before it is initialized.
        controller->HandSession(sessionHandle());
        controller->SetCityId(city->id).InitializeCard();
      }
    }
  // c.
  if (comingSoonCardTemplate) scene.Instantiate(*comingSoonCardTemplate, content);
  // d.
  const int activeCity = player().progress.GetActiveCityId();
  const float w = cityCardTemplate ? cityCardTemplate->transform().rect().width : 0;
  // City ids count from 1 and are taken as places in the list. With a card 690 wide, city 3 puts
  // the content at -(690 + 30) * 2 = -1440, and city 1 at 0.
  content->transform().anchoredPosition = {-(w + CARDS_GAP) * static_cast<float>(activeCity - 1), 0};
  // The pager rests where the list now stands, on the active city's page.
  if (auto* pager = content->GetComponent<PageSwiper>()) {
    pager->Reinitialize();
    // The inner max keeps the upper bound at 1 or more, as clamp needs, even with no pages. With 4
    // pages, active city 6 rests on page 4.
    pager->currentPage = std::clamp(activeCity, 1, std::max(pager->totalPages, 1));
    engine::Ref<LobbyController> self(this);
    // The pager's content outlasts a showing, so without this each return to the lobby would add
    // another swipe sound.
    pager->onPageChanged.RemoveAllListeners();
    pager->onPageChanged.AddListener([self](int dir) {
      if (LobbyController* l = self.get()) l->OnCityScrollChanged({static_cast<float>(dir), 0});
    });
  }
}

void LobbyController::ScreenManagerToShelter() {
  AudioManager::Instance().PlaySFX(CatsConfig::Sound::PAPER_BUTTON);
  StatisticIncrement::Instance().Increment(Events::GROUP_LOBBY, Events::LOBBY_HAVEN_CLICKED, 1);
  SwitchLayersUnderSplash(Layer::Lobby, Layer::Shelter);
}

void LobbyController::OnCityScrollChanged(engine::Vec2) {
  AudioManager::Instance().PlaySFX(CatsConfig::Sound::CITY_SWIPE);
}

void LobbyController::ShowDebugScreen() {
  if (debugScreen) debugScreen->SetActive(true);
}
