#pragma once
// The pending shelter level-up marker.
//
// A value above 0 means a level-up is due: the shelter's cat screen shows the
// level-up popup the next time it opens and then sets the marker back to 0.
// UserHavenContainer sets it (to the new level plus one) when a given-away cat
// lifts the shelter to its next level. It lives here, on its own, so that the
// data stores need not depend on the shelter screens; the cat screen
// (Shelter_CatScreen) exposes this same value as its showLevelUp.
struct ShelterLevelUp {
  static inline int showLevelUp = 0;
};
