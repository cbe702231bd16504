#pragma once
// One city card of the lobby's list. An open city shows its name, the player's
// stars and the stars the following city needs, with a play button that opens
// the map of that city; a locked city shows its name and the stars it needs,
// and a tap on it is counted and shakes its lock. Each card carries the
// city's picture, under a veil while the city is locked.
//
// The map's previous-city card is made from the same template and fills it
// through this controller's fields: it leads back with its back button (and
// a tap anywhere on it) in place of a play button, which would stand right
// above the map's own. The paths below are where the template keeps the
// name, the two buttons and the picture.
#include <optional>

#include "engine/anim/animator.h"
#include "engine/object/component.h"
#include "engine/object/game_object.h"
#include "engine/object/ref.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "game/common/Layers.h"
#include "game/data/Session.h"
#include "game/map/CityPreviewController.h"

class CityCardController : public engine::Behaviour, public SessionUser {
  ENGINE_COMPONENT(CityCardController)
 public:
  static inline const char* const CITY_NAME_PATH = "ActiveCityLayer/CityInfo/CityName";
  static inline const char* const PLAY_BUTTON_PATH = "ActiveCityLayer/PlayButtonWide";
  static inline const char* const BACK_BUTTON_PATH = "ActiveCityLayer/BackButtonWide";
  static inline const char* const PREVIEW_PATH = "CityPreviewImgWrap/CityPreviewImg";

  int cityId = 0;
  engine::Ref<engine::GameObject> activeCityLayer;
  engine::Ref<engine::GameObject> disableCityLayer;  // the locked face, itself a button
  engine::Ref<engine::Text> activeLayerGotStarsCount;
  engine::Ref<engine::Text> activeLayerCityName;
  engine::Ref<engine::Text> activeLayerNextCityStarsCount;
  engine::Ref<engine::Button> playMapButtonWide;
  engine::Ref<engine::Button> backMapButtonWide;  // shown in its place on the map's previous-city card
  engine::Ref<engine::Text> disableLayerCityName;
  engine::Ref<engine::Text> disableLayerNeedStarsCount;
  engine::Ref<engine::Animator> disableLayerLock;  // the locked face's lock, shaken by a tap
  engine::Ref<CityPreviewController> cityPreview;

  CityCardController& SetCityId(int cityIdToSet) {
    cityId = cityIdToSet;
    return *this;
  }
  // Fills the card from the configuration and the player's progress; a city
  // that is not configured leaves the card as the template has it.
  void InitializeCard();
  // The open face's star lines: the player's stars, and the stars the
  // following city needs (the row hidden when there is no city to open next).
  void ShowStars(int gotStars, std::optional<int> nextCityNeedStars);
  // The play button: opens the map of this card's city under the splash.
  void ScreenManagerToCurMap();
  // Opens the map of city `id` under the splash, leaving layer
  // `fromLayer` (the lobby's cards, the map's next-city button), and counts
  // the play click and the opened map.
  static void OpenCityMap(PlayerStores& player, int id, Layer fromLayer);
  // The locked face: counted, and its lock shakes with the "not yet" sound.
  void OnLockedCardClicked();

  template <class Self>
  static void Describe(engine::Fields<Self>& f) {
    f("cityId", &CityCardController::cityId);
    f("activeCityLayer", &CityCardController::activeCityLayer);
    f("disableCityLayer", &CityCardController::disableCityLayer);
    f("activeLayerGotStarsCount", &CityCardController::activeLayerGotStarsCount);
    f("activeLayerCityName", &CityCardController::activeLayerCityName);
    f("activeLayerNextCityStarsCount", &CityCardController::activeLayerNextCityStarsCount);
    f("playMapButtonWide", &CityCardController::playMapButtonWide);
    f("backMapButtonWide", &CityCardController::backMapButtonWide);
    f("disableLayerCityName", &CityCardController::disableLayerCityName);
    f("disableLayerNeedStarsCount", &CityCardController::disableLayerNeedStarsCount);
    f("disableLayerLock", &CityCardController::disableLayerLock);
    f("cityPreview", &CityCardController::cityPreview);
  }
};
