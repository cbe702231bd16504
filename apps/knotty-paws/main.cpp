// Knotty Paws on the desktop: the SDL front end runs the engine; this file
// only says what the first scene is.
#include "demo_scene.h"
#include "platform/sdl/app.h"

int main(int argc, char** argv) {
  return sdl::App("Knotty Paws").Run(argc, argv, [](engine::Runtime& runtime) { knotty::BuildDemoScene(runtime); });
}
