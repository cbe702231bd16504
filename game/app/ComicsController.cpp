/*
 * Shows the intro pages one at a time and leaves them exactly once, through the skip button or a
 * tap past the last page. Start binds both buttons and shows the first page; each tap then moves
 * activePage on by one and switches the page objects to match. Both ways out meet in CloseComics,
 * whose closed_ flag turns later taps and calls into no-ops.
 */
#include "game/app/ComicsController.h"

#include "engine/object/scene.h"
#include "engine/ui/text.h"
#include "game/audio/AudioManager.h"
#include "game/common/ButtonBinding.h"
#include "game/common/Events.h"
#include "game/common/ScreenSwitch.h"
#include "game/common/StatisticIncrement.h"
#include "game/data/CatsConfig.h"
#include "game/data/UserContainer.h"
#include "game/data/UserCoreProgressContainer.h"

void ComicsController::Start() {
  StatisticIncrement::Instance().Increment(Events::GROUP_TUTORIALS, Events::TUTORIALS_GIVE_ME_FIVE_LOADED);
  StatisticIncrement::Instance().Increment(Events::GROUP_NEW_USERS, Events::NEW_USERS_GIVE_ME_FIVE_LOADED);
  StatisticIncrement::Instance().Increment(Events::GROUP_TUTORIALS,
                                           Events::Fill(Events::TUTORIALS_COMICS_PAGE_X_LOADED, 1));

  AudioManager::Instance().PlayMusic(CatsConfig::Sound::COMICS_THEME);

  BindOnly(skipButton.get(), this, &ComicsController::OnSkipClicked);

  // Only the first page is up, whatever the scene left visible.
  ShowOnly(0);

  BindOnly(pagesWrapper.get(), this, &ComicsController::OnPageTapped);
}

void ComicsController::OnSkipClicked() {
  if (closed_) return;
  StatisticIncrement::Instance().Increment(Events::GROUP_TUTORIALS, Events::TUTORIALS_COMICS_SKIP_CLICKED);
  CloseComics();
}

void ComicsController::OnPageTapped() {
  if (closed_) return;
  AudioManager::Instance().PlaySFX(CatsConfig::Sound::COMICS_TAP);
  // With three pages, the first two taps take activePage to 1 and then 2, where the skip button
  // becomes the play button. The third tap makes it 3, which is no page, so the comics close.
  ++activePage;
  const int count = static_cast<int>(pages.size());
  if (activePage >= count) {
    CloseComics();
    return;
  }
  ShowOnly(activePage);
  if (activePage == count - 1) TurnSkipIntoPlay();
  // The events count pages from 1: after the first tap activePage is 1, so page 2 is reported as
  // loaded and page 1 as clicked. The closing tap has already returned and reports neither.
  StatisticIncrement::Instance().Increment(Events::GROUP_TUTORIALS,
                                           Events::Fill(Events::TUTORIALS_COMICS_PAGE_X_LOADED, activePage + 1));
  StatisticIncrement::Instance().Increment(Events::GROUP_TUTORIALS,
                                           Events::Fill(Events::TUTORIALS_COMICS_PAGE_X_CLICKED, activePage));
}

void ComicsController::ShowOnly(int page) {
  // Empty references are passed over, and a number outside the list would hide every page.
  for (std::size_t i = 0; i < pages.size(); ++i)
    if (engine::GameObject* p = pages[i].get()) p->SetActive(static_cast<int>(i) == page);
}

void ComicsController::TurnSkipIntoPlay() {
  engine::Button* skip = skipButton.get();
  if (!skip) return;
  if (auto* label = skip->gameObject().GetComponentInChildren<engine::Text>(true)) label->SetKey(PLAY_LABEL);
  engine::RectTransform& rt = skip->transform();
  if (engine::GameObject* spot = playSpot.get()) {
    // The scene's spot, clear of the faces on the page.
    const engine::RectTransform& to = spot->transform();
    rt.anchorMin = to.anchorMin;
    rt.anchorMax = to.anchorMax;
    rt.pivot = to.pivot;
    rt.anchoredPosition = to.anchoredPosition;
    rt.sizeDelta = to.sizeDelta;
    return;
  }
  // Centred in its parent both ways, whatever corner the scene pinned it to.
  rt.anchorMin = {0.5f, 0.5f};
  rt.anchorMax = {0.5f, 0.5f};
  rt.pivot = {0.5f, 0.5f};
  // The size stays as the scene set it; only the branch above replaces sizeDelta.
  rt.anchoredPosition = {0, 0};
}

void ComicsController::CloseComics() {
  if (closed_) return;
  // Set before the steps below, so a call that arrives while they run returns at the check.
  closed_ = true;
  AudioManager::Instance().StopMusic();
  // The comics come inside a container of their own; without one (placed right
  // under the scene root) only the comics object itself goes.
  engine::GameObject* container = gameObject().parent();
  engine::Scene& scene = gameObject().scene();
  if (!container || container == &scene.root()) container = &gameObject();
  // The lines after this still use the object, so Destroy must leave it alive until the call
  // returns.
  scene.Destroy(container);
  player().user.CloseComics();
  ScreenManagerToCoreGame(FIRST_LEVEL);
}

void ComicsController::ScreenManagerToCoreGame(int activeLevel) {
  // The level is stored before the switch, so it is already set when the round's layer comes up.
  player().progress.SetNewActiveLevel(activeLevel);
  SwitchLayers(Layer::Lobby, 0, Layer::CoreGame, 0, false);
}
