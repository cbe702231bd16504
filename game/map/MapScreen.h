#pragma once
// The map of one city (layer Layer::Map): a wide, horizontally scrolling
// picture with a path of cat markers, one per level. A marker shows its
// level's state (current, done with a cat, done without one, tutorial,
// closed) and starts its level when tapped; the play button starts the
// highest reached level. At the right end a panel shows the next city: its
// lock with the stars it needs and a hint, the unlock button once both the
// stars and the last level of this city are there, and the travel button once
// it is open. At the left end, when there is a previous city, its card leads
// back there. The star total and the shelter's occupancy are shown, with
// buttons to the shelter and the lobby.
//
// Every showing rebuilds the screen from the stores for the city
// UserCoreProgressContainer::curCityId; nothing is kept between showings.
#include <array>
#include <memory>

#include "engine/core/math.h"
#include "engine/object/component.h"
#include "engine/object/game_object.h"
#include "engine/object/ref.h"
#include "engine/res/resources.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/text.h"
#include "game/data/ConfigModels.h"
#include "game/data/Session.h"
#include "game/map/CityPreviewController.h"

class MapScreen : public engine::Behaviour, public SessionUser {
  ENGINE_COMPONENT(MapScreen)
 public:
  // Reference screen width in UI units; the width of the previous-city panel.
  static constexpr float defaultScreenWidth = 720;
  // Stars that fill a marker's progress bar.
  static constexpr int configCatPointsMax = 3;
  // The marker points on the map picture, UI units from its lower-left corner.
  // A city's first level sits at coords[29] (left), its 30th at coords[0].
  static constexpr std::array<engine::Vec2, 30> coords{
      {{2047, 676}, {2056, 879}, {1907, 967}, {1780, 891},  {1867, 729}, {1925, 539}, {1753, 494}, {1630, 583},
       {1546, 744}, {1433, 879}, {1276, 967}, {1106, 1002}, {958, 990},  {925, 823},  {1061, 729}, {1218, 635},
       {1173, 460}, {994, 442},  {855, 539},  {773, 744},   {670, 891},  {516, 980},  {328, 990},  {139, 927},
       {242, 729},  {413, 706},  {545, 617},  {451, 494},   {301, 442},  {139, 426}}};
  // Where the markers of every city but the first sit relative to the points.
  static constexpr engine::Vec2 otherCityOffset{85, -40};

  static inline const char* const NEED_ALL_LEVELS_TEXT = "map.need_all_levels";  // string table keys
  static inline const char* const NEED_STARS_TEXT = "map.need_stars";
  // The state of "CitySoon"'s animator that calls for attention.
  static inline const char* const CITY_SOON_ATTENTION_STATE = "Attention";

  // --- scene parts --------------------------------------------------------
  engine::Ref<engine::Text> CityTitle;
  engine::Ref<engine::Text> UserPoints;
  engine::Ref<engine::Text> ShelterCats;
  engine::Ref<engine::Text> NextCityPoints;
  engine::Ref<engine::Text> NextCityTitle;
  engine::Ref<engine::Text> NextCityNeedText;
  engine::Ref<engine::Image> MapBg;
  engine::Ref<engine::ScrollRect> ScrollWrapper;
  engine::Ref<engine::GameObject> ScrollObject;  // the scroll content, carrying the MapScroller
  engine::Ref<engine::GameObject> CatWrapper;
  engine::Ref<engine::GameObject> PrevCity;
  engine::Ref<CityPreviewController> NextCityPreview;
  engine::Ref<engine::GameObject> NextCityInfo;
  engine::Ref<engine::GameObject> CitySoon;
  engine::Ref<engine::Button> LevelPlayButton;
  engine::Ref<engine::Button> NextPlayBtn;
  engine::Ref<engine::Button> CityLock;  // carries the lock's animator
  engine::Ref<engine::Button> CityOpen;
  engine::Ref<engine::Button> ShelterBtn;
  engine::Ref<engine::Button> backToLobbyButton;
  engine::Ref<engine::GameObject> markerTemplate;
  engine::Ref<engine::GameObject> cityCardTemplate;
  std::shared_ptr<engine::Sprite> catCurrent;
  std::shared_ptr<engine::Sprite> catLocked;
  std::shared_ptr<engine::Sprite> catDone;
  std::shared_ptr<engine::Sprite> catTutor;
  std::shared_ptr<engine::Sprite> placeClosed;

  // --- state while shown ----------------------------------------------------
  std::shared_ptr<CityModel> cityModel;
  std::shared_ptr<CityModel> nextCityModel;
  std::shared_ptr<CityModel> prevCityModel;
  int currLevelConfigId = 29;

  void OnEnable() override;

  void RenderPrevCity();
  void HidePrevCity();
  void ToggleMapPlace(bool isPrevCity);
  void ClearMap();
  void RenderMap();
  void ToggleNextCityLock(const std::shared_ptr<CityModel>& next);
  void scrollToPlace(float scrollPos);
  void OnScrollChanged(engine::Vec2 value);
  void OnEndMap(bool isEnd);
  // The scroll view reports changes only, taking the opening position as its
  // starting point: the title's rule is applied once where the map opens.
  engine::Routine TitleAtOpening();

  // Marker styles, applied to a marker made from the template.
  void CatCurrentStyle(engine::GameObject& marker);
  void CatTutor(engine::GameObject& marker);
  void CatDone(engine::GameObject& marker);
  void CatNotDone(engine::GameObject& marker);
  void CatClosed(engine::GameObject& marker);

  // Actions.
  void NextCityButtonHandler();
  void PrevCityButtonHandler();
  void ScreenManagerToCoreGame(int activeLevel);
  void ScreenManagerToCatShelter();
  void ScreenManagerToLobby();
  void PlayActiveLevel(int levelId);
  void OnLevelPlayButton();
  // A tap on the next city's closed lock: it shakes, with the "not yet" sound.
  void OnLockTapped();
  void PlayAnimation();

  template <class Self>
  static void Describe(engine::Fields<Self>& f) {
    f("CityTitle", &MapScreen::CityTitle);
    f("UserPoints", &MapScreen::UserPoints);
    f("ShelterCats", &MapScreen::ShelterCats);
    f("NextCityPoints", &MapScreen::NextCityPoints);
    f("NextCityTitle", &MapScreen::NextCityTitle);
    f("NextCityNeedText", &MapScreen::NextCityNeedText);
    f("MapBg", &MapScreen::MapBg);
    f("ScrollWrapper", &MapScreen::ScrollWrapper);
    f("ScrollObject", &MapScreen::ScrollObject);
    f("CatWrapper", &MapScreen::CatWrapper);
    f("PrevCity", &MapScreen::PrevCity);
    f("NextCityPreview", &MapScreen::NextCityPreview);
    f("NextCityInfo", &MapScreen::NextCityInfo);
    f("CitySoon", &MapScreen::CitySoon);
    f("LevelPlayButton", &MapScreen::LevelPlayButton);
    f("NextPlayBtn", &MapScreen::NextPlayBtn);
    f("CityLock", &MapScreen::CityLock);
    f("CityOpen", &MapScreen::CityOpen);
    f("ShelterBtn", &MapScreen::ShelterBtn);
    f("backToLobbyButton", &MapScreen::backToLobbyButton);
    f("markerTemplate", &MapScreen::markerTemplate);
    f("cityCardTemplate", &MapScreen::cityCardTemplate);
    f("catCurrent", &MapScreen::catCurrent);
    f("catLocked", &MapScreen::catLocked);
    f("catDone", &MapScreen::catDone);
    f("catTutor", &MapScreen::catTutor);
    f("placeClosed", &MapScreen::placeClosed);
  }

 private:
  void RenderMarker(int index, int levelId, int levelCount);
  void SetLockState(const char* state);
  // Once the view has glided to the end of the path: the lock shakes, or
  // "CitySoon" calls for attention.
  engine::Routine AttentionAtTheEnd();
  engine::Coroutine endAttention_;
  // True from the unlock press until the next showing: one press breaks the lock once.
  bool lockBreaking_ = false;
};
