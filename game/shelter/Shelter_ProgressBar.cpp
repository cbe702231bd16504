/*
 * Mirrors the shelter's store in the interface: a saved cat refreshes the slider and texts, a
 * level change refreshes the prize counts. Both handlers read the store afresh and keep no copy,
 * so they can run in any order and as often as needed. The gift tooltip works apart from them, on
 * a tap and a timer.
 */
#include "game/shelter/Shelter_ProgressBar.h"

#include <string>

#include "engine/input/input.h"
#include "engine/ui/slider.h"
#include "game/common/GameEventsManager.h"
#include "game/data/CatsConfig.h"
#include "game/data/ConfigHavensContainer.h"
#include "game/data/UserHavenContainer.h"
#include "game/shelter/ShelterUi.h"

void Shelter_ProgressBar::OnEnable() {
  GameEventsManager::OnCatSaved.Subscribe(this, &Shelter_ProgressBar::OnProgressUpdate);
  GameEventsManager::OnHavenLevelChanged.Subscribe(this, &Shelter_ProgressBar::SetLevelUpPrizes);
  // Events raised while the bar was disabled were missed, so both parts are brought up to date
  // here. The 0 is a dummy: SetLevelUpPrizes ignores its argument and asks the store for the
  // level.
  OnProgressUpdate();
  SetLevelUpPrizes(0);
  // The button's handler holds a Ref and checks it at the tap, so it does nothing once the bar is
  // gone.
  engine::Ref<Shelter_ProgressBar> self(this);
  shelter::Bind(giftIcon.get(), [self] {
    if (Shelter_ProgressBar* bar = self.get()) bar->ShowTooltip();
  });
}

void Shelter_ProgressBar::OnDisable() {
  GameEventsManager::OnCatSaved.Unsubscribe(this, &Shelter_ProgressBar::OnProgressUpdate);
  GameEventsManager::OnHavenLevelChanged.Unsubscribe(this, &Shelter_ProgressBar::SetLevelUpPrizes);
}

void Shelter_ProgressBar::FixedUpdate() {
  if (engine::Input::Get().AnyTouchOnScreen() && shelter::Shown(giftTooltip.get())) HideTooltip();
}

void Shelter_ProgressBar::OnProgressUpdate() {
  auto& shelterStore = player().shelter;
  const int level = shelterStore.GetLevel();
  const int saved = shelterStore.GetCatsSavedOnLevel();
  // The current level must have a configuration; the result is dereferenced unchecked.
  const int capacity = config().shelter.GetHavenConfigByLevel(level)->level_capacity;
  // With 3 cats saved of 4 the slider stands at 0.75 and the counter reads "3 / 4". A capacity of
  // 0 shows a full bar instead of dividing by zero.
  if (auto* slider = gameObject().GetComponent<engine::Slider>())
    slider->SetNormalizedValue(capacity > 0 ? static_cast<float>(saved) / static_cast<float>(capacity) : 1.0f);
  if (levelText) levelText->SetKey("shelter.level_badge", {engine::TextArg::Number("level", level)});
  if (counterText) counterText->text = std::to_string(saved) + " / " + std::to_string(capacity);
}

void Shelter_ProgressBar::SetLevelUpPrizes(int) {
  const auto prizes = config().shelter.GetHavenConfigByLevel(player().shelter.GetLevel())->prize_models;
  for (const auto& prize : prizes) {
    if (!prize) continue;
    engine::GameObject* entry = nullptr;
    // Booster id 1 goes to the rope entry and every other booster id to the time entry. Prizes of
    // further types are skipped, and if two prizes share an entry the later count stands.
    if (prize->entity_type == CatsConfig::PrizeTypes::PRIZE_TYPE_BOOSTERS)
      entry = prize->entity_id == 1 ? prizeBoosterRope.get() : prizeBoosterTime.get();
    else if (prize->entity_type == CatsConfig::PrizeTypes::PRIZE_TYPE_STARS)
      entry = prizeStars.get();
    if (entry) shelter::SetText(entry, "Count", std::to_string(prize->count));
  }
}

void Shelter_ProgressBar::ShowTooltip() {
  shelter::Show(giftTooltip.get());
  // Each tap gives the tooltip its full time.
  CancelInvoke("HideTooltip");
  Invoke([this] { HideTooltip(); }, TOOLTIP_SECONDS, "HideTooltip");
}

void Shelter_ProgressBar::HideTooltip() { shelter::Show(giftTooltip.get(), false); }
