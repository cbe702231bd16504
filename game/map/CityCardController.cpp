/*
 * Fills a city card from the configuration and the player's progress, and answers its taps.
 * InitializeCard works from cityId, so SetCityId comes before it. ShowStars and the static
 * OpenCityMap are also called by the map screen, so a change to either reaches both screens.
 */
#include "game/map/CityCardController.h"

#include <string>

#include "game/audio/AudioManager.h"
#include "game/common/ButtonBinding.h"
#include "game/common/Events.h"
#include "game/common/Layers.h"
#include "game/common/ScreenSwitch.h"
#include "game/common/StatisticIncrement.h"
#include "game/data/CatsConfig.h"
#include "game/data/ConfigCitiesContainer.h"
#include "game/i18n/TextKeys.h"
#include "game/map/LockedFeedback.h"
#include "game/data/UserCoreProgressContainer.h"
#include "game/stats/StatisticsIncrementsCats.h"

void CityCardController::InitializeCard() {
  // The fallback is written back to the field, because the play button later opens the map by
  // cityId.
  if (cityId <= 0) cityId = 1;
  const auto& cities = config().cities;
  auto city = cities.GetCityConfigById(cityId);
  if (!city) return;
  auto following = cities.GetCityConfigById(cityId + 1);
  auto& progress = player().progress;

  const bool opened = progress.IsCityOpenedById(cityId);
  if (activeCityLayer) activeCityLayer->SetActive(opened);
  if (disableCityLayer) disableCityLayer->SetActive(!opened);

  // Without a following city nullopt is passed, which hides the row.
  ShowStars(progress.GetStarsCount(), following ? std::optional<int>(following->need_stars) : std::nullopt);
  if (engine::Text* t = activeLayerCityName.get()) t->SetRecordText(CityTitleKey(city->id), city->title);
  if (engine::Text* t = disableLayerCityName.get()) t->SetRecordText(CityTitleKey(city->id), city->title);
  SetNumberText(disableLayerNeedStarsCount.get(), city->need_stars);

  BindOnly(playMapButtonWide.get(), this, &CityCardController::ScreenManagerToCurMap);

  // The veil of clouds marks a locked city: an opened one shows its picture clear.
  if (CityPreviewController* preview = cityPreview.get()) {
    // Pictures count from 0 and cities from 1: city 3 shows the picture at index 2.
    preview->SetCityId(cityId - 1).InitializePreview();
    preview->MaskVisible(!opened);
  }

  if (disableCityLayer)
    BindOnly(disableCityLayer->GetComponent<engine::Button>(), this, &CityCardController::OnLockedCardClicked);
}

void CityCardController::ShowStars(int gotStars, std::optional<int> nextCityNeedStars) {
  SetNumberText(activeLayerGotStarsCount.get(), gotStars);
  engine::Text* next = activeLayerNextCityStarsCount.get();
  if (!next) return;
  // The label's parent is toggled, so the whole row goes with it. It is also switched on again
  // here, since an earlier filling may have hidden it.
  if (engine::GameObject* row = next->gameObject().parent()) row->SetActive(nextCityNeedStars.has_value());
  if (nextCityNeedStars) SetNumberText(next, *nextCityNeedStars);
}

void CityCardController::OnLockedCardClicked() {
  StatisticIncrement::Instance().Increment(Events::GROUP_LOBBY, Events::LOBBY_LOCKED_CARD_CLICKED, 1);
  ShakeLocked(disableLayerLock.get());
}

void CityCardController::ScreenManagerToCurMap() { OpenCityMap(player(), cityId, Layer::Lobby); }

void CityCardController::OpenCityMap(PlayerStores& player, int id, Layer fromLayer) {
  AudioManager::Instance().PlaySFX(CatsConfig::Sound::STANDARD_BUTTON);
  StatisticIncrement::Instance().Increment(Events::GROUP_LOBBY, Events::LOBBY_PLAY_CLICKED);
  auto& progress = player.progress;
  // Must come before the layer switch: the map reads the current city id when it is enabled and
  // builds itself from that. Set later, it would show the city chosen before.
  progress.SetCurCityId(id);
  StatisticsIncrementsCats::Instance().IncrementMapOpened();
  StatisticsIncrementsCats::Instance().IncrementMapPlayClicked();
  if (progress.IsNewUser())
    StatisticIncrement::Instance().Increment(Events::GROUP_NEW_USERS, Events::NEW_USERS_MAP_OPENED);
  SwitchLayersUnderSplash(fromLayer, Layer::Map);
}
