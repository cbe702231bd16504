/*
 * Builds the two request signatures by hashing the salt joined with other text. A caller must keep
 * the result of SignHardware and pass that same text to SignUser, since a second call may read
 * another millisecond.
 */
#include "game/backend/Tech.h"

#include <cstdint>

#include "engine/services/md5.h"
#include "engine/services/services.h"
#include "game/data/CatsConfig.h"

std::string Tech::MD5(const std::string& strToEncrypt) { return engine::Md5Hex(strToEncrypt); }

std::string Tech::Timestamp() {
  const auto& clock = engine::Services::Current().clock;
  const std::int64_t now = clock ? clock->UtcNowMs() : 0;
  // A C++ remainder keeps the dividend's sign: -1 % 1000 is -1, and adding 1000 gives 999.
  const std::int64_t ms = ((now % 1000) + 1000) % 1000;  // also right for times before the epoch
  return std::to_string(ms);
}

std::string Tech::SignHardware() { return MD5(CatsConfig::App::REQUEST_SALT() + Timestamp()); }

std::string Tech::SignUser(const std::string& hardwareHash) {
  return MD5(CatsConfig::App::REQUEST_SALT() + DeviceIdentifier() + hardwareHash);
}

std::string Tech::DeviceIdentifier() {
  const auto& device = engine::Services::Current().device;
  return device ? device->UniqueIdentifier() : std::string();
}
