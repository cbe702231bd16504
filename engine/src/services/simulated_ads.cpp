#include "engine/services/simulated_ads.h"

#include <cmath>
#include <memory>

#include "engine/core/log.h"
#include "engine/object/component.h"
#include "engine/object/game_object.h"
#include "engine/object/scene.h"
#include "engine/runtime.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

namespace engine {

namespace detail {

// The network's clock: load timers are scheduled calls of this behaviour, on
// an object of its own under the scene root, so they run in the game loop.
class SimulatedAdsDriver : public Behaviour {
  ENGINE_COMPONENT(SimulatedAdsDriver)
 public:
  SimulatedAds* ads = nullptr;
  std::weak_ptr<void> adsAlive;

  void ScheduleLoad(double delay, std::uint64_t generation) {
    // Copied into locals so the scheduled call carries its own pointer and token and reads nothing
    // from this behaviour when it fires.
    SimulatedAds* target = ads;
    std::weak_ptr<void> alive = adsAlive;
    Invoke([target, alive, generation] {
      // The pointer may be used only while the token lives; once the service is gone, the load is
      // dropped silently.
      if (!alive.expired()) target->LoadFinished(generation);
    }, static_cast<float>(delay), "load");
  }
};

// The overlay's countdown, on the overlay itself: it stops with the overlay.
class SimulatedAdScreen : public Behaviour {
  ENGINE_COMPONENT(SimulatedAdScreen)
 public:
  SimulatedAds* ads = nullptr;
  std::weak_ptr<void> adsAlive;
  Ref<Text> countdown;
  double seconds = 0;

  void OnEnable() override { StartCoroutine(Countdown()); }

 private:
  void Show(int secondsLeft) {
    if (Text* t = countdown.get()) t->text = std::to_string(secondsLeft);
  }
  Routine Countdown() {
    // Whole seconds are shown; a fractional length shows its first number shorter.
    int left = static_cast<int>(std::ceil(seconds - 1e-9));
    if (left > 0) {
      Show(left);
      // The fraction is spent on the first number, so the total wait equals the configured length.
      // For 2.5 seconds, 3 shows for 0.5 s, then 2 and 1 for a second each; for 5 seconds the
      // first wait is a full second.
      const double first = seconds - (left - 1);
      co_await WaitSeconds(first);
      for (--left; left > 0; --left) {
        Show(left);
        co_await WaitSeconds(1.0);
      }
    }
    // A length of zero or less comes straight here without a wait. The token is checked again
    // because the service may have gone during the waits.
    if (!adsAlive.expired()) ads->CountdownFinished();
  }
};

}  // namespace detail

namespace {

GameObject& Stretched(Scene& scene, const std::string& name, GameObject* parent) {
  GameObject& o = scene.CreateObject(name, parent);
  auto& rt = o.transform();
  // Anchors on the parent's opposite corners with no extra size make the object fill its parent
  // and follow its size.
  rt.anchorMin = {0, 0};
  rt.anchorMax = {1, 1};
  rt.sizeDelta = {0, 0};
  return o;
}

// `key`: the string table's key of the label's text, or empty for none yet.
Text& AddLabel(Scene& scene, GameObject& parent, const std::string& name, const std::string& key, int size,
               Vec2 anchor, Vec2 position, Vec2 box) {
  GameObject& o = scene.CreateObject(name, &parent);
  auto& rt = o.transform();
  // Both anchors on one point give the label a fixed box, placed by its offset from that point.
  rt.anchorMin = rt.anchorMax = anchor;
  rt.anchoredPosition = position;
  rt.sizeDelta = box;
  auto* t = o.AddComponent<Text>();
  if (!key.empty()) t->SetKey(key);
  t->fontSize = size;
  t->color = Color::White();
  return *t;
}

}  // namespace

// The random source is seeded from the settings, so the same seed and fill rate repeat the same
// run of filled and unfilled loads.
SimulatedAds::SimulatedAds(SimulatedAdsSettings settings) : settings_(std::move(settings)), random_(settings_.seed) {}

SimulatedAds::~SimulatedAds() {
  // The scene may still run without us: take our objects out of it.
  for (Ref<GameObject>* r : {&overlay_, &driver_})
    if (GameObject* o = r->get()) {
      o->SetActive(false);
      o->scene().Destroy(o);
    }
}

void SimulatedAds::Init(const std::string& appKey, const std::vector<std::string>& adUnits) {
  // A second call changes nothing: the first key and ad units stay, and the load under way is not
  // restarted.
  if (initialized()) {
    Log::Warning("SimulatedAds: already initialised");
    return;
  }
  appKey_ = appKey;
  adUnits_ = adUnits;
  Log::Info("SimulatedAds: initialised with " + std::to_string(adUnits.size()) + " ad unit(s)");
  StartLoading();
}

void SimulatedAds::ValidateIntegration() {
  Log::Info(std::string("SimulatedAds: integration ") + (appKey_.empty() ? "has no app key" : "is valid"));
}

detail::SimulatedAdsDriver* SimulatedAds::EnsureDriver() {
  // The reference reads as empty once the scene has destroyed the object, so a new driver is then
  // made in the current scene.
  if (GameObject* o = driver_.get()) return o->GetComponent<detail::SimulatedAdsDriver>();
  Runtime* rt = Runtime::Current();
  if (!rt) return nullptr;
  GameObject& o = rt->scene().CreateObject(kDriverName);
  o.transform().sizeDelta = {0, 0};
  auto* d = o.AddComponent<detail::SimulatedAdsDriver>();
  // The pointer and its token are set before the driver is returned, because ScheduleLoad copies
  // both.
  d->ads = this;
  d->adsAlive = life_.Watch();
  driver_ = &o;
  return d;
}

void SimulatedAds::StartLoading() {
  SetState(State::Loading);
  // Each start takes a new number, which makes any load still scheduled from an earlier start
  // stale.
  const std::uint64_t generation = ++loadGeneration_;
  if (detail::SimulatedAdsDriver* d = EnsureDriver())
    d->ScheduleLoad(settings_.loadDelaySeconds, generation);
  else
    Log::Warning("SimulatedAds: no running game to load ads in");
}

void SimulatedAds::LoadFinished(std::uint64_t generation) {
  // Accepts only the newest load. If loading restarted and the number went from 4 to 5, a late
  // call carrying 4 is ignored and cannot make an ad available too soon.
  if (state_ != State::Loading || generation != loadGeneration_) return;
  // The draw lies between 0 and 1, so a fill rate of 0.25 fills about one load in four, and a rate
  // of 0 keeps loading without end. Each retry waits the full load delay again.
  const bool filled = std::uniform_real_distribution<float>(0.0f, 1.0f)(random_) < settings_.fillRate;
  if (!filled) {
    StartLoading();  // no fill this time: try again
    return;
  }
  SetState(State::Available);
}

bool SimulatedAds::IsRewardedVideoAvailable() {
  // A driver lost with an earlier scene: start loading again in this one.
  if (state_ == State::Loading && !driver_) StartLoading();
  return state_ == State::Available;
}

void SimulatedAds::SetState(State s) {
  const bool was = state_ == State::Available;
  state_ = s;
  const bool now = state_ == State::Available;
  // Raised only when availability flips, so Loading to Loading after a failed fill, or Showing to
  // Loading on close, is silent. The new state is already stored when listeners run.
  if (was != now) onAvailabilityChanged.Raise(now);
}

void SimulatedAds::ShowRewardedVideo(const std::string& placementName) {
  // The refusals below raise onShowFailed and return before anything changes, so a failed call
  // leaves the state and any ad on screen alone.
  if (state_ == State::Showing) {
    onShowFailed.Raise("An ad is already showing");
    return;
  }
  if (state_ != State::Available) {
    onShowFailed.Raise(initialized() ? "No ad is available" : "The ads service is not initialised");
    return;
  }
  if (!Runtime::Current()) {
    onShowFailed.Raise("No running game to show the ad in");
    return;
  }
  placement_ = placementName.empty() ? kDefaultPlacement : placementName;
  rewardPaid_ = false;
  // Must come before the overlay is built, since the countdown's end and the close button are
  // ignored in any other state. Listeners hear that no ad is available before the ad opens.
  SetState(State::Showing);
  BuildOverlay();
  onOpened.Raise();
  onStarted.Raise();
}

void SimulatedAds::BuildOverlay() {
  Scene& scene = Runtime::Current()->scene();
  GameObject& root = Stretched(scene, kOverlayName, nullptr);
  root.SetActive(false);  // built whole before anything on it wakes
  auto* canvas = root.AddComponent<Canvas>();
  canvas->overrideSorting = true;
  canvas->sortingOrder = settings_.sortingOrder;
  auto* shade = root.AddComponent<Image>();
  shade->color = Color{0.06f, 0.06f, 0.09f, 0.96f};
  shade->raycastTarget = true;  // nothing below gets a touch while the ad is up

  AddLabel(scene, root, "Title", "ads.title", 64, {0.5f, 0.5f}, {0, 160}, {600, 100});
  Text& count = AddLabel(scene, root, "Countdown", "", 96, {0.5f, 0.5f}, {0, 0}, {300, 140});

  GameObject& close = scene.CreateObject("CloseButton", &root);
  auto& rt = close.transform();
  // Anchors and pivot all sit on the same corner, so the button's own corner stays 24 units in
  // from the screen's on both axes at any size.
  rt.anchorMin = rt.anchorMax = rt.pivot = {1, 1};
  rt.anchoredPosition = {-24, -24};
  rt.sizeDelta = {200, 88};
  close.AddComponent<Image>()->color = Color{0.92f, 0.92f, 0.95f, 1};
  close.AddComponent<Button>()->onClick.AddListener([this, alive = life_.Watch()] {
    if (!alive.expired()) Close();
  });
  AddLabel(scene, close, "Label", "ads.close", 40, {0.5f, 0.5f}, {0, 0}, {200, 88}).color = Color{0.1f, 0.1f, 0.12f, 1};
  // Without early closing, the button stays hidden until CountdownFinished shows it.
  close.SetActive(settings_.closeEarly);

  auto* screen = root.AddComponent<detail::SimulatedAdScreen>();
  screen->ads = this;
  screen->adsAlive = life_.Watch();
  screen->countdown = &count;
  // Read by the countdown when the overlay is enabled, so it has to be set while the root is still
  // inactive.
  screen->seconds = settings_.countdownSeconds;

  // The references are stored before the root wakes, so code that runs on waking can already find
  // the parts it hides, shows or removes.
  overlay_ = &root;
  closeButton_ = &close;
  countdown_ = &count.gameObject();
  root.SetActive(true);
}

void SimulatedAds::CountdownFinished() {
  if (state_ != State::Showing || rewardPaid_) return;
  // Marked before the event goes out, so a repeated call, even from a listener, cannot pay twice
  // for one showing.
  rewardPaid_ = true;
  if (GameObject* c = countdown_.get()) c->SetActive(false);
  // The reward is paid here and not on close; from now on the ad can be closed whatever the
  // early-close setting says. An ad closed sooner ends with no reward event.
  if (GameObject* b = closeButton_.get()) b->SetActive(true);
  onRewarded.Raise(AdPlacement{placement_, settings_.rewardName, settings_.rewardAmount});
}

void SimulatedAds::RemoveOverlay() {
  if (GameObject* o = overlay_.get()) {
    o->SetActive(false);  // stops the countdown and takes no more touches
    o->scene().Destroy(o);
  }
  // Cleared at once, so later calls do not reach objects already handed over for destruction.
  overlay_.Reset();
  closeButton_.Reset();
  countdown_.Reset();
}

void SimulatedAds::Close() {
  // A second tap, or a call with no ad up, does nothing, so each showing raises its closing events
  // once.
  if (state_ != State::Showing) return;
  RemoveOverlay();
  // The next load starts before the events go out, so a listener that asks for another ad sees the
  // Loading state and not the old showing.
  StartLoading();
  onEnded.Raise();
  onClosed.Raise();
}

}  // namespace engine
