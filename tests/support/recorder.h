#pragma once
// A behaviour that writes its lifecycle calls into a shared log, for tests of
// ordering.
#include <string>
#include <vector>

#include "engine/object/game_object.h"

namespace test {

inline std::vector<std::string>& Journal() {
  static std::vector<std::string> j;
  return j;
}

class Recorder : public engine::Behaviour {
  ENGINE_COMPONENT(Recorder)
 public:
  std::string label = "R";
  void Awake() override { Note("Awake"); }
  void OnEnable() override { Note("OnEnable"); }
  void Start() override { Note("Start"); }
  void Update() override {
    if (logUpdates) Note("Update");
  }
  void OnDisable() override { Note("OnDisable"); }
  void OnDestroy() override { Note("OnDestroy"); }
  void Note(const std::string& what) { Journal().push_back(label + "." + what); }
  bool logUpdates = false;

  template <class Self>
  static void Describe(engine::Fields<Self>& f) {
    f("label", &Recorder::label);
  }
};

}  // namespace test
