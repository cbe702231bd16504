/*
 * Each reported token starts a coroutine that posts it through BackendRequests, and the topic
 * subscription follows in the same handler. The push service is held from Start until Unsubscribe,
 * which may run repeatedly because it clears push_.
 */
#include "game/backend/PushTokenController.h"

#include "engine/services/push.h"
#include "engine/services/services.h"
#include "game/backend/BackendRequests.h"
#include "game/data/CatsConfig.h"

PushTokenController::~PushTokenController() { Unsubscribe(); }

void PushTokenController::Start() {
  // Dropping the old subscription first keeps a second Start from registering the handler twice.
  Unsubscribe();
  push_ = engine::Services::Current().push;
  if (push_) push_->onTokenReceived.Subscribe(this, &PushTokenController::OnTokenReceived);
}

void PushTokenController::OnDestroy() { Unsubscribe(); }

void PushTokenController::Unsubscribe() {
  if (push_) push_->onTokenReceived.Unsubscribe(this, &PushTokenController::OnTokenReceived);
  push_.reset();
}

void PushTokenController::OnTokenReceived(const void* /*sender*/, const std::string& token) {
  StartCoroutine(SavePushToken(token));
  if (push_) push_->SubscribeToTopic("all");
}

// The token is taken by value, so the coroutine does not depend on the caller's string.
engine::Routine PushTokenController::SavePushToken(std::string token) {
  const std::string url =
      BackendRequests::MakeUrl(CatsConfig::App::ROUTES.at(CatsConfig::App::Routes::PushToken));
  BackendRequests::Post(url, BackendParams{{"token", token}}, nullptr, nullptr);
  co_await engine::NextFrame{};
}
