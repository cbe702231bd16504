// The map: plays the highest reached level with the play button; when that
// level lies in the next city, unlocks it when the map offers the unlock and
// travels there; goes back through the previous-city card when the map shows
// a later city; or to the shelter, when a player would go there now.
#include <string>

#include "engine/runtime.h"
#include "game/bot/BotContext.h"
#include "game/bot/BotDriver.h"
#include "game/data/ConfigCitiesContainer.h"
#include "game/data/UserCoreProgressContainer.h"
#include "game/map/CityCardController.h"
#include "game/map/MapScreen.h"

namespace {

engine::GameObject* Shown(const engine::Ref<engine::Button>& b) {
  return b && b->gameObject().activeInHierarchy() ? &b->gameObject() : nullptr;
}

class MapDriver final : public BotDriver {
 public:
  const char* ScreenName() const override { return "the map"; }
  bool Recognises(const BotContext& ctx) const override { return ctx.FindActive<MapScreen>() && !ctx.SplashShown(); }

  engine::Task<void> Act(BotContext& ctx) override {
    auto* map = ctx.FindActive<MapScreen>();
    auto& progress = UserCoreProgressContainer::Instance();
    if (BotWantsShelter() && map->ShelterBtn && ctx.Tappable(&map->ShelterBtn->gameObject())) {
      ctx.Tap(map->ShelterBtn->gameObject());
      co_await engine::WaitSeconds(0.5);
      co_return;
    }
    const int shown = progress.GetCurCityId();
    const int wanted = progress.GetCityIdByLevelId(progress.GetMaxLevel());
    engine::GameObject* target = nullptr;
    bool toTheRightEnd = false;
    if (wanted > shown) {
      // The next city: travel when it is open, unlock it when the map offers that.
      if (engine::GameObject* travel = Shown(map->NextPlayBtn)) {
        target = travel;
      } else if (engine::GameObject* unlock = Shown(map->CityOpen)) {
        target = unlock;
      } else if (map->nextCityModel) {
        ctx.Fail(ScreenName(), "city " + std::to_string(map->nextCityModel->id) + " needs " +
                                   std::to_string(map->nextCityModel->need_stars) + " stars and all levels of city " +
                                   std::to_string(shown) + "; the player has " +
                                   std::to_string(progress.GetStarsCount()) + " stars and level " +
                                   std::to_string(progress.GetMaxLevel()));
        co_return;
      }
      toTheRightEnd = true;
    } else if (wanted < shown) {
      if (map->PrevCity && map->PrevCity->activeInHierarchy())
        if (auto* card = map->PrevCity->GetComponentInChildren<CityCardController>(false))
          if (engine::GameObject* back = card->gameObject().Find(CityCardController::BACK_BUTTON_PATH)) target = back;
    } else if (map->LevelPlayButton) {
      target = &map->LevelPlayButton->gameObject();
    }
    if (!target) {
      ctx.Fail(ScreenName(), "no way on towards level " + std::to_string(progress.GetMaxLevel()));
      co_return;
    }
    if (ctx.Tappable(target)) {
      drags_ = 0;
      ctx.Tap(*target);
      // The unlock plays the lock's breaking animation before the travel button comes.
      co_await engine::WaitSeconds(target == Shown(map->CityOpen) ? 1.6 : 0.5);
      co_return;
    }
    // Off screen: drag the map towards it.
    const float w = engine::Screen::width(), y = engine::Screen::height() * 0.5f;
    const engine::Vec2 from{toTheRightEnd ? w * 0.85f : w * 0.15f, y}, to{toTheRightEnd ? w * 0.15f : w * 0.85f, y};
    auto drag = ctx.Drag(from, to, 0.3f);
    co_await drag;
    co_await engine::WaitSeconds(0.6);
    // Drags in a row without reaching the button: the map is stuck.
    if (++drags_ > 30) ctx.Fail(ScreenName(), "the way on never came into view");
  }

 private:
  int drags_ = 0;
};

}  // namespace

std::unique_ptr<BotDriver> MakeMapDriver() { return std::make_unique<MapDriver>(); }
