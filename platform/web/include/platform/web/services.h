#pragma once
// The platform services of a browser page: the data folder (IndexedDB behind
// the browser's file system), a device identifier kept by the browser, the
// system clock, a seeded random source, analytics written under the data
// folder, HTTP through fetch, the desktop's push token and simulated ads.
#include <cstdint>
#include <string>

#include "engine/services/services.h"

namespace web {

class WebApplication final : public engine::ApplicationService {
 public:
  explicit WebApplication(std::string dataPath) : dataPath_(std::move(dataPath)) {}
  std::string persistentDataPath() const override { return dataPath_; }
  std::string version() const override;
  // Opens the page in a new tab.
  void OpenURL(const std::string& url) override;
  // A save is complete in the page's memory: the loop flushes it to IndexedDB
  // at the end of the frame.
  void PersistentDataCommitted() override { committed_ = true; }
  bool TakeCommitted() { return std::exchange(committed_, false); }

 private:
  std::string dataPath_;
  bool committed_ = false;
};

// Starts writing the data folder to IndexedDB (the page coalesces a flush
// asked for while one is under way into one more after it).
void FlushSaves();

engine::Services MakeWebServices(const std::string& dataFolder, std::uint32_t seed);

}  // namespace web
