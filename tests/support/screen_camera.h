#pragma once
// Draws the scene as the window draws it (the software renderer, offscreen,
// on a 720 × 1280 surface) and, when KP_SCREENSHOT_DIR names a folder, writes
// each picture there as NAME.png: screenshots a person opens and judges,
// taken by the tests that set the screens up.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/object/scene.h"
#include "platform/sdl/offscreen.h"
#include "platform/sdl/sdl_renderer.h"
#include "platform/sdl/viewport.h"

namespace test {

struct ScreenCamera {
  sdl::OffscreenTarget target{720, 1280};
  sdl::SdlRenderer renderer{target.renderer(), Options()};
  std::string dir = std::getenv("KP_SCREENSHOT_DIR") ? std::getenv("KP_SCREENSHOT_DIR") : "";

  sdl::SdlRenderer::Options Options() {
    sdl::SdlRenderer::Options o;
    o.target = target.surface();
    return o;
  }
  ScreenCamera() { renderer.SetViewport(sdl::ComputeViewport(720, 1280)); }

  // An empty name draws the frame without writing it.
  void Shoot(engine::Scene& scene, const std::string& name) {
    renderer.Render(scene);
    target.Flush();
    if (!dir.empty() && !name.empty()) {
      EXPECT_TRUE(target.SavePng(dir + "/" + name + ".png")) << name;
    }
  }
};

}  // namespace test
