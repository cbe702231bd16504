/*
 * Finds or creates the writable data folder and puts together the engine services a desktop run
 * uses. The folder comes first, as the application and analytics services are both built on its
 * path. An empty path from the first step means that no folder could be had.
 */
#include "platform/sdl/desktop_services.h"

#include <SDL.h>

#include <filesystem>
#include <memory>

#include "engine/core/log.h"
#include "engine/net/http.h"
#include "engine/services/desktop_analytics.h"
#include "engine/services/push.h"
#include "engine/services/simulated_ads.h"

namespace sdl {

std::string ResolveDataFolder(const std::string& requested) {
  std::string dir = requested;
  if (dir.empty()) {
    if (char* pref = SDL_GetPrefPath("KnottyPaws", "KnottyPaws")) {
      // SDL hands over ownership of the string, so it is copied before it is freed.
      dir = pref;
      SDL_free(pref);
    } else {
      engine::Log::Error(std::string("No data folder: ") + SDL_GetError());
      return {};
    }
  }
  std::error_code ec;
  // A folder that already exists is no error here, so the branch below sees real failures.
  std::filesystem::create_directories(dir, ec);
  if (ec) {
    engine::Log::Error("Data folder " + dir + " cannot be created: " + ec.message());
    return {};
  }
  // dir cannot be empty at this point, so back() is valid. "saves" becomes "saves/", and "saves/"
  // stays as it is.
  if (dir.back() != '/') dir.push_back('/');
  return dir;
}

engine::Services MakeDesktopServices(const std::string& dataFolder, std::uint32_t seed) {
  engine::Services s;
  auto app = std::make_shared<engine::DesktopApplication>(dataFolder);
  app->urlOpener = [](const std::string& url) {
    if (SDL_OpenURL(url.c_str()) != 0) engine::Log::Warning("Could not open " + url + ": " + SDL_GetError());
  };
  s.app = app;
  auto device = std::make_shared<engine::DesktopDevice>();
  s.device = device;
  s.clock = std::make_shared<engine::SystemClock>();
  s.random = std::make_shared<engine::SeededRandom>(seed);
  s.analytics = std::make_shared<engine::DesktopAnalytics>(s.clock, dataFolder);
  s.http = engine::MakeCurlHttpClient();
  s.push = std::make_shared<engine::DesktopPush>(device->UniqueIdentifier());
  // The desktop has no ad network: a simulated one shows a short full-screen "ad".
  s.ads = std::make_shared<engine::SimulatedAds>();
  return s;
}

}  // namespace sdl
