#pragma once
// The channels of device storage (CurDeviceWorker).
//
// A class of static channels, never instantiated; subscribe with
// CurDeviceWorkerEventManager::OnNeedToSaveData.Subscribe(this, &MyClass::Handler)
// and take the handler down with the matching Unsubscribe.
#include <string>

#include "engine/core/channel.h"

class CurDeviceWorkerEventManager {
 public:
  CurDeviceWorkerEventManager() = delete;

  // The seven data texts read at start-up: configData, userData, coreData,
  // catData, havenData, resourcesData, boostersData.
  using DataLoaded = engine::Channel<const std::string&, const std::string&, const std::string&, const std::string&,
                                     const std::string&, const std::string&, const std::string&>;
  static inline DataLoaded OnDataLoaded;
  // Write the six player-state files now.
  static inline engine::Channel<> OnNeedToSaveData;
  // Write the configuration stores to the configuration file.
  static inline engine::Channel<> OnNeedToSaveConfig;
  static inline engine::Channel<> CurDeviceWorkerIsReady;
  // Delete the player's files and stop saving them in this run.
  static inline engine::Channel<> OnNeedToDeleteUser;
};
