#pragma once
// Sends every push token the push service reports to the backend ("/firebase",
// form field "token") and subscribes the device to the broadcast topic "all".
// Failures are invisible: the POST repeats (BackendRequests' back-off) until the backend takes it.
#include <memory>
#include <string>

#include "engine/object/component.h"
#include "engine/time/routine.h"

namespace engine {
class PushService;
}

class PushTokenController : public engine::Behaviour {
  ENGINE_COMPONENT(PushTokenController)

 public:
  ~PushTokenController() override;

  // Registers OnTokenReceived with the push service's token notice.
  void Start() override;
  void OnDestroy() override;

  void OnTokenReceived(const void* sender, const std::string& token);
  engine::Routine SavePushToken(std::string token);

 private:
  void Unsubscribe();
  std::shared_ptr<engine::PushService> push_;
};
