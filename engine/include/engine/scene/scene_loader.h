#pragma once
// Scene files: JSON under assets/ for scenes ("scenes/main" → scenes/main.json,
// a list of top-level objects), templates ("templates/cat_dot" → one object)
// and, through the animator, controllers. The format is in docs/engine.md.
//
// Behaviours are bound by registered type name and their declared fields are
// set from the file; an unknown type, an unknown field or a reference path
// that does not resolve is a SceneLoadError naming the file and the path.
#include <stdexcept>
#include <string>

namespace engine {

class Scene;
class GameObject;

class SceneLoadError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class SceneLoader {
 public:
  // Adds the scene file's objects under the root canvas; they wake in file order.
  static void LoadScene(Scene& scene, const std::string& assetPath);
  // Loads a template file into the scene's template holder (cached by path).
  static GameObject& LoadTemplate(Scene& scene, const std::string& assetPath);
  // Builds one object from JSON text under `parent` (the root when null); for tests.
  static GameObject& LoadObjectText(Scene& scene, const std::string& text, const std::string& fileName,
                                    GameObject* parent = nullptr);
  // Builds a scene's objects from JSON text ({"objects": [...]}); for tests.
  static void LoadSceneText(Scene& scene, const std::string& text, const std::string& fileName);
};

}  // namespace engine
