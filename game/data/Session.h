#pragma once
// What a run of the game hands its screens and handlers: the configuration
// stores, the player's stores, and the screen-flow state that outlives a
// screen (the cat being handled in the shelter, the layer the shelter was
// entered from). The start-up (app/GameSession) owns one for the whole run and
// hands it down through the layer switcher; a screen or handler reads the
// stores through what it was handed, never through the stores' Instance().
#include <memory>

#include "game/common/Layers.h"
#include "game/data/UserModels.h"

class ConfigBoostersContainer;
class ConfigCatsContainer;
class ConfigCitiesContainer;
class ConfigHavensContainer;
class ConfigLevelsContainer;
class ConfigResourcesContainer;
class UserBoostersContainer;
class UserCatsContainer;
class UserContainer;
class UserCoreProgressContainer;
class UserHavenContainer;
class UserResourcesContainer;

// The game's configuration: levels, cities, cat kinds, shelter levels, boosters, resources.
struct ConfigStores {
  ConfigLevelsContainer& levels;
  ConfigCitiesContainer& cities;
  ConfigCatsContainer& cats;
  ConfigHavensContainer& shelter;
  ConfigBoostersContainer& boosters;
  ConfigResourcesContainer& resources;
};

// What the player has: settings, progress, cats, the shelter, resources, boosters.
struct PlayerStores {
  UserContainer& user;
  UserCoreProgressContainer& progress;
  UserCatsContainer& cats;
  UserHavenContainer& shelter;
  UserResourcesContainer& resources;
  UserBoostersContainer& boosters;
};

// The shelter's flow between its screens and across its showings.
struct ShelterFlow {
  // The cat of the open page or the one being given away; may be the
  // placeholder of an empty slot.
  std::shared_ptr<CatModel> activeCatData;
  // The layer the player left for the shelter when it was last shown (set by
  // the layer switcher): its back button returns to the lobby from the lobby,
  // else to the map.
  Layer enteredFrom = Layer::Map;
};

struct Session {
  ConfigStores config;
  PlayerStores player;
  ShelterFlow shelter;

  // A session over this thread's stores (each store has one instance per
  // thread), with a fresh flow.
  static std::shared_ptr<Session> OverStores();
};

// A screen or handler that works on the session it is handed. The layer
// switcher hands it to every such component of a layer before the layer
// shows; a component made outside a layer is handed one by whoever makes it.
class SessionUser {
 public:
  virtual ~SessionUser() = default;
  void HandSession(std::shared_ptr<Session> session) { session_ = std::move(session); }
  bool HasSession() const { return session_ != nullptr; }
  const std::shared_ptr<Session>& sessionHandle() const { return session_; }

 protected:
  Session& session() const { return *session_; }
  ConfigStores& config() const { return session_->config; }
  PlayerStores& player() const { return session_->player; }

 private:
  std::shared_ptr<Session> session_;
};
