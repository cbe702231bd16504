/*
 * Checks that the sixteen static channels of GameEventsManager are separate and deliver their
 * arguments unchanged. A recording handler is subscribed to each channel and appends the channel's
 * name, with any payload, to one shared list. Each channel is raised once, the handlers are
 * removed, and a last raise checks that a removed handler stays silent. The list is compared whole
 * at the end, so a missing, extra, misplaced or altered call makes the test fail.
 */
#include "game/common/GameEventsManager.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// Each Trigger raises its own channel and no other, passing the payload through.
TEST(GameEventsManager, EachTriggerRaisesItsOwnChannel) {
  std::vector<std::string> heard;
  // Only its address matters: together with the name it forms the key under which a handler is
  // subscribed and later removed.
  int receiver = 0;
  using G = GameEventsManager;
  // Each entry serves both as subscription key and as recorded text, so the indexes used to
  // subscribe and to unsubscribe have to match.
  const char* names[] = {"OnGameDataLoadingFinished", "OnRopesAreNotInCollision", "OnCoreGameTimerTick",
                         "OnBoosterTimerClick",       "OnUserStarPointsChange",   "OnTimerPauseChange",
                         "OnCatSatisfactionChanged",  "OnCatSaved",               "OnShelterHasNoSpace",
                         "OnRopeMustBeDestroyed",
                         "OnResourceCountChanged",    "OnBoosterCountChanged",    "OnHavenLevelChanged",
                         "OnCityUnlocked",            "OnCoreGameClosed",         "OnSoundChanged"};
  // The name is captured by value because the handler outlives this helper's parameter; the list
  // is captured by reference so that all handlers write to the same one.
  auto empty = [&](engine::Channel<>& ch, const char* n) { ch.Subscribe(&receiver, n, [&heard, n] { heard.push_back(n); }); };
  // The payload is checked by address: "rope" is recorded if the very pointer that was raised
  // arrives, " ?" for any other.
  auto rope = [&](engine::Channel<engine::GameObject*>& ch, const char* n) {
    ch.Subscribe(&receiver, n, [&heard, n](engine::GameObject* o) {
      heard.push_back(std::string(n) + (o == reinterpret_cast<engine::GameObject*>(&heard) ? " rope" : " ?"));
    });
  };
  auto pair = [&](engine::Channel<int, int>& ch, const char* n) {
    ch.Subscribe(&receiver, n, [&heard, n](int a, int b) {
      heard.push_back(std::string(n) + " " + std::to_string(a) + "," + std::to_string(b));
    });
  };
  auto one = [&](engine::Channel<int>& ch, const char* n) {
    ch.Subscribe(&receiver, n, [&heard, n](int a) { heard.push_back(std::string(n) + " " + std::to_string(a)); });
  };
  empty(G::OnGameDataLoadingFinished, names[0]);
  empty(G::OnRopesAreNotInCollision, names[1]);
  empty(G::OnCoreGameTimerTick, names[2]);
  empty(G::OnBoosterTimerClick, names[3]);
  empty(G::OnUserStarPointsChange, names[4]);
  empty(G::OnTimerPauseChange, names[5]);
  empty(G::OnCatSatisfactionChanged, names[6]);
  empty(G::OnCatSaved, names[7]);
  empty(G::OnShelterHasNoSpace, names[8]);
  rope(G::OnRopeMustBeDestroyed, names[9]);
  pair(G::OnResourceCountChanged, names[10]);
  pair(G::OnBoosterCountChanged, names[11]);
  one(G::OnHavenLevelChanged, names[12]);
  one(G::OnCityUnlocked, names[13]);
  empty(G::OnCoreGameClosed, names[14]);
  G::OnSoundChanged.Subscribe(&receiver, names[15], [&heard](bool on) {
    heard.push_back(std::string("OnSoundChanged ") + (on ? "on" : "off"));
  });

  // The list's own address stands in for a rope, which gives a unique non-null pointer without
  // building a scene object.
  auto* theRope = reinterpret_cast<engine::GameObject*>(&heard);  // never dereferenced
  G::OnGameDataLoadingFinished.Raise();
  G::OnRopesAreNotInCollision.Raise();
  G::OnCoreGameTimerTick.Raise();
  G::OnBoosterTimerClick.Raise();
  G::OnUserStarPointsChange.Raise();
  G::OnTimerPauseChange.Raise();
  G::OnCatSatisfactionChanged.Raise();
  G::OnCatSaved.Raise();
  G::OnShelterHasNoSpace.Raise();
  G::OnRopeMustBeDestroyed.Raise(theRope);
  // The two arguments differ, so a swapped pair would be recorded as "-1,3" and fail the
  // comparison.
  G::OnResourceCountChanged.Raise(3, -1);
  G::OnBoosterCountChanged.Raise(2, 5);
  G::OnHavenLevelChanged.Raise(4);
  G::OnCityUnlocked.Raise(2);
  G::OnCoreGameClosed.Raise();
  G::OnSoundChanged.Raise(false);

  // The channels are static and outlive this test, while the handlers refer to its local list; a
  // handler left behind would write to a dead object on a later raise.
  G::OnGameDataLoadingFinished.Unsubscribe(&receiver, names[0]);
  G::OnRopesAreNotInCollision.Unsubscribe(&receiver, names[1]);
  G::OnCoreGameTimerTick.Unsubscribe(&receiver, names[2]);
  G::OnBoosterTimerClick.Unsubscribe(&receiver, names[3]);
  G::OnUserStarPointsChange.Unsubscribe(&receiver, names[4]);
  G::OnTimerPauseChange.Unsubscribe(&receiver, names[5]);
  G::OnCatSatisfactionChanged.Unsubscribe(&receiver, names[6]);
  G::OnCatSaved.Unsubscribe(&receiver, names[7]);
  G::OnShelterHasNoSpace.Unsubscribe(&receiver, names[8]);
  G::OnRopeMustBeDestroyed.Unsubscribe(&receiver, names[9]);
  G::OnResourceCountChanged.Unsubscribe(&receiver, names[10]);
  G::OnBoosterCountChanged.Unsubscribe(&receiver, names[11]);
  G::OnHavenLevelChanged.Unsubscribe(&receiver, names[12]);
  G::OnCityUnlocked.Unsubscribe(&receiver, names[13]);
  G::OnCoreGameClosed.Unsubscribe(&receiver, names[14]);
  G::OnSoundChanged.Unsubscribe(&receiver, names[15]);
  // A handler still subscribed here would add a second "OnCatSaved" at the end of the list.
  G::OnCatSaved.Raise();  // nothing is left registered

  EXPECT_EQ(heard, (std::vector<std::string>{
                       "OnGameDataLoadingFinished", "OnRopesAreNotInCollision", "OnCoreGameTimerTick",
                       "OnBoosterTimerClick", "OnUserStarPointsChange", "OnTimerPauseChange",
                       "OnCatSatisfactionChanged", "OnCatSaved", "OnShelterHasNoSpace",
                       "OnRopeMustBeDestroyed rope",
                       "OnResourceCountChanged 3,-1", "OnBoosterCountChanged 2,5", "OnHavenLevelChanged 4",
                       "OnCityUnlocked 2", "OnCoreGameClosed", "OnSoundChanged off"}));
}

}  // namespace
