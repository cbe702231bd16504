/*
 * Binds a new Session to the calling thread's twelve stores, default-constructing each one that
 * thread has not used yet.
 */
#include "game/data/Session.h"

#include "game/data/ConfigBoostersContainer.h"
#include "game/data/ConfigCatsContainer.h"
#include "game/data/ConfigCitiesContainer.h"
#include "game/data/ConfigHavensContainer.h"
#include "game/data/ConfigLevelsContainer.h"
#include "game/data/ConfigResourcesContainer.h"
#include "game/data/UserBoostersContainer.h"
#include "game/data/UserCatsContainer.h"
#include "game/data/UserContainer.h"
#include "game/data/UserCoreProgressContainer.h"
#include "game/data/UserHavenContainer.h"
#include "game/data/UserResourcesContainer.h"

std::shared_ptr<Session> Session::OverStores() {
  // The stores are bound by position, in the order the structs declare them; each has its own
  // type, so a swapped pair does not compile. Two sessions made on one thread share the stores'
  // data, but each has its own ShelterFlow.
  return std::make_shared<Session>(
      Session{ConfigStores{ConfigLevelsContainer::Instance(), ConfigCitiesContainer::Instance(),
                           ConfigCatsContainer::Instance(), ConfigHavensContainer::Instance(),
                           ConfigBoostersContainer::Instance(), ConfigResourcesContainer::Instance()},
              PlayerStores{UserContainer::Instance(), UserCoreProgressContainer::Instance(),
                           UserCatsContainer::Instance(), UserHavenContainer::Instance(),
                           UserResourcesContainer::Instance(), UserBoostersContainer::Instance()},
              ShelterFlow{}});
}
