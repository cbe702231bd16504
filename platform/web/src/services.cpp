/*
 * Builds the set of services the engine runs on in a browser, and bridges to the page's JavaScript
 * for flushing saves, opening links and reading the device identifier. MakeWebServices creates
 * each service once and passes the shared clock, data folder and device identifier to those that
 * need them.
 */
#include "platform/web/services.h"

#include <emscripten/emscripten.h>

#include <cstdlib>
#include <memory>
#include <utility>

#include "engine/net/http.h"
#include "engine/services/desktop_analytics.h"
#include "engine/services/push.h"
#include "engine/services/simulated_ads.h"

namespace web {

namespace {

// platform/web/pre.js defines Module.kpFlush and Module.kpDeviceId.
EM_JS(void, kp_flush_saves, (), {
  if (Module.kpFlush) Module.kpFlush();
});

EM_JS(void, kp_open_url, (const char* url), {
  window.open(UTF8ToString(url), "_blank", "noopener");
});

// Returns memory from _malloc that the caller must free. The extra byte holds the terminating
// zero, which lengthBytesUTF8 does not count.
EM_JS(char*, kp_device_id, (), {
  const id = Module.kpDeviceId ? Module.kpDeviceId() : "";
  const size = lengthBytesUTF8(id) + 1;
  const out = _malloc(size);
  stringToUTF8(id, out, size);
  return out;
});

// The browser keeps no machine identifier a page may read: the page makes one
// at random on its first run and keeps it with the site's data.
class WebDevice final : public engine::DeviceService {
 public:
  WebDevice() {
    char* id = kp_device_id();
    // Copied into the string before the buffer is freed; the page is asked only once per object.
    id_ = id;
    std::free(id);
  }
  std::string UniqueIdentifier() const override { return id_; }

 private:
  std::string id_;
};

}  // namespace

std::string WebApplication::version() const { return KP_VERSION; }

void WebApplication::OpenURL(const std::string& url) { kp_open_url(url.c_str()); }

void FlushSaves() { kp_flush_saves(); }

engine::Services MakeWebServices(const std::string& dataFolder, std::uint32_t seed) {
  engine::Services s;
  // App::Run casts this pointer back to WebApplication without a check, so the type here must stay
  // the same.
  s.app = std::make_shared<WebApplication>(dataFolder);
  auto device = std::make_shared<WebDevice>();
  s.device = device;
  s.clock = std::make_shared<engine::SystemClock>();
  s.random = std::make_shared<engine::SeededRandom>(seed);
  s.analytics = std::make_shared<engine::DesktopAnalytics>(s.clock, dataFolder);
  s.http = engine::MakeFetchHttpClient();
  // Push gets the same identifier that the device service reports.
  s.push = std::make_shared<engine::DesktopPush>(device->UniqueIdentifier());
  s.ads = std::make_shared<engine::SimulatedAds>();
  return s;
}

}  // namespace web
