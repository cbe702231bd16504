#pragma once
namespace engine {

class Scene;

// Draws the live scene tree; the desktop front end implements it. Headless
// runs use the null renderer.
class Renderer {
 public:
  virtual ~Renderer() = default;
  virtual void Render(Scene& scene) = 0;
};

class NullRenderer final : public Renderer {
 public:
  void Render(Scene&) override {}
};

}  // namespace engine
