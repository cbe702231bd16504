/*
 * Drives the layer switcher through its static events and checks which of the nine layers end up
 * visible. A request carries a layer, a delay and a show flag; the tests then step or advance the
 * headless runner and read back the layers' active flags, the manager's last-layer fields, the
 * music source and the shared journal of lifecycle calls. Scene, switcher and layers are built
 * anew for each test, while user data, events and the journal are reached through static
 * accessors. Tests that depend on a level therefore set it first, and the setup clears the journal
 * last.
 */
#include "game/app/ScreenManager.h"

#include <gtest/gtest.h>

#include <climits>

#include "engine/runner.h"
#include "game/app/GameTypes.h"
#include "game/audio/AudioManager.h"
#include "game/common/ScreenManagerEventManager.h"
#include "game/data/Session.h"
#include "game/data/UserContainer.h"
#include "game/data/UserCoreProgressContainer.h"
#include "support/analytics.h"
#include "support/recorder.h"

namespace {

using Params = ScreenManagerParamsModel;
using SM = ScreenManager;

// Notes whether it had a session when its layer started.
class SessionProbe : public engine::Behaviour, public SessionUser {
  ENGINE_COMPONENT(SessionProbe)
 public:
  // Sampled inside OnEnable, so it tells a session handed over before activation from one that
  // comes later. It stays false as long as the object is never enabled.
  bool hadSessionOnEnable = false;
  void OnEnable() override { hadSessionOnEnable = HasSession(); }
  template <class Self>
  static void Describe(engine::Fields<Self>& f) {
    engine::Behaviour::Describe(f);
  }
};

// Nine layers under one container, all hidden; the result layer is a template
// with a recorder on it. Music plays when the rig is ready.
struct ScreenLayers : ::testing::Test {
  engine::HeadlessRunner runner;
  AudioManager* audio = nullptr;
  ScreenManager* manager = nullptr;
  engine::GameObject* container = nullptr;
  std::vector<engine::GameObject*> layer;

  void SetUp() override {
    RegisterGameTypes();
    engine::Scene& scene = runner.scene();
    engine::GameObject& sound = scene.CreateObject("AudioManager");
    // Inactive while the component is added, so that the clip list is in place before the manager
    // wakes.
    sound.SetActive(false);
    audio = sound.AddComponent<AudioManager>();
    audio->Clips = {std::make_shared<engine::AudioClip>("theme", "", 100.0)};
    sound.SetActive(true);

    container = &scene.CreateObject("Layers");
    for (int i = 0; i < 9; ++i) {
      engine::GameObject& l = scene.CreateObject("Layer" + std::to_string(i), container);
      l.SetActive(false);
      // The label carries the layer index, so a journal entry such as L3.OnEnable belongs to layer
      // 3.
      l.AddComponent<test::Recorder>()->label = "L" + std::to_string(i);
      layer.push_back(&l);
    }
    engine::GameObject& host = scene.CreateObject("ScreenManager");
    // The switcher must not wake before its session and all nine layers are set, because waking is
    // when it hands the session to the listed layers.
    host.SetActive(false);
    manager = host.AddComponent<ScreenManager>();
    manager->session = Session::OverStores();
    for (auto* l : layer) manager->screenLayersList.emplace_back(l);
    host.SetActive(true);
    runner.Step();
    audio->PlayMusic("theme");
    // Drops whatever the setup itself recorded, so that a test can compare the whole journal.
    test::Journal().clear();
  }

  bool MusicPlaying() { return audio->GetActiveSource()->isPlaying(); }
  // With a delay of 0 the change has landed when this returns. Params takes the delay first and
  // the flag second, the reverse of the order used here.
  static void Request(Layer index, bool show, float delay = 0) {
    ScreenManagerEventManager::OnScreenLayerUpdate.Raise(index, Params(delay, show));
  }
  // Goes through the listed objects in index order, so expected lists must be ascending. A copy
  // made of the result template is a separate object and does not appear here.
  std::vector<Layer> Visible() {
    std::vector<Layer> out;
    for (int i = 0; i < 9; ++i)
      if (layer[i]->activeSelf()) out.push_back(static_cast<Layer>(i));
    return out;
  }
};

TEST_F(ScreenLayers, RequestsOutsideTheListAreIgnoredWhole) {
  // With nine entries the valid indices are 0 to 8, so these two lie just past either end.
  for (int index : {9, -1}) {
    SCOPED_TRACE(index);
    Request(static_cast<Layer>(index), false);
    Request(static_cast<Layer>(index), true);
    runner.Advance(1);
    EXPECT_TRUE(MusicPlaying());
    // No request here named Map; it is the value the field holds while no request has been taken.
    EXPECT_EQ(manager->lastLayerIndex, Layer::Map);
    EXPECT_TRUE(Visible().empty());
  }
}

TEST_F(ScreenLayers, TheRoundLayerResolvesByTheActiveLevelForShowAndHide) {
  // The requests below name CoreGame in all three cases. With level 4 active, for example, both
  // the show and the hide must act on TimerTutorial, and the last-layer fields must hold that
  // resolved layer.
  const struct {
    int level;
    Layer layer;
  } cases[] = {{1, Layer::CoreTutorial}, {4, Layer::TimerTutorial}, {5, Layer::CoreGame}};
  for (auto c : cases) {
    SCOPED_TRACE(c.level);
    UserCoreProgressContainer::Instance().SetNewActiveLevel(c.level);
    Request(Layer::CoreGame, true);
    EXPECT_EQ(Visible(), std::vector<Layer>{c.layer});
    Request(Layer::CoreGame, false);
    EXPECT_TRUE(Visible().empty());
    EXPECT_EQ(manager->lastLayerIndex, c.layer);
    EXPECT_EQ(manager->lastActiveLayer, c.layer);
  }
}

TEST_F(ScreenLayers, ADelayedChangeLandsOnTimeWhileTheMusicStopsAtOnce) {
  Request(Layer::Lobby, true, 0);
  EXPECT_EQ(Visible(), std::vector<Layer>{Layer::Lobby});  // before any frame
  EXPECT_FALSE(MusicPlaying());

  // The first show stopped the music, so it is started again to see that the delayed pair stops it
  // too.
  audio->PlayMusic("theme");
  Request(Layer::Lobby, false, Layers::SPLASH_SCREEN_DELAY);
  Request(Layer::Map, true, Layers::SPLASH_SCREEN_DELAY);
  EXPECT_FALSE(MusicPlaying());
  EXPECT_EQ(manager->lastLayerIndex, Layer::Lobby);  // as of the request
  EXPECT_NE(manager->lastActiveLayer, Layer::Lobby);  // as of the change
  // The two advances reach 0.7 s and 0.8 s after the requests, so the delayed pair has to land
  // between them.
  runner.Advance(0.7);
  EXPECT_EQ(Visible(), std::vector<Layer>{Layer::Lobby});
  runner.Advance(0.1);
  EXPECT_EQ(Visible(), std::vector<Layer>{Layer::Map});
  EXPECT_EQ(manager->lastActiveLayer, Layer::Lobby);
}

TEST_F(ScreenLayers, HideThenShowOfOneLayerRunsItsHiddenAndShownHandlingOnceEach) {
  // Covers the immediate and the delayed path. With equal delays the hide must land before the
  // show, since the reverse order would leave Map hidden.
  for (float delay : {0.0f, Layers::SPLASH_SCREEN_DELAY}) {
    SCOPED_TRACE(delay);
    // Map has to be visible first, or the hide would have nothing to turn off. The clearing below
    // then removes the calls that this activation records.
    layer[LayerIndex(Layer::Map)]->SetActive(true);
    runner.Step();
    test::Journal().clear();
    Request(Layer::Map, false, delay);
    Request(Layer::Map, true, delay);
    runner.Advance(1);
    EXPECT_EQ(Visible(), std::vector<Layer>{Layer::Map});
    EXPECT_EQ(test::Journal(), (std::vector<std::string>{"L1.OnDisable", "L1.OnEnable"}));
  }
}

// Every component of a shown layer that works on the session has the
// switcher's session before the layer starts, those under hidden children too;
// a layer that is only hidden is handed nothing.
TEST_F(ScreenLayers, AShownLayerHandsItsSessionToEveryComponentThatWorksOnIt) {
  engine::GameObject* map = layer[LayerIndex(Layer::Map)];
  // The probes are added after the switcher woke, so the hand-over made at waking has missed them
  // and only a request can still give them a session.
  auto* onLayer = map->AddComponent<SessionProbe>();
  engine::GameObject& hidden = runner.scene().CreateObject("Hidden", map);
  hidden.SetActive(false);
  auto* below = hidden.AddComponent<SessionProbe>();
  engine::GameObject* lobby = layer[LayerIndex(Layer::Lobby)];
  auto* onHiddenLayer = lobby->AddComponent<SessionProbe>();

  Request(Layer::Lobby, false);
  Request(Layer::Map, true);
  EXPECT_TRUE(onLayer->hadSessionOnEnable);
  EXPECT_EQ(onLayer->sessionHandle(), manager->session);
  EXPECT_EQ(below->sessionHandle(), manager->session);
  EXPECT_FALSE(below->hadSessionOnEnable) << "its object stays hidden";
  EXPECT_FALSE(onHiddenLayer->HasSession());
}

// A switcher that wakes hands its session to every listed layer at once: the
// loading layer is shown by device storage, not by a request.
TEST_F(ScreenLayers, AWakingSwitcherHandsItsSessionToEveryListedLayer) {
  // This layer is not in the first switcher's list, so a session can reach it only from the second
  // one.
  engine::GameObject& listed = runner.scene().CreateObject("Listed", container);
  listed.SetActive(false);
  auto* probe = listed.AddComponent<SessionProbe>();
  engine::GameObject& host = runner.scene().CreateObject("SecondSwitcher");
  host.SetActive(false);
  auto* second = host.AddComponent<ScreenManager>();
  second->session = Session::OverStores();
  second->screenLayersList.emplace_back(&listed);
  EXPECT_FALSE(probe->HasSession());
  host.SetActive(true);
  EXPECT_EQ(probe->sessionHandle(), second->session);
  listed.SetActive(true);
  EXPECT_TRUE(probe->hadSessionOnEnable);
}

// The shelter's back button reads from the session the layer the player left
// for it, as of the moment the hide took effect.
TEST_F(ScreenLayers, TheShelterNotesInTheSessionTheLayerLeftForIt) {
  // Every layer listed here is hidden already, so it is the hide request itself that marks it as
  // left. Lobby comes again after Victory, with a delay, so that a value kept from the case before
  // would be noticed.
  const struct {
    Layer left;
    float delay;
  } cases[] = {{Layer::Lobby, 0}, {Layer::Map, 0}, {Layer::Victory, 0}, {Layer::Lobby, 0.75f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(LayerIndex(c.left));
    Request(c.left, false, c.delay);
    Request(Layer::Shelter, true, c.delay);
    runner.Advance(1);
    EXPECT_EQ(manager->session->shelter.enteredFrom, c.left);
    Request(Layer::Shelter, false);
  }
}

TEST_F(ScreenLayers, TheResultLayerIsAFreshCopyOfItsTemplateOnEveryShowing) {
  engine::GameObject* tmpl = layer[LayerIndex(Layer::Victory)];
  const std::size_t siblings = container->childCount();
  // Hiding with no copy present must neither create one nor touch the template, so the child count
  // stays the same.
  Request(Layer::Victory, false);
  EXPECT_FALSE(manager->victoryScreen);
  EXPECT_EQ(container->childCount(), siblings);

  Request(Layer::Victory, true);
  engine::GameObject* first = manager->victoryScreen.get();
  ASSERT_NE(first, nullptr);
  EXPECT_NE(first, tmpl);
  EXPECT_EQ(first->parent(), container);
  EXPECT_TRUE(first->activeInHierarchy());
  EXPECT_FALSE(tmpl->activeSelf());
  // The Ref turns empty once its object is destroyed, so it can still be asked after the raw
  // pointer has gone stale.
  engine::Ref<engine::GameObject> firstRef(first);
  // Marks the first copy. The second showing must lack this child, which tells a new copy of the
  // template from a reused one.
  first->AddChild("ChangedByItsScreen");

  Request(Layer::Victory, false);
  EXPECT_FALSE(first->activeSelf());  // hidden at once
  runner.Step();
  EXPECT_FALSE(firstRef);  // and gone by the end of the frame
  EXPECT_EQ(container->childCount(), siblings);

  Request(Layer::Victory, true);
  engine::GameObject* second = manager->victoryScreen.get();
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->Find("ChangedByItsScreen"), nullptr);
  // Each copy wakes and goes as a new object; the template itself never does.
  EXPECT_EQ(test::Journal(), (std::vector<std::string>{"L3.Awake", "L3.OnEnable", "L3.OnDisable", "L3.OnDestroy",
                                                       "L3.Awake", "L3.OnEnable"}));
}

TEST_F(ScreenLayers, EveryShowingOfTheShelterCountsOneEntry) {
  // The count is kept in the user container and not in the rig. The numbers below are absolute, so
  // they hold only from a start at zero.
  ASSERT_EQ(UserContainer::Instance().GetHavenEnterCount(), 0);
  Request(Layer::Shelter, true);
  Request(Layer::Shelter, false);
  // The second showing takes the delayed path and must count just like the immediate one; the hide
  // between them adds nothing.
  Request(Layer::Shelter, true, 0.5f);
  runner.Advance(1);
  EXPECT_EQ(UserContainer::Instance().GetHavenEnterCount(), 2);
  EXPECT_EQ(test::Events(), (std::vector<std::string>{R"(haven_users {"haven_users_entered_1_times":1})",
                                                      R"(haven_users {"haven_users_entered_2_times":1})"}));
}

// A count read from the player's file may be the largest int: it stays there.
TEST_F(ScreenLayers, AShelterEntryCountAtTheLargestIntStaysThere) {
  auto user = std::make_shared<UserModel>();
  // One more than INT_MAX overflows a signed int, which is undefined in C++. The entry is still
  // reported, with the unchanged number in its name.
  user->haven_enter_count = INT_MAX;
  UserContainer::Instance().SetUserModel(user);
  Request(Layer::Shelter, true);
  runner.Advance(1);
  EXPECT_EQ(UserContainer::Instance().GetHavenEnterCount(), INT_MAX);
  EXPECT_EQ(test::Events(), (std::vector<std::string>{R"(haven_users {"haven_users_entered_2147483647_times":1})"}));
}

TEST_F(ScreenLayers, ReturnShowsTheLayerLastAskedToHide) {
  UserCoreProgressContainer::Instance().SetNewActiveLevel(1);
  // At level 1 the CoreGame hide below resolves to CoreTutorial, so that is the layer the return
  // has to bring back.
  layer[LayerIndex(Layer::CoreTutorial)]->SetActive(true);
  Request(Layer::CoreGame, false);
  Request(Layer::Map, true);
  audio->PlayMusic("theme");
  // The show flag passed here is false, yet the layer appears after 0.5 s. Map stays visible as
  // well, because a return hides nothing.
  ScreenManagerEventManager::OnReturnToLastLayer.Raise(Params(0.5f, false));
  EXPECT_FALSE(MusicPlaying());
  runner.Advance(0.6);
  EXPECT_EQ(Visible(), (std::vector<Layer>{Layer::Map, Layer::CoreTutorial}));
}

TEST_F(ScreenLayers, ADestroyedManagerHearsNothingAndItsPendingChangesNeverLand) {
  Request(Layer::Map, true, 0.5f);
  runner.scene().Destroy(&manager->gameObject());
  runner.Step();
  // Raised when the manager is gone; a subscription left behind would call into a destroyed
  // object.
  Request(Layer::Lobby, true);
  ScreenManagerEventManager::OnSplashScreenNeeded.Raise();
  runner.Advance(1);
  EXPECT_TRUE(Visible().empty());
  // The fixture subscribes nobody else, so zero means the manager has removed itself.
  EXPECT_EQ(ScreenManagerEventManager::OnScreenLayerUpdate.Count(), 0u);
  EXPECT_EQ(ScreenManagerEventManager::OnSplashScreenNeeded.Count(), 0u);
}

}  // namespace
