/*
 * Plays a figure's named animations on numbered tracks and turns them into a single pose.
 * SetAnimation and AddAnimation make entries through MakeEntry and place them as a track's current
 * entry or in its queue. AnimationUpdate moves the tracks forward in index order, then UpdatePose
 * reads the highest one that has an entry. Completion handlers run in the middle of this and may
 * change the tracks, so the state is checked again after each handler.
 */
#include "engine/anim/skeleton_animation.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"

namespace engine {

namespace {
// Entries one track may pass through in one update (queued entries shorter
// than a frame); the rest wait for the next update.
constexpr int kMaxSwitchesPerUpdate = 16;
// CurrentAnimationName returns a reference, so an idle track needs a string that outlives the
// call.
const std::string kNoName;
}  // namespace

// With duration 2 and a track time of 5, a looping entry gives 1 and a non-looping one holds at 2.
float TrackEntry::animationTime() const {
  const double d = animation_->duration;
  return static_cast<float>(loop ? std::fmod(trackTime_, d) : std::min(trackTime_, d));
}

// Negative tracks must be turned away first, which MakeEntry does. Growing the list may move the
// tracks, so don't keep the reference across another call.
SkeletonAnimation::Track& SkeletonAnimation::TrackAt(int track) {
  if (static_cast<int>(tracks_.size()) <= track) tracks_.resize(track + 1);
  return tracks_[track];
}

std::shared_ptr<TrackEntry> SkeletonAnimation::MakeEntry(int track, std::string_view name, bool loopIt) {
  const FigureAnimation* anim = figure ? figure->FindAnimation(name) : nullptr;
  if (track < 0 || !anim) {
    Log::Warning("SkeletonAnimation on \"" + gameObject().Path() + "\": " +
                 (track < 0 ? "no track " + std::to_string(track)
                            : "no animation \"" + std::string(name) + "\" in " + (figure ? figure->name() : "(no figure)")));
    return nullptr;
  }
  auto e = std::make_shared<TrackEntry>();
  e->figure_ = figure;
  // This points into the figure's data, so the entry takes the figure along with it.
  e->animation_ = anim;
  e->track_ = track;
  e->loop = loopIt;
  return e;
}

// The entry is made before the track is touched, so an unknown name leaves the current animation
// playing. The replaced entry raises no onComplete.
std::shared_ptr<TrackEntry> SkeletonAnimation::SetAnimation(int track, std::string_view name, bool loopIt) {
  auto e = MakeEntry(track, name, loopIt);
  if (!e) return nullptr;
  Track& t = TrackAt(track);
  t.queue.clear();
  t.current = e;
  return e;
}

std::shared_ptr<TrackEntry> SkeletonAnimation::AddAnimation(int track, std::string_view name, bool loopIt, float delay) {
  auto e = MakeEntry(track, name, loopIt);
  if (!e) return nullptr;
  Track& t = TrackAt(track);
  const std::shared_ptr<TrackEntry>& last = t.queue.empty() ? t.current : t.queue.back();
  // On an idle track the entry becomes current at once, and its delay is a wait that AdvanceTrack
  // counts down. For a queued entry the delay is instead a time on the previous entry's track
  // clock.
  if (!last) {
    e->delay_ = std::max(0.0f, delay);
    t.current = e;
    return e;
  }
  if (delay <= 0) {
    // After the last entry ends: a looping one at the end of the cycle it is in.
    const double d = last->duration();
    // A looping entry with duration 2 at track time 5 ends its cycle at 6, so a delay of -0.5
    // gives a start time of 5.5. A finished non-looping entry gives its present time, so the next
    // one need not wait.
    const double end = last->loop ? d * (1 + std::floor(last->trackTime_ / d)) : std::max(d, last->trackTime_);
    delay = static_cast<float>(std::max(0.0, end + delay));
  }
  e->delay_ = delay;
  t.queue.push_back(e);
  return e;
}

std::shared_ptr<TrackEntry> SkeletonAnimation::GetCurrent(int track) const {
  return track >= 0 && track < static_cast<int>(tracks_.size()) ? tracks_[track].current : nullptr;
}

const std::string& SkeletonAnimation::CurrentAnimationName(int track) const {
  auto e = GetCurrent(track);
  return e ? e->animationName() : kNoName;
}

bool SkeletonAnimation::HasAnimation(std::string_view name) const { return figure && figure->FindAnimation(name); }

void SkeletonAnimation::ClearTracks() { tracks_.clear(); }

void SkeletonAnimation::ClearTrack(int track) {
  // The slot is reset rather than removed, which keeps the numbers of the other tracks.
  if (track >= 0 && track < static_cast<int>(tracks_.size())) tracks_[track] = Track{};
}

void SkeletonAnimation::SetToSetupPose() {
  pose_ = FigurePose{};
  poseSprite_.reset();
}

// The old entries and pose sprite belong to the previous figure, so both are dropped with it.
void SkeletonAnimation::SetFigure(std::shared_ptr<const FigureData> f) {
  figure = std::move(f);
  ClearTracks();
  SetToSetupPose();
}

std::shared_ptr<Sprite> SkeletonAnimation::sprite() const {
  if (poseSprite_) return poseSprite_;
  return figure ? figure->sprite() : nullptr;
}

void SkeletonAnimation::Awake() {
  // An animation already put on track 0 before Awake is kept.
  if (!animationName.empty() && !GetCurrent(0)) SetAnimation(0, animationName, loop);
}

void SkeletonAnimation::AnimationUpdate(float dt) {
  if (!enabled()) return;
  // The size is read again on each pass, since handlers can clear or add tracks.
  for (int i = 0; i < static_cast<int>(tracks_.size()); ++i) {
    AdvanceTrack(i, dt);
    if (!isActiveAndEnabled()) return;  // a completion handler hid the figure
  }
  UpdatePose();
}

void SkeletonAnimation::AdvanceTrack(int ti, float dt) {
  double real = dt;
  for (int hop = 0; hop < kMaxSwitchesPerUpdate; ++hop) {
    if (ti >= static_cast<int>(tracks_.size())) return;  // a handler cleared the tracks
    std::shared_ptr<TrackEntry> e = tracks_[ti].current;  // held: handlers may replace it
    if (!e) return;
    const double scale = static_cast<double>(timeScale) * e->timeScale;
    double step = real * scale;
    if (e->delay_ > 0 && step > 0) {
      const double wait = std::min<double>(e->delay_, step);
      e->delay_ -= static_cast<float>(wait);
      step -= wait;
    }
    const double t0 = e->trackTime_;
    // A negative time scale holds the entry still instead of running it backwards.
    const double t1 = t0 + std::max(0.0, step);
    e->trackTime_ = t1;

    const double d = e->duration();
    // Counts the cycle ends crossed: with duration 1, going from 0.9 to 3.1 raises onComplete
    // three times. A non-looping entry raises it just once, when it passes its end.
    const long completions = e->loop ? static_cast<long>(std::floor(t1 / d) - std::floor(t0 / d))
                                     : (t0 < d && t1 >= d ? 1 : 0);
    for (long i = 0; i < completions; ++i) {
      onComplete.Raise(*e);
      if (!isActiveAndEnabled() || ti >= static_cast<int>(tracks_.size()) || tracks_[ti].current != e) return;
    }

    Track& t = tracks_[ti];
    if (t.queue.empty() || e->trackTime_ < t.queue.front()->delay_) return;
    // The next entry starts where the previous one reached its start time;
    // the rest of the frame goes to it.
    std::shared_ptr<TrackEntry> next = t.queue.front();
    t.queue.pop_front();
    // Capped at this update's step: an entry that was due long ago must not receive time from
    // earlier updates.
    const double over = std::min(e->trackTime_ - next->delay_, t1 - t0);
    // The start time has been used, and left in place it would be counted down as a wait.
    next->delay_ = 0;
    t.current = next;
    // Turned back into unscaled time because the next entry has its own timeScale.
    real = scale > 0 ? over / scale : 0;
  }
}

void SkeletonAnimation::UpdatePose() {
  for (int i = static_cast<int>(tracks_.size()) - 1; i >= 0; --i) {
    const auto& e = tracks_[i].current;
    if (!e) continue;
    const FigureAnimation& a = e->animation();
    pose_ = EvaluateFigureMotion(a.motion, e->animationTime(), a.duration, a.amplitude);
    // If this is null, sprite() falls back to the figure's own sprite.
    poseSprite_ = a.sprite;
    return;
  }
  // No track busy: the figure keeps its last pose.
}

}  // namespace engine
