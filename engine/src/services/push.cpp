/*
 * Issues a single desktop push token, hashed from the device id, after a delay.
 */
#include "engine/services/push.h"

#include "engine/services/md5.h"

namespace engine {

void DesktopPush::Update(double gameTime) {
  if (issued_ || gameTime < delay_) return;
  issued_ = true;
  onTokenReceived.Raise(this, "desktop-" + Md5Hex("push:" + deviceId_));
}

}  // namespace engine
