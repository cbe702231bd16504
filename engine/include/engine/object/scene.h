#pragma once
// The scene: the live tree under the root canvas, and templates kept out of it.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/object/game_object.h"
#include "engine/render/draw_list.h"

namespace engine {

class Runtime;

class Scene {
 public:
  explicit Scene(Runtime* runtime = nullptr);
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  Runtime* runtime() const { return runtime_; }

  // The root canvas: pivot and anchors at the lower left, 720 design units
  // wide, scaled by screen width / 720, so world space is screen pixels.
  GameObject& root() { return *root_; }
  // Holder of templates: never active, so nothing in it wakes.
  GameObject& templates() { return *templates_; }
  void SetScreenSize(Vec2 pixels);
  Vec2 screenSize() const { return screen_; }
  float canvasScale() const { return screen_.x / kDesignWidth; }
  static constexpr float kDesignWidth = 720;
  static constexpr float kDesignHeight = 1280;

  // A new object under `parent` (the root when null).
  GameObject& CreateObject(std::string name, GameObject* parent = nullptr);

  // Copies a subtree (live or template) under `parent` (the root when null):
  // components and their declared fields are copied, references inside the
  // subtree point into the copy. The copy wakes if its parent is active.
  GameObject& Instantiate(const GameObject& original, GameObject* parent = nullptr);

  // Deferred to the end of the frame.
  void Destroy(GameObject* object);
  void DestroyImmediate(GameObject* object);
  void ProcessDestroyQueue();

  // The draw order of the live tree (see BuildDrawList), shared by the
  // renderer and input: built when first asked for and kept until the tree
  // changes (an object shown, hidden, added, moved in the tree or destroyed,
  // a component added, a behaviour enabled or disabled) or the frame's logic
  // runs, so every pointer event of a frame hits what the last frame drew
  // without walking the tree again.
  const std::vector<DrawItem>& drawList();
  void InvalidateDrawList() { drawListValid_ = false; }
  // How many times the draw list was built (for tests and benchmarks).
  std::uint64_t drawListBuilds() const { return drawListBuilds_; }

  // First active object with this name, or this path from the root.
  GameObject* FindActive(std::string_view nameOrPath) const;

  // Template files ("templates/cat_dot" → <assets>/templates/cat_dot.json),
  // loaded once into the template holder.
  GameObject* LoadTemplate(const std::string& assetPath);
  GameObject* FindTemplate(const std::string& assetPath) const;
  void RememberTemplate(const std::string& assetPath, GameObject* root);

 private:
  Runtime* runtime_;
  std::unique_ptr<GameObject> root_;
  std::unique_ptr<GameObject> templates_;
  Vec2 screen_{720, 1280};
  std::vector<Ref<GameObject>> destroyQueue_;
  std::unordered_map<std::string, Ref<GameObject>> templateFiles_;
  std::vector<DrawItem> drawList_;
  bool drawListValid_ = false;
  std::uint64_t drawListBuilds_ = 0;
};

namespace Helper {
struct Objects {
  // Destroys every child of the container (at the end of the frame) and
  // detaches them from it at once, so the container reads empty immediately.
  static void Clear(GameObject& container);
};
}  // namespace Helper

}  // namespace engine
