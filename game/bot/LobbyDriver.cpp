// The lobby: opens the map of the player's current city through its card,
// paging the city list to that card first; or the shelter, when a player
// would go there now.
#include "engine/runtime.h"
#include "game/app/LobbyController.h"
#include "game/bot/BotContext.h"
#include "game/bot/BotDriver.h"
#include "game/data/UserCoreProgressContainer.h"
#include "game/map/CityCardController.h"

namespace {

class LobbyDriver final : public BotDriver {
 public:
  const char* ScreenName() const override { return "the lobby"; }
  bool Recognises(const BotContext& ctx) const override {
    return ctx.FindActive<LobbyController>() && !ctx.SplashShown();
  }

  engine::Task<void> Act(BotContext& ctx) override {
    auto* lobby = ctx.FindActive<LobbyController>();
    if (BotWantsShelter() && lobby->shelterButton && ctx.Tappable(&lobby->shelterButton->gameObject())) {
      ctx.Tap(lobby->shelterButton->gameObject());
      co_await engine::WaitSeconds(0.5);
      co_return;
    }
    // The player's current city is where the next level waits (or, at the end
    // of a city, where the map offers the next one).
    const int city = UserCoreProgressContainer::Instance().GetActiveCityId();
    CityCardController* card = nullptr;
    if (engine::GameObject* content = lobby->citiesScrollContentArea.get())
      for (auto* c : content->GetComponentsInChildren<CityCardController>(false))
        if (c->cityId == city) card = c;
    if (!card || !card->playMapButtonWide || !card->playMapButtonWide->isActiveAndEnabled()) {
      ctx.Fail(ScreenName(), "no open card for city " + std::to_string(city));
      co_return;
    }
    engine::GameObject& play = card->playMapButtonWide->gameObject();
    if (ctx.Tappable(&play)) {
      ctx.Tap(play);
      co_await engine::WaitSeconds(0.5);
      co_return;
    }
    // Off the page: swipe the list towards the card.
    const float w = engine::Screen::width(), y = BotContext::CentreOf(play).y;
    const bool toTheRight = BotContext::CentreOf(play).x > w;
    const engine::Vec2 from{toTheRight ? w * 0.8f : w * 0.2f, y}, to{toTheRight ? w * 0.2f : w * 0.8f, y};
    auto swipe = ctx.Drag(from, to, 0.3f);
    co_await swipe;
    co_await engine::WaitSeconds(0.8);
    if (++swipes_ > 20) ctx.Fail(ScreenName(), "the card of city " + std::to_string(city) + " never came into view");
  }

 private:
  int swipes_ = 0;
};

}  // namespace

std::unique_ptr<BotDriver> MakeLobbyDriver() { return std::make_unique<LobbyDriver>(); }
