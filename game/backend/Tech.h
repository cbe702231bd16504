#pragma once
// Digests that sign backend requests.
//
// AuthorizationHardware = MD5(salt + Timestamp()) changes with the clock, so the
// backend checks a request through AuthorizationUser only: it recomputes
// MD5(salt + deviceUniqueIdentifier + AuthorizationHardware) and compares.
#include <string>

class Tech {
 public:
  Tech() = delete;

  // MD5 (RFC 1321) of the text's UTF-8 bytes: 32 lowercase hexadecimal digits.
  static std::string MD5(const std::string& strToEncrypt);
  // The millisecond part (0..999) of the current UTC time, in decimal without
  // leading zeros ("7", not "007"). Not a full time stamp.
  static std::string Timestamp();
  // MD5(REQUEST_SALT + Timestamp()).
  static std::string SignHardware();
  // MD5(REQUEST_SALT + DeviceIdentifier() + hardwareHash).
  static std::string SignUser(const std::string& hardwareHash);
  // The device's unique identifier, as the platform reports it.
  static std::string DeviceIdentifier();
};
