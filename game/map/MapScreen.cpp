#include "game/map/MapScreen.h"

#include <string>

#include "engine/anim/animator.h"
#include "engine/object/scene.h"
#include "game/audio/AudioManager.h"
#include "game/common/ButtonBinding.h"
#include "game/common/Events.h"
#include "game/common/Layers.h"
#include "game/common/ScreenSwitch.h"
#include "game/common/StatisticIncrement.h"
#include "game/data/CatsConfig.h"
#include "game/data/ConfigCitiesContainer.h"
#include "game/i18n/TextKeys.h"
#include "game/data/UserCatsContainer.h"
#include "game/data/UserContainer.h"
#include "game/data/UserCoreProgressContainer.h"
#include "game/map/CityCardController.h"
#include "game/map/LockedFeedback.h"
#include "game/map/MapScroller.h"
#include "game/stats/StatisticsIncrementsCats.h"

namespace {

using engine::GameObject;
using engine::Vec2;

void SetActive(GameObject* o, bool active) {
  if (o) o->SetActive(active);
}
template <class C>
void SetActive(const engine::Ref<C>& c, bool active) {
  if (c) c->gameObject().SetActive(active);
}
bool Shown(const GameObject* o) { return o && o->activeInHierarchy(); }
void SetText(engine::Text* t, const std::string& s) {
  if (t) t->text = s;
}
void SetKey(engine::Text* t, const std::string& key) {
  if (t) t->SetKey(key);
}
// A city's title: the configuration's text under the city's key in the string table.
void SetCityTitle(engine::Text* t, const CityModel* city) {
  if (!t) return;
  if (city)
    t->SetRecordText(CityTitleKey(city->id), city->title);
  else
  {
    t->key.clear();
    t->text.clear();
  }
}

// Gives null both when the path is missing and when the component is, so callers need a single
// check.
template <class C>
C* ChildComponent(GameObject& root, const char* path) {
  GameObject* child = root.Find(path);
  return child ? child->GetComponent<C>() : nullptr;
}

// The marker's picture: sprite, size, and (when given) position.
void StylePicture(GameObject& marker, const std::shared_ptr<engine::Sprite>& sprite, Vec2 size,
                  const Vec2* position = nullptr) {
  GameObject* picture = marker.Find("CatBg");
  if (!picture) return;
  if (auto* image = picture->GetComponent<engine::Image>()) image->sprite = sprite;
  // The size is set every time, the position only when given; otherwise the picture stays where
  // the marker template has it.
  picture->transform().SetSize(size);
  if (position) picture->transform().anchoredPosition = *position;
}

// The marker's progress bar: shown or not, and (when given) placed.
void StyleBar(GameObject& marker, bool shown, const Vec2* position = nullptr) {
  GameObject* bar = marker.Find("CatProgressBg");
  if (!bar) return;
  bar->SetActive(shown);
  if (position) bar->transform().anchoredPosition = *position;
}

}  // namespace

void MapScreen::OnEnable() {
  // The map's music; no lock breaks until the map asks for it.
  AudioManager::Instance().PlayMusic(CatsConfig::Sound::LOBBY_THEME);
  lockBreaking_ = false;
  // The city shown and its neighbours.
  auto& progress = player().progress;
  const auto& cities = config().cities;
  const int id = progress.GetCurCityId();
  cityModel = cities.GetCityConfigById(id);
  nextCityModel = cities.GetCityConfigById(id + 1);
  prevCityModel = cities.GetCityConfigById(id - 1);
  // The header: the city's title, the star total, the cats in the shelter.
  SetCityTitle(CityTitle.get(), cityModel.get());
  SetNumberText(UserPoints.get(), progress.GetStarsCount());
  SetText(ShelterCats.get(),
          std::to_string(player().cats.GetCatsCount()) + " / " + std::to_string(UserCatsContainer::SlotsCount()));
  // The next city's picture sits at index id, under the veil of clouds
  // while that city is locked. The last city has none: its panel shows
  // "CitySoon" instead.
  if (CityPreviewController* preview = NextCityPreview.get()) {
    preview->gameObject().SetActive(nextCityModel != nullptr);
    if (nextCityModel) {
      preview->SetCityId(id).InitializePreview();
      preview->MaskVisible(!progress.IsCityOpenedById(nextCityModel->id));
    }
  }
  // The previous city's panel, or none on the first city.
  if (prevCityModel)
    RenderPrevCity();
  else
    HidePrevCity();
  // The level markers, rebuilt.
  ToggleMapPlace(prevCityModel != nullptr);
  ClearMap();
  RenderMap();
  // The next city's threshold and title.
  if (nextCityModel) {
    SetNumberText(NextCityPoints.get(), nextCityModel->need_stars);
    SetCityTitle(NextCityTitle.get(), nextCityModel.get());
  }
  // The next city's lock, open or closed.
  ToggleNextCityLock(nextCityModel);
  StartCoroutine(TitleAtOpening());
}

engine::Routine MapScreen::TitleAtOpening() {
  // The scroller has put the content where the map opens by the next frame.
  co_await engine::NextFrame{};
  if (engine::ScrollRect* scroll = ScrollWrapper.get()) OnScrollChanged(scroll->normalizedPosition());
}

// --- the previous city ----------------------------------------------------------

void MapScreen::RenderPrevCity() {
  GameObject* panel = PrevCity.get();
  if (!panel || !prevCityModel) return;
  panel->SetActive(true);
  engine::Helper::Objects::Clear(*panel);
  if (!cityCardTemplate) return;
  GameObject& card = gameObject().scene().Instantiate(*cityCardTemplate, panel);
  auto* controller = card.GetComponent<CityCardController>();
  if (!controller) return;
  controller->HandSession(sessionHandle());
  SetCityTitle(controller->activeLayerCityName.get(), prevCityModel.get());
  if (CityPreviewController* preview = controller->cityPreview.get()) {
    preview->SetCityId(prevCityModel->id - 1).InitializePreview();
    preview->MaskVisible(false);
  }
  // The card leads back with its back button and a tap anywhere on it (the
  // panel under it is a button): a play button of its own would stand right
  // above the map's and read as a second one.
  if (engine::Button* play = controller->playMapButtonWide.get()) {
    play->onClick.RemoveAllListeners();
    play->gameObject().SetActive(false);
  }
  if (engine::Button* back = controller->backMapButtonWide.get()) {
    back->gameObject().SetActive(true);
    BindOnly(back, this, &MapScreen::PrevCityButtonHandler);
  }
  BindOnly(panel->GetComponent<engine::Button>(), this, &MapScreen::PrevCityButtonHandler);
  // The card's star line: the player's stars; the city to open next is this
  // map's own, open already, so the card names none.
  controller->ShowStars(player().progress.GetStarsCount(), std::nullopt);
}

void MapScreen::HidePrevCity() {
  GameObject* panel = PrevCity.get();
  if (!panel) return;
  engine::Helper::Objects::Clear(*panel);
  panel->SetActive(false);
}

// Makes room for the previous city's card, one screen wide, to the left of the map picture. For
// example, with a picture 3000 wide and a screen of 1000, the scrolled area becomes 4000 wide and
// the picture starts at 1000; without a previous city it is 3000 and starts at 0.
void MapScreen::ToggleMapPlace(bool isPrevCity) {
  if (!MapBg || !ScrollObject) return;
  engine::RectTransform& picture = MapBg->transform();
  const float w = picture.rect().width + (isPrevCity ? defaultScreenWidth : 0);
  ScrollObject->transform().sizeDelta = {w, 0};
  picture.anchoredPosition.x = isPrevCity ? defaultScreenWidth : 0;
}

// --- the markers -------------------------------------------------------------------

void MapScreen::ClearMap() {
  if (CatWrapper) engine::Helper::Objects::Clear(*CatWrapper);
}

void MapScreen::RenderMap() {
  if (!cityModel) return;
  // The city's map picture.
  if (MapBg) MapBg->sprite = engine::Resources::Load<engine::Sprite>("Cities/map_bg_" + std::to_string(cityModel->id));
  // One scroll listener, bound again on every showing.
  if (engine::ScrollRect* scroll = ScrollWrapper.get()) {
    scroll->onValueChanged.RemoveAllListeners();
    engine::Ref<MapScreen> self(this);
    scroll->onValueChanged.AddListener([self](Vec2 value) {
      if (MapScreen* s = self.get()) s->OnScrollChanged(value);
    });
  }
  // A marker per level of the city; the current level is the last open one.
  currLevelConfigId = 29;
  const auto& levels = cityModel->levels_ids;
  const int n = static_cast<int>(levels.size());
  for (int i = 0; i < n; ++i) RenderMarker(i, levels[static_cast<std::size_t>(i)], n);
  // The buttons, each bound once.
  BindOnly(ShelterBtn.get(), this, &MapScreen::ScreenManagerToCatShelter);
  BindOnly(LevelPlayButton.get(), this, &MapScreen::OnLevelPlayButton);
  BindOnly(backToLobbyButton.get(), this, &MapScreen::ScreenManagerToLobby);
  // Scrolled to the current level (to the start once the city is done).
  if (player().progress.IsCityLastLevel())
    scrollToPlace(coords[0].x);
  else
    scrollToPlace(coords[static_cast<std::size_t>(currLevelConfigId)].x);
}

void MapScreen::RenderMarker(int i, int levelId, int levelCount) {
  const int point = levelCount - 1 - i;
  // The points serve cities of up to 30 levels; a further level has no place on the map.
  if (point < 0 || point >= static_cast<int>(coords.size()) || !markerTemplate || !CatWrapper) return;
  auto& progress = player().progress;
  // a.
  GameObject& marker = gameObject().scene().Instantiate(*markerTemplate, CatWrapper.get());
  if (auto* number = marker.GetComponentInChildren<engine::Text>(true)) number->text = std::to_string(levelId);
  // b. A level reached starts its round; one above the highest reached only
  // shakes, with the "not yet" sound.
  if (auto* button = marker.GetComponent<engine::Button>(); button && progress.GetMaxLevel() >= levelId) {
    engine::Ref<MapScreen> self(this);
    BindOnly(button, [self, levelId] {
      MapScreen* s = self.get();
      if (!s) return;
      StatisticIncrement::Instance().Increment(Events::GROUP_MAP, Events::Fill(Events::MAP_LEVEL_X_STARTED, levelId));
      s->ScreenManagerToCoreGame(levelId);
    });
  } else if (button) {
    engine::Ref<engine::Animator> shake(marker.GetComponent<engine::Animator>());
    BindOnly(button, [shake] { ShakeLocked(shake.get()); });
  }
  // c.
  auto record = progress.GetLevelProgressById(levelId);
  const int stars = record ? record->stars : 0;
  const int gotCat = record ? record->got_cat : 0;
  // d.
  if (auto* fill = ChildComponent<engine::Image>(marker, "CatProgressBg/CatProgress"))
    fill->SetFillAmount(static_cast<float>(stars) / configCatPointsMax);
  // e.
  GameObject* arrow = marker.Find("CatCurrentArrow");
  const bool current = levelId == progress.GetMaxLevel();
  SetActive(arrow, current);
  if (current) {
    SetActive(marker.Find("CatPoints"), false);
    currLevelConfigId = 29 - i;
    CatCurrentStyle(marker);
  } else if (stars < 1) {
    CatClosed(marker);
  } else if (cityModel->id == 1 && levelId <= 3) {
    CatTutor(marker);
  } else if (gotCat < 1) {
    CatNotDone(marker);
  } else {
    CatDone(marker);
  }
  // f.
  Vec2 at = coords[static_cast<std::size_t>(point)];
  if (cityModel->id != 1) at += otherCityOffset;
  marker.transform().anchoredPosition = at;
}

// Hides the progress bar but still sets its position, together with a size and place of the
// picture that differ from the other looks.
void MapScreen::CatCurrentStyle(GameObject& marker) {
  const Vec2 picture{0, 0}, bar{6, 25};
  StylePicture(marker, catCurrent, {171, 220}, &picture);
  StyleBar(marker, false, &bar);
}

void MapScreen::CatTutor(GameObject& marker) {
  const Vec2 picture{0, -33}, bar{0, -20};
  StylePicture(marker, catTutor, {104, 104}, &picture);
  StyleBar(marker, true, &bar);
}

void MapScreen::CatDone(GameObject& marker) {
  StylePicture(marker, catDone, {190, 224});
  StyleBar(marker, true);
}

// Uses the same sprite as the current level. The larger size and the visible progress bar tell the
// two apart.
void MapScreen::CatNotDone(GameObject& marker) {
  StylePicture(marker, catCurrent, {190, 224});
  StyleBar(marker, true);
}

// Besides the picture and the hidden bar, this changes the number's outline, the points and the
// ground sprite. No other style sets them back, which works because every marker is freshly
// created.
void MapScreen::CatClosed(GameObject& marker) {
  StylePicture(marker, catLocked, {91, 140});
  StyleBar(marker, false);
  if (auto* outline = ChildComponent<engine::Outline>(marker, "CatCount")) outline->effectColor = {0, 0, 0, 0.2f};
  SetActive(marker.Find("CatPoints"), false);
  if (auto* place = ChildComponent<engine::Image>(marker, "CatPlace")) place->sprite = placeClosed;
}

// --- scrolling ------------------------------------------------------------------------

void MapScreen::scrollToPlace(float scrollPos) {
  if (!ScrollObject) return;
  auto* scroller = ScrollObject->GetComponent<MapScroller>();
  if (!scroller) return;
  const float w = ScrollObject->transform().rect().width;
  const float prev = prevCityModel ? defaultScreenWidth : 0;
  scroller->setPos({defaultScreenWidth - w, 0}, {defaultScreenWidth / 2 - scrollPos - prev, 0},
                   player().user.IsFirstRun());
}

// The flag passed on means that the title is shown: it is true below 0.8 of the horizontal scroll
// and false from 0.8 on, where the title disappears.
void MapScreen::OnScrollChanged(Vec2 value) { OnEndMap(value.x < 0.8f); }

void MapScreen::OnEndMap(bool isEnd) {
  if (CityTitle) CityTitle->gameObject().SetActive(isEnd);
}

// --- the next city ----------------------------------------------------------------------

void MapScreen::SetLockState(const char* state) {
  if (!CityLock) return;
  if (auto* animator = CityLock->GetComponent<engine::Animator>()) animator->Play(state);
}

void MapScreen::ToggleNextCityLock(const std::shared_ptr<CityModel>& next) {
  auto& progress = player().progress;
  const bool enough = next && progress.GetStarsCount() >= next->need_stars;
  const bool opened = next && progress.IsCityOpenedById(next->id);
  SetActive(CitySoon.get(), next == nullptr);
  // A tap on the lock while it is closed shakes it.
  BindOnly(CityLock.get(), this, &MapScreen::OnLockTapped);

  if (opened) {
    SetActive(CityLock, false);
    // An open city needs neither the hint nor the unlock button, whatever an
    // earlier showing (of another city) left there.
    SetActive(NextCityInfo.get(), false);
    SetActive(CityOpen, false);
    SetActive(NextPlayBtn, true);
    BindOnly(NextPlayBtn.get(), this, &MapScreen::NextCityButtonHandler);
    return;
  }
  if (enough && cityModel && progress.IsAllCityLevelsDone(cityModel->id)) {
    SetActive(CityLock, true);
    SetActive(CityOpen, true);
    BindOnly(CityOpen.get(), this, &MapScreen::PlayAnimation);
    SetActive(NextPlayBtn, false);
    BindOnly(NextPlayBtn.get(), this, &MapScreen::NextCityButtonHandler);
    SetActive(NextCityInfo.get(), true);
    SetLockState("Default_State");
    return;
  }
  SetActive(CityLock, next != nullptr);
  SetActive(CityOpen, false);
  SetActive(NextPlayBtn, false);
  // The last city has no next one to tell about: "CitySoon" stands there instead.
  SetActive(NextCityInfo.get(), next != nullptr);
  SetLockState("Default_State");
  SetKey(NextCityNeedText.get(), enough ? NEED_ALL_LEVELS_TEXT : NEED_STARS_TEXT);
}

void MapScreen::OnLockTapped() {
  if (lockBreaking_ || !CityLock) return;
  ShakeLocked(CityLock->GetComponent<engine::Animator>());
}

void MapScreen::PlayAnimation() {
  if (!nextCityModel || lockBreaking_) return;
  lockBreaking_ = true;
  auto& progress = player().progress;
  progress.SetNewActiveCityId(nextCityModel->id);
  progress.SetCityOpenById(nextCityModel->id);
  SetLockState("Map_LockBrokeAnimation");
  AudioManager::Instance().PlaySFX(CatsConfig::Sound::CITY_UNLOCKED);
}

// --- actions --------------------------------------------------------------------------------

void MapScreen::ScreenManagerToCoreGame(int activeLevel) {
  player().progress.SetNewActiveLevel(activeLevel);
  SwitchLayers(Layer::Map, 0, Layer::CoreGame, 0, false);
}

void MapScreen::OnLevelPlayButton() {
  auto& progress = player().progress;
  // The city's last level still to win is played like any other: only once
  // every level of the city is done does the button show the closed lock.
  const bool levelLeftHere = progress.GetCityIdByLevelId(progress.GetMaxLevel()) == progress.GetActiveCityId();
  if (!progress.IsCityLastLevel() || progress.IsCityOpened() || levelLeftHere) {
    PlayActiveLevel(progress.GetMaxLevel());
    return;
  }
  // Nothing is left to play on this map. The map of an earlier city sends
  // the player on to the active city's, where the path goes on.
  if (cityModel && cityModel->id != progress.GetActiveCityId()) {
    progress.SetCurCityId(progress.GetActiveCityId());
    SwitchLayersUnderSplash(Layer::Map, Layer::Map);
    return;
  }
  // On the active city's map the view glides to the end of the path, where
  // the panel says why: the next city's lock shakes, or, past the last city,
  // "CitySoon" calls for attention.
  scrollToPlace(coords[0].x);
  if (ScrollObject)
    if (auto* scroller = ScrollObject->GetComponent<MapScroller>()) scroller->GlideToEnd();
  StopCoroutine(endAttention_);
  endAttention_ = StartCoroutine(AttentionAtTheEnd());
}

engine::Routine MapScreen::AttentionAtTheEnd() {
  // The view is at the end once the content stands at its right edge (the
  // scroll view clamps the glide there) or the glide is over.
  engine::Ref<GameObject> content(ScrollObject.get());
  engine::Ref<MapScroller> scroller(ScrollObject ? ScrollObject->GetComponent<MapScroller>() : nullptr);
  auto atTheEnd = engine::WaitUntil([content, scroller] {
    if (!content || !scroller || scroller->alreadyScrollerToLevel) return true;
    const engine::RectTransform& t = content->transform();
    return t.anchoredPosition.x <= defaultScreenWidth - t.rect().width + 0.5f;
  });
  co_await atTheEnd;
  if (Shown(CitySoon.get())) {
    if (auto* animator = CitySoon->GetComponent<engine::Animator>()) animator->Play(CITY_SOON_ATTENTION_STATE);
    AudioManager::Instance().PlaySFX(CatsConfig::Sound::NOT_YET);
  } else if (CityLock && Shown(&CityLock->gameObject())) {
    OnLockTapped();
  }
}

void MapScreen::PlayActiveLevel(int levelId) {
  player().progress.SetNewActiveLevel(levelId);
  SwitchLayers(Layer::Map, Layers::SPLASH_SCREEN_DELAY, Layer::CoreGame, 0, false);
}

void MapScreen::NextCityButtonHandler() {
  if (!nextCityModel) return;
  StatisticsIncrementsCats::Instance().IncrementMapNextCityButtonClicked();
  CityCardController::OpenCityMap(player(), nextCityModel->id, Layer::Map);
}

void MapScreen::PrevCityButtonHandler() {
  if (!prevCityModel) return;
  player().progress.SetCurCityId(prevCityModel->id);
  SwitchLayersUnderSplash(Layer::Map, Layer::Map);
}

void MapScreen::ScreenManagerToCatShelter() {
  AudioManager::Instance().PlaySFX(CatsConfig::Sound::PAPER_BUTTON);
  StatisticsIncrementsCats::Instance().IncrementMapHavenOpened();
  SwitchLayersUnderSplash(Layer::Map, Layer::Shelter);
}

void MapScreen::ScreenManagerToLobby() { SwitchLayersUnderSplash(Layer::Map, Layer::Lobby); }
