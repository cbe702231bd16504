// The start-up screens driven headless: the loading bar and the switch away
// from it, the policy screen, the intro comics.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/object/scene.h"
#include "engine/runner.h"
#include "engine/services/ads.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"
#include "game/app/ComicsController.h"
#include "game/app/GameTypes.h"
#include "game/app/LoadingController.h"
#include "game/app/PolicyScript.h"
#include "game/app/ScreenManager.h"
#include "game/audio/AudioManager.h"
#include "game/common/ScreenManagerEventManager.h"
#include "game/data/CatsConfig.h"
#include "game/data/CurDeviceWorkerEventManager.h"
#include "game/data/Session.h"
#include "game/data/UserContainer.h"
#include "game/data/UserCoreProgressContainer.h"

namespace {

using SM = ScreenManager;

// Counts the fixed steps that began with the bar already full. Added before
// the loading screen, so within one fixed step it runs first.
class FullStepsProbe : public engine::Behaviour {
  ENGINE_COMPONENT(FullStepsProbe)
 public:
  // Empty until the loading screen is built, and nothing is counted while it is.
  engine::Ref<LoadingController> loader;
  int stepsSinceFull = 0;
  void FixedUpdate() override {
    if (loader && loader->startLoaderFinished) ++stepsSinceFull;
  }
};

// One layer request as the event delivered it, together with the probe's count at that moment, so
// that a test can check when a request came as well as what it asked.
struct Request {
  Layer layer;
  float delay;
  bool show;
  int stepsSinceFull;
  // The delays are compared exactly, which works as long as both sides carry the same float
  // constant unchanged.
  bool operator==(const Request& o) const {
    return layer == o.layer && delay == o.delay && show == o.show && stepsSinceFull == o.stepsSinceFull;
  }
};

// Lets gtest print a request in words when a comparison fails.
std::ostream& operator<<(std::ostream& os, const Request& r) {
  return os << (r.show ? "show " : "hide ") << LayerIndex(r.layer) << " after " << r.delay << " s (full for " << r.stepsSinceFull
            << " steps)";
}

// Puts the fake ads into the runtime while the caller keeps its own handle to read the recorded
// calls.
engine::Runtime::Options WithAds(std::shared_ptr<engine::FakeAds> ads) {
  engine::Runtime::Options o;
  o.services.ads = std::move(ads);
  return o;
}

// Puts a new user and new round progress into the two shared containers, replacing what an earlier
// test left there. The comics flag is set every time, so finding it cleared later shows that
// closing the comics did it.
void StoreUser(bool policyAccepted, int maxLevel, int activeLevel, bool sound = true) {
  auto user = std::make_shared<UserModel>();
  user->is_policy_accepted = policyAccepted;
  user->is_comics_active = true;
  user->sound_active = sound;
  UserContainer::Instance().SetUserModel(user);
  UserCoreProgressModel core;
  core.max_level = maxLevel;
  core.active_level = activeLevel;
  UserCoreProgressContainer::Instance().SetUserModel(core);
}

// One scene with the layer switcher, its nine layers (full-screen, hidden), a
// splash, an audio manager, and the analytics and layer requests at hand.
struct World {
  // The order of these members matters: the ads must exist before the runner takes them in its
  // options, and the scene reference is bound to the finished runner.
  std::shared_ptr<engine::FakeAds> ads = std::make_shared<engine::FakeAds>();
  engine::HeadlessRunner runner{WithAds(ads)};
  engine::Scene& scene = runner.scene();
  FullStepsProbe* probe = nullptr;
  ScreenManager* screens = nullptr;
  engine::GameObject* splash = nullptr;
  std::vector<engine::GameObject*> layers;
  std::vector<Request> requests;
  int splashes = 0;

  World() {
    RegisterGameTypes();
    probe = scene.CreateObject("Probe").AddComponent<FullStepsProbe>();
    engine::GameObject& audio = scene.CreateObject("Audio");
    audio.SetActive(false);
    auto* manager = audio.AddComponent<AudioManager>();
    for (const char* clip : {"comics_theme", "comics_tap", "standard_button"})
      manager->Clips.push_back(std::make_shared<engine::AudioClip>(clip, "", 5.0));
    audio.SetActive(true);

    splash = &scene.CreateObject("Splash");
    splash->SetActive(false);
    engine::GameObject& host = scene.CreateObject("Screens");
    screens = host.AddComponent<ScreenManager>();
    screens->session = Session::OverStores();
    screens->splashScreen = splash;
    // Runs up to and including Policy, so that a layer's place in both lists equals its
    // LayerIndex. The lookups in the tests rely on that.
    for (int i = 0; i <= LayerIndex(Layer::Policy); ++i) {
      engine::GameObject& layer = scene.CreateObject("Layer" + std::to_string(i));
      // Anchors in opposite corners with no extra size stretch the layer over its whole parent
      // area, so widget positions count from its middle.
      layer.transform().anchorMin = {0, 0};
      layer.transform().anchorMax = {1, 1};
      layer.transform().sizeDelta = {0, 0};
      layer.SetActive(false);
      layers.push_back(&layer);
      screens->screenLayersList.emplace_back(&layer);
    }
    ScreenManagerEventManager::OnScreenLayerUpdate.Subscribe(this, &World::OnRequest);
    ScreenManagerEventManager::OnSplashScreenNeeded.Subscribe(this, &World::OnSplash);
  }
  // The static events outlive the world and hold a pointer to it, so both subscriptions must go
  // here. A copy would unsubscribe without ever having subscribed, which is why copying is deleted
  // below.
  ~World() {
    ScreenManagerEventManager::OnScreenLayerUpdate.Unsubscribe(this, &World::OnRequest);
    ScreenManagerEventManager::OnSplashScreenNeeded.Unsubscribe(this, &World::OnSplash);
  }
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  void OnRequest(Layer layer, ScreenManagerParamsModel p) {
    requests.push_back({layer, p.delaySeconds, p.isActive, probe->stepsSinceFull});
  }
  void OnSplash() { ++splashes; }

  // Analytics events as "group name", taken out of the record.
  std::vector<std::string> TakeEvents() {
    // The cast is unchecked and relies on the headless runtime supplying the recording analytics.
    auto& rec = static_cast<engine::RecordingAnalytics&>(*runner.runtime().services().analytics);
    std::vector<std::string> out;
    // Keeps only the name of the first parameter and drops its value; front() needs at least one
    // parameter on every event.
    for (const auto& e : rec.events) out.push_back(e.name + " " + e.params.entries().front().first);
    // Emptied after reading, so each call returns just the events sent since the one before.
    rec.events.clear();
    return out;
  }

  engine::GameObject& Widget(engine::GameObject& parent, const std::string& name, engine::Vec2 pos,
                             engine::Vec2 size = {160, 80}) {
    engine::GameObject& o = parent.AddChild(name);
    o.transform().anchoredPosition = pos;
    o.transform().sizeDelta = size;
    return o;
  }
  engine::Button* MakeButton(engine::GameObject& parent, const std::string& name, engine::Vec2 pos,
                             engine::Vec2 size = {160, 80}) {
    engine::GameObject& o = Widget(parent, name, pos, size);
    o.AddComponent<engine::Image>();
    return o.AddComponent<engine::Button>();
  }
  // Sends a tap to the component's position instead of calling its handler, so the widget must be
  // active and uncovered at that point.
  void Tap(const engine::Component& c) { runner.Tap(c.transform().position()); }

  // The loading screen as the scene sets it up: an empty bar and its label,
  // shown before device storage hands the data over.
  engine::Image* bar = nullptr;
  engine::Text* label = nullptr;
  // Call this while the layer is still hidden. The bar, the label and the session are then set
  // before the loading screen starts, and the test chooses the moment of showing.
  LoadingController* BuildLoading() {
    engine::GameObject& layer = *layers[LayerIndex(Layer::Loading)];
    bar = Widget(layer, "Bar", {0, 0}, {600, 40}).AddComponent<engine::Image>();
    bar->imageType = engine::Image::Type::Filled;
    bar->SetFillAmount(0);
    label = Widget(layer, "Label", {0, -80}, {600, 60}).AddComponent<engine::Text>();
    auto* loader = layer.AddComponent<LoadingController>();
    loader->HandSession(screens->session);  // the switcher woke before this layer was made
    loader->fill = bar;
    loader->progressBarLabel = label;
    // From here on the probe can see the loader's finished flag and count fixed steps against it.
    probe->loader = loader;
    return loader;
  }
  // Plays the part of device storage. A test that leaves this call out sees the loading screen
  // still waiting for its data.
  static void HandOverData() { CurDeviceWorkerEventManager::OnDataLoaded.Raise("", "", "", "", "", "", ""); }
};

// --- loading -----------------------------------------------------------------

TEST(LoadingScreen, BarStepsEveryTenthOfASecondWithItsLabelsAndIsFullAfterOneSecond) {
  World w;
  StoreUser(false, 1, 1);
  LoadingController* loader = w.BuildLoading();
  w.layers[LayerIndex(Layer::Loading)]->SetActive(true);
  const char* kTangle = "Распутываем нитки...";
  const char* kKittens = "Чешем котят...";
  const char* kBags = "Шуршим пакетами...";
  // One label for each tenth of the bar: the text changes at the third step and again at the
  // sixth.
  const char* expected[] = {kTangle, kTangle, kKittens, kKittens, kKittens, kBags, kBags, kBags, kBags, kBags};

  // Shifts the checks to the middle between two bar steps, away from the edges. Step 1 is read at
  // 0.05 s with the bar at 0.1, and step 10 at 0.95 s with the bar at 1.
  w.runner.Advance(0.05);
  for (int step = 1; step <= 10; ++step) {
    SCOPED_TRACE("step " + std::to_string(step));
    EXPECT_NEAR(w.bar->fillAmount(), step / 10.0f, 1e-5f);
    EXPECT_EQ(w.label->text, expected[step - 1]);
    EXPECT_FALSE(loader->startLoaderFinished);
    // There is no advance after the tenth check, so the bar can be seen full while the finished
    // flag is still unset.
    if (step < 10) w.runner.Advance(0.1);
  }
  // Compared exactly, unlike the steps above, because a full bar has to be 1 and not merely close
  // to it.
  EXPECT_EQ(w.bar->fillAmount(), 1.0f) << "ten steps of 0.1 make a full bar";
  w.runner.Advance(0.1);  // 1.05 s after showing
  EXPECT_TRUE(loader->startLoaderFinished);
  EXPECT_EQ(w.label->text, kBags);
  EXPECT_TRUE(w.requests.empty()) << "the data never came";
}

TEST(LoadingScreen, SwitchIsAskedOnEachFixedStepAfterTheBarIsFullUntilTheLayerHides) {
  World w;
  StoreUser(false, 1, 1);
  LoadingController* loader = w.BuildLoading();
  w.layers[LayerIndex(Layer::Loading)]->SetActive(true);
  // The data comes at the very start, so the full bar is the last condition to be met and the
  // requests can be timed against it.
  World::HandOverData();
  ASSERT_TRUE(loader->startDataLoaded);

  ASSERT_TRUE(w.runner.RunUntil([&] { return !w.requests.empty(); }, 3.0));
  // The first pair comes on the very first fixed step after the bar was
  // declared full, never before.
  ASSERT_GE(w.requests.size(), 2u);
  // The 1 at the end is the probe's count in the same fixed step. A 0 would mean a request raised
  // before the bar was declared full.
  EXPECT_EQ(w.requests[0], (Request{Layer::Loading, 0.5f, false, 1}));
  EXPECT_EQ(w.requests[1], (Request{Layer::Policy, 0.5f, true, 1}));

  w.runner.Advance(1.0);
  EXPECT_FALSE(w.layers[LayerIndex(Layer::Loading)]->activeInHierarchy());
  EXPECT_TRUE(w.layers[LayerIndex(Layer::Policy)]->activeInHierarchy());
  // Then one identical pair per fixed step, up to the step the layer hid.
  ASSERT_EQ(w.requests.size() % 2, 0u);
  const int pairs = static_cast<int>(w.requests.size() / 2);
  EXPECT_GT(pairs, 10) << "half a second of fixed steps";
  // Each pair hides Loading and then shows the next layer. The count grows by one per fixed step,
  // so pair i carries i + 1, and a skipped or doubled step would break the sequence.
  for (int i = 0; i < pairs; ++i) {
    EXPECT_EQ(w.requests[2 * i], (Request{Layer::Loading, 0.5f, false, i + 1}));
    EXPECT_EQ(w.requests[2 * i + 1], (Request{Layer::Policy, 0.5f, true, i + 1}));
  }
  const std::size_t settled = w.requests.size();
  w.runner.Advance(0.5);
  EXPECT_EQ(w.requests.size(), settled) << "a hidden loading screen asks nothing";
  EXPECT_EQ(w.splashes, 0);
}

TEST(LoadingScreen, NextScreenFollowsPolicyThenHighestLevel) {
  struct Case {
    bool accepted;
    int maxLevel;
    Layer layer;
  };
  // The policy comes first: without acceptance even level 30 leads to it. Once it is accepted, the
  // border lies between highest level 4, which goes to the round, and 5, which goes to the lobby.
  const Case cases[] = {
      {false, 1, Layer::Policy},    {false, 30, Layer::Policy},
      {true, 1, Layer::CoreGame},  {true, 4, Layer::CoreGame},
      {true, 5, Layer::Lobby},      {true, 61, Layer::Lobby},
  };
  World w;
  LoadingController* loader = w.BuildLoading();
  for (const Case& c : cases) {
    SCOPED_TRACE("accepted " + std::to_string(c.accepted) + ", max level " + std::to_string(c.maxLevel));
    StoreUser(c.accepted, c.maxLevel, c.maxLevel);
    w.requests.clear();
    // Called directly, with the layer hidden and the bar empty, so the probe's count stays 0 in
    // both requests. One loader serves all cases, as the choice is made from the stored user on
    // each call.
    loader->ScreenManagerWork();
    EXPECT_EQ(w.requests, (std::vector<Request>{{Layer::Loading, 0.5f, false, 0}, {c.layer, 0.5f, true, 0}}));
  }
}

TEST(LoadingScreen, ReturningPlayerAtLevelFourLandsOnTheTimerTutorialLayer) {
  World w;
  StoreUser(true, 4, 4);
  LoadingController* loader = w.BuildLoading();
  w.layers[LayerIndex(Layer::Loading)]->SetActive(true);
  World::HandOverData();
  ASSERT_TRUE(w.runner.RunUntil([&] { return !w.requests.empty(); }, 3.0));
  // The loading screen asks for the general round layer; it is the switcher that turns this into
  // TimerTutorial, because the active level is 4.
  EXPECT_EQ(w.requests[1].layer, Layer::CoreGame);

  // The switch is due 0.5 s after the first request, so it must not have happened at 0.45 s and
  // must be complete at 0.55 s.
  w.runner.Advance(0.45);
  EXPECT_FALSE(w.layers[LayerIndex(Layer::TimerTutorial)]->activeInHierarchy());
  EXPECT_TRUE(w.layers[LayerIndex(Layer::Loading)]->activeInHierarchy());
  w.runner.Advance(0.1);
  EXPECT_TRUE(w.layers[LayerIndex(Layer::TimerTutorial)]->activeInHierarchy());
  EXPECT_FALSE(w.layers[LayerIndex(Layer::CoreGame)]->activeInHierarchy());
  EXPECT_FALSE(w.layers[LayerIndex(Layer::Loading)]->activeInHierarchy());
  EXPECT_TRUE(loader->startLoaderFinished);
}

TEST(LoadingScreen, StartCountsTheLoadInitialisesAdsAndMutesWhenTheStoredFlagIsOff) {
  for (bool soundOn : {true, false}) {
    SCOPED_TRACE(soundOn ? "sound on" : "sound off");
    // Built inside the loop, so that each flag value gets its own loading screen and audio
    // manager, and one load is counted per pass.
    World w;
    StoreUser(false, 1, 1, soundOn);
    w.BuildLoading();
    w.layers[LayerIndex(Layer::Loading)]->SetActive(true);
    w.runner.Step();
    EXPECT_EQ(w.TakeEvents(), (std::vector<std::string>{"tutorials tutorials_loading",
                                                        "new_users new_users_tutorials_loading"}));
    ASSERT_FALSE(w.ads->calls.empty());
    EXPECT_EQ(w.ads->calls.front(), "Init");
    EXPECT_EQ(AudioManager::Instance().IsSoundActive(), soundOn);
    // Muting must follow the stored flag without writing the opposite value back to it.
    EXPECT_EQ(UserContainer::Instance().GetSound(), soundOn);
    w.runner.Advance(0.5);
    EXPECT_EQ(AudioManager::Instance().IsSoundActive(), soundOn) << "toggled once, not on every frame";
  }
}

TEST(LoadingScreen, StaysSubscribedWhileHiddenAndLetsGoWhenDestroyed) {
  World w;
  StoreUser(false, 1, 1);
  // Others may be subscribed already, so the later counts are compared with this one and not with
  // zero.
  const std::size_t before = CurDeviceWorkerEventManager::OnDataLoaded.Count();
  LoadingController* loader = w.BuildLoading();
  engine::GameObject& layer = *w.layers[LayerIndex(Layer::Loading)];
  layer.SetActive(true);
  // Shown once so that it starts and subscribes, then hidden before the data arrives.
  layer.SetActive(false);
  World::HandOverData();
  EXPECT_TRUE(loader->startDataLoaded) << "a hidden loading screen still takes the data";
  layer.SetActive(true);
  EXPECT_EQ(CurDeviceWorkerEventManager::OnDataLoaded.Count(), before + 1) << "showing again does not subscribe twice";
  w.scene.Destroy(&layer);
  w.runner.Step();
  EXPECT_EQ(CurDeviceWorkerEventManager::OnDataLoaded.Count(), before);
  World::HandOverData();  // nobody left to call
}

TEST(LoadingScreen, PawShowsItsEllipseASecondLaterAndAClickSwitchesAtOnce) {
  World w;
  StoreUser(true, 7, 7);
  LoadingController* loader = w.BuildLoading();
  engine::GameObject& layer = *w.layers[LayerIndex(Layer::Loading)];
  loader->paw = w.MakeButton(layer, "Paw", {0, 300});
  loader->paw->gameObject().SetActive(false);
  engine::GameObject& ellipse = w.Widget(layer, "Ellipse", {0, 450});
  ellipse.SetActive(false);
  loader->ellipse = &ellipse;
  layer.SetActive(true);
  w.runner.Step();
  // Removes the events of the load, so that those of the click can be compared alone.
  w.TakeEvents();

  ASSERT_TRUE(layer.SendMessage("ShowPaw"));
  EXPECT_TRUE(loader->paw->gameObject().activeSelf());
  // The ellipse is due one second after ShowPaw: still hidden at 0.9 s, visible at 1.1 s.
  w.runner.Advance(0.9);
  EXPECT_FALSE(ellipse.activeSelf());
  w.runner.Advance(0.2);
  EXPECT_TRUE(ellipse.activeSelf());

  // Without the data no switch can have been asked for yet, so the two requests below come from
  // the click alone.
  ASSERT_FALSE(loader->startDataLoaded);
  ASSERT_TRUE(w.requests.empty());
  w.Tap(*loader->paw);
  EXPECT_EQ(w.TakeEvents(), (std::vector<std::string>{"tutorials tutorials_give_me_five_clicked",
                                                      "new_users new_users_give_me_five_clicked"}));
  ASSERT_EQ(w.requests.size(), 2u) << "no wait for the data or the bar";
  EXPECT_EQ(w.requests[1].layer, Layer::Lobby);
}

// --- policy ------------------------------------------------------------------

struct PolicyRig {
  PolicyScript* script;
  engine::Toggle* box;
  engine::Text* hi;
};

// Call this before the layer is shown, because the screen binds its buttons on every showing and
// needs the fields set by then.
PolicyRig BuildPolicy(World& w) {
  engine::GameObject& layer = *w.layers[LayerIndex(Layer::Policy)];
  auto* script = layer.AddComponent<PolicyScript>();
  script->HandSession(w.screens->session);
  engine::GameObject& boxObject = w.Widget(layer, "Agree", {-200, 0}, {80, 80});
  boxObject.AddComponent<engine::Image>();
  auto* box = boxObject.AddComponent<engine::Toggle>();
  script->PolicyChecked = box;
  script->PolicyPlayBtn = w.MakeButton(layer, "Play", {0, -300});
  script->PolicyTextBtn = w.MakeButton(layer, "PolicyText", {100, 0});
  auto* hi = w.Widget(layer, "Hi", {0, 300}, {600, 100}).AddComponent<engine::Text>();
  // Any text other than the prompt will do; the test has to see that pressing play replaces it.
  hi->text = "Привет!";
  script->HiText = hi;
  return {script, box, hi};
}

TEST(PolicyScreen, UntickedPlayPromptsAndStaysTickedPlayAcceptsAndSwitchesUnderTheSplash) {
  World w;
  StoreUser(false, 1, 1);
  PolicyRig p = BuildPolicy(w);
  engine::GameObject& layer = *w.layers[LayerIndex(Layer::Policy)];
  const std::vector<std::string> accept{"tutorials tutorials_policy_accept", "new_users new_users_policy_accept"};

  // Shown twice: each showing counts a load and rebinds, so one press acts once.
  for (int showing = 0; showing < 2; ++showing) {
    // Does nothing on the first pass, where the layer is hidden already; on the second it makes
    // the next line a new showing.
    layer.SetActive(false);
    layer.SetActive(true);
    w.runner.Step();
  }
  EXPECT_EQ(w.TakeEvents(), (std::vector<std::string>{"tutorials tutorials_policy_load", "new_users new_users_policy_load",
                                                      "tutorials tutorials_policy_load", "new_users new_users_policy_load"}));

  w.Tap(*p.script->PolicyPlayBtn);
  EXPECT_EQ(p.hi->text, "Чтобы играть, примите\n политику безопасности");
  EXPECT_EQ(p.hi->text, "Чтобы играть, примите\n политику безопасности");
  EXPECT_EQ(w.TakeEvents(), accept);
  EXPECT_FALSE(UserContainer::Instance().IsPolicyAccepted());
  // Longer than the splash delay, so that a switch started by the unticked press would have shown
  // by now.
  w.runner.Advance(1.0);
  EXPECT_TRUE(w.requests.empty());
  EXPECT_EQ(w.splashes, 0);
  EXPECT_TRUE(layer.activeInHierarchy());

  w.Tap(*p.box);
  // Without a ticked box the next press would only prompt again, and the checks after it would say
  // nothing about accepting.
  ASSERT_TRUE(p.box->isOn());
  w.Tap(*p.script->PolicyPlayBtn);
  EXPECT_EQ(w.TakeEvents(), accept);
  EXPECT_TRUE(UserContainer::Instance().IsPolicyAccepted());
  // This world has no loading screen for the probe to watch, so the counts are 0. The stored
  // highest level is 1, which is why the round is asked for and not the lobby.
  EXPECT_EQ(w.requests, (std::vector<Request>{{Layer::Policy, Layers::SPLASH_SCREEN_DELAY, false, 0},
                                              {Layer::CoreGame, Layers::SPLASH_SCREEN_DELAY, true, 0}}));
  EXPECT_EQ(w.splashes, 1);
  EXPECT_TRUE(w.splash->activeSelf());
  // Just past the splash delay, so both layer changes have landed.
  w.runner.Advance(0.8);
  EXPECT_FALSE(layer.activeInHierarchy());
  EXPECT_TRUE(w.layers[LayerIndex(Layer::CoreTutorial)]->activeInHierarchy()) << "level 1 plays on the core tutorial";
}

TEST(PolicyScreen, TextButtonOpensThePolicyPageInTheBrowser) {
  World w;
  StoreUser(false, 1, 1);
  PolicyRig p = BuildPolicy(w);
  std::vector<std::string> opened;
  // Another unchecked cast, resting on the headless runner's application service being the desktop
  // one. Replacing its opener catches the address instead of starting a browser.
  auto& app = static_cast<engine::DesktopApplication&>(*w.runner.runtime().services().app);
  app.urlOpener = [&](const std::string& url) { opened.push_back(url); };
  w.layers[LayerIndex(Layer::Policy)]->SetActive(true);
  w.runner.Step();
  w.Tap(*p.script->PolicyTextBtn);
  ASSERT_EQ(opened, (std::vector<std::string>{CatsConfig::App::PRIVACY_POLICY_URL()}));
  // The comparison above would also pass with an empty address on both sides, so this rules that
  // out.
  EXPECT_FALSE(opened.front().empty());
}

// --- comics ------------------------------------------------------------------

struct ComicsRig {
  // The only handle here that can be asked after the comics close. The container is destroyed then
  // with everything under it, which leaves the plain pointers below stale.
  engine::Ref<engine::GameObject> container;
  ComicsController* comics;
  engine::Button* skip;
  engine::Text* skipLabel;
  engine::Button* wrapper;
  std::vector<engine::GameObject*> pages;

  std::vector<bool> Visible() const {
    std::vector<bool> out;
    for (auto* p : pages) out.push_back(p->activeSelf());
    return out;
  }
};

// Three pages, all left visible by the scene, under a full-screen tap area;
// the skip button pinned to the lower right corner above it.
ComicsRig BuildComics(World& w) {
  engine::GameObject& lobby = *w.layers[LayerIndex(Layer::Lobby)];
  // Shown directly and not by a request, so the request list stays empty. The container below it
  // starts hidden, and the comics begin when a test activates it.
  lobby.SetActive(true);
  engine::GameObject& container = w.Widget(lobby, "ComicsContainer", {0, 0}, {720, 1280});
  container.SetActive(false);
  engine::GameObject& object = w.Widget(container, "Comics", {0, 0}, {720, 1280});
  ComicsRig c;
  c.container = &container;
  c.comics = object.AddComponent<ComicsController>();
  c.comics->HandSession(w.screens->session);  // as the round layer it comes in is handed it
  // The pages go in by reading order, since activePage is an index into this list.
  for (int i = 1; i <= 3; ++i) {
    c.pages.push_back(&w.Widget(object, "Page" + std::to_string(i), {0, 0}, {720, 1280}));
    c.comics->pages.emplace_back(c.pages.back());
  }
  // Sibling order decides what a tap hits: made after the pages, this area catches taps on them,
  // and the skip button made after it stays reachable on top.
  c.wrapper = w.MakeButton(object, "Pages", {0, 0}, {720, 1280});
  c.skip = w.MakeButton(object, "Skip", {-20, 20}, {200, 80});
  engine::RectTransform& rt = c.skip->transform();
  // With anchors and pivot all in the lower right corner, the position of -20, 20 is an inset from
  // that corner.
  rt.anchorMin = rt.anchorMax = {1, 0};
  rt.pivot = {1, 0};
  c.skipLabel = c.skip->gameObject().AddChild("Label").AddComponent<engine::Text>();
  c.skipLabel->text = "Пропустить";
  c.comics->skipButton = c.skip;
  c.comics->pagesWrapper = c.wrapper;
  return c;
}

void TapPage(World& w) {
  w.runner.Tap({100, 600});  // clear of the skip button
}

TEST(IntroComics, EachTapTurnsAPageTheLastRenamesSkipAndThePastLastStartsLevelOne) {
  World w;
  StoreUser(true, 1, 1);
  ComicsRig c = BuildComics(w);
  c.container->SetActive(true);
  w.runner.Step();
  EXPECT_EQ(w.TakeEvents(), (std::vector<std::string>{"tutorials tutorials_give_me_five_loaded",
                                                      "new_users new_users_give_me_five_loaded",
                                                      "tutorials tutorials_comics_page_1_loaded"}));
  EXPECT_EQ(c.Visible(), (std::vector<bool>{true, false, false}));
  // This pointer may be used after the comics close, because the audio manager lives outside their
  // container.
  engine::AudioSource* music = AudioManager::Instance().GetActiveSource();
  ASSERT_TRUE(music->clip);
  EXPECT_EQ(music->clip->name(), "comics_theme");
  EXPECT_TRUE(music->isPlaying());

  TapPage(w);
  // activePage counts from 0 while the event names count from 1, so index 1 goes with
  // page_2_loaded.
  EXPECT_EQ(c.comics->activePage, 1);
  EXPECT_EQ(c.Visible(), (std::vector<bool>{false, true, false}));
  EXPECT_EQ(c.skipLabel->text, "Пропустить");
  // The new page's load is reported before the click on the page that was left.
  EXPECT_EQ(w.TakeEvents(), (std::vector<std::string>{"tutorials tutorials_comics_page_2_loaded",
                                                      "tutorials tutorials_comics_page_1_clicked"}));

  TapPage(w);
  EXPECT_EQ(c.Visible(), (std::vector<bool>{false, false, true}));
  EXPECT_EQ(c.skipLabel->text, "Играть");
  // On the last page the button leaves its corner: with anchors and pivot at one half and no
  // offset it sits in the middle of its parent.
  const engine::RectTransform& rt = c.skip->transform();
  EXPECT_EQ(rt.anchorMin, (engine::Vec2{0.5f, 0.5f}));
  EXPECT_EQ(rt.anchorMax, (engine::Vec2{0.5f, 0.5f}));
  EXPECT_EQ(rt.pivot, (engine::Vec2{0.5f, 0.5f}));
  EXPECT_EQ(rt.anchoredPosition, (engine::Vec2{0, 0}));
  EXPECT_EQ(w.TakeEvents(), (std::vector<std::string>{"tutorials tutorials_comics_page_3_loaded",
                                                      "tutorials tutorials_comics_page_2_clicked"}));
  EXPECT_TRUE(w.requests.empty());

  // Any level but 1 serves here. Closing must set the level back to 1, and without that CoreGame
  // would not resolve to CoreTutorial below.
  UserCoreProgressContainer::Instance().SetNewActiveLevel(9);
  TapPage(w);
  EXPECT_TRUE(w.TakeEvents().empty()) << "closing sends no page events";
  // Both delays are 0, so the layers have already changed when the tap returns and no advance is
  // needed before checking them.
  EXPECT_EQ(w.requests, (std::vector<Request>{{Layer::Lobby, 0, false, 0}, {Layer::CoreGame, 0, true, 0}}));
  EXPECT_EQ(UserCoreProgressContainer::Instance().GetActiveLevel(), 1);
  EXPECT_FALSE(UserContainer::Instance().IsComicsActive());
  EXPECT_FALSE(c.container) << "the whole container is gone";
  EXPECT_FALSE(music->isPlaying());
  EXPECT_FALSE(w.layers[LayerIndex(Layer::Lobby)]->activeInHierarchy());
  EXPECT_TRUE(w.layers[LayerIndex(Layer::CoreTutorial)]->activeInHierarchy());
}

TEST(IntroComics, SkipOnTheFirstPageClosesAtOnce) {
  World w;
  StoreUser(true, 1, 1);
  ComicsRig c = BuildComics(w);
  c.container->SetActive(true);
  w.runner.Step();
  // Drops the events of the opening page, so that the list below holds only what skipping sends.
  w.TakeEvents();

  w.Tap(*c.skip);
  // Skipping sends a single event of its own and none for the page it leaves; the rest of the
  // closing matches a tap past the last page.
  EXPECT_EQ(w.TakeEvents(), (std::vector<std::string>{"tutorials tutorials_comics_skip_clicked"}));
  EXPECT_EQ(w.requests, (std::vector<Request>{{Layer::Lobby, 0, false, 0}, {Layer::CoreGame, 0, true, 0}}));
  EXPECT_FALSE(UserContainer::Instance().IsComicsActive());
  EXPECT_FALSE(c.container);
  EXPECT_TRUE(w.layers[LayerIndex(Layer::CoreTutorial)]->activeInHierarchy());
}

}  // namespace
