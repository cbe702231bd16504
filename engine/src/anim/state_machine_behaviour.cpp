/*
 * Maps names to factories, so that state behaviours can be created from a name.
 */
#include "engine/anim/state_machine_behaviour.h"

#include <unordered_map>

namespace engine {

namespace {
// Local to the function, so Add also works from static initialisers in other files.
std::unordered_map<std::string, StateBehaviourRegistry::Factory>& Factories() {
  static std::unordered_map<std::string, StateBehaviourRegistry::Factory> f;
  return f;
}
}  // namespace

// Adding a name again replaces its factory.
void StateBehaviourRegistry::Add(const std::string& name, Factory make) { Factories()[name] = std::move(make); }

bool StateBehaviourRegistry::Has(const std::string& name) { return Factories().count(name) != 0; }

// An unknown name gives null.
std::unique_ptr<StateMachineBehaviour> StateBehaviourRegistry::Create(const std::string& name) {
  auto it = Factories().find(name);
  return it == Factories().end() ? nullptr : it->second();
}

}  // namespace engine
