#pragma once
// The shelter's progress bar (on a Slider): cats given away on the current
// level against its capacity, the level's number and, behind a gift icon, the
// prizes of the level the shelter is on.
#include "engine/object/component.h"
#include "engine/object/game_object.h"
#include "engine/ui/text.h"
#include "game/data/Session.h"

class Shelter_ProgressBar : public engine::Behaviour, public SessionUser {
  ENGINE_COMPONENT(Shelter_ProgressBar)
 public:
  static constexpr float TOOLTIP_SECONDS = 1.5f;

  engine::Ref<engine::Text> counterText;
  engine::Ref<engine::Text> levelText;
  engine::Ref<engine::GameObject> giftIcon;
  engine::Ref<engine::GameObject> giftTooltip;
  // Each with a child "Count".
  engine::Ref<engine::GameObject> prizeStars;
  engine::Ref<engine::GameObject> prizeBoosterRope;
  engine::Ref<engine::GameObject> prizeBoosterTime;

  void OnEnable() override;
  void OnDisable() override;
  void FixedUpdate() override;

  void OnProgressUpdate();
  void SetLevelUpPrizes(int newLevel);
  void ShowTooltip();
  void HideTooltip();

  template <class Self>
  static void Describe(engine::Fields<Self>& f) {
    f("counterText", &Shelter_ProgressBar::counterText);
    f("levelText", &Shelter_ProgressBar::levelText);
    f("giftIcon", &Shelter_ProgressBar::giftIcon);
    f("giftTooltip", &Shelter_ProgressBar::giftTooltip);
    f("prizeStars", &Shelter_ProgressBar::prizeStars);
    f("prizeBoosterRope", &Shelter_ProgressBar::prizeBoosterRope);
    f("prizeBoosterTime", &Shelter_ProgressBar::prizeBoosterTime);
    f.Message("ShowTooltip", &Shelter_ProgressBar::ShowTooltip);
    f.Message("HideTooltip", &Shelter_ProgressBar::HideTooltip);
  }
};
