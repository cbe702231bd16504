#pragma once
// Push notifications: a token-received notice and topic subscription.
#include <string>
#include <vector>

#include "engine/core/channel.h"

namespace engine {

class PushService {
 public:
  virtual ~PushService() = default;
  // (sender, token); delivered on the main thread.
  Channel<const void*, const std::string&> onTokenReceived;
  virtual void SubscribeToTopic(const std::string& topic) = 0;
  // Called by the runtime once per frame with the game time, so that services
  // that issue tokens later can do so on the main thread.
  virtual void Update(double /*gameTime*/) {}
};

// Issues one token per device a short while after start.
class DesktopPush final : public PushService {
 public:
  DesktopPush(std::string deviceId, double delaySeconds = 1.0) : deviceId_(std::move(deviceId)), delay_(delaySeconds) {}
  void SubscribeToTopic(const std::string& topic) override { topics.push_back(topic); }
  void Update(double gameTime) override;
  std::vector<std::string> topics;

 private:
  std::string deviceId_;
  double delay_;
  bool issued_ = false;
};

class FakePush final : public PushService {
 public:
  void SubscribeToTopic(const std::string& topic) override { topics.push_back(topic); }
  void Deliver(const std::string& token) { onTokenReceived.Raise(this, token); }
  std::vector<std::string> topics;
};

}  // namespace engine
