#pragma once
// A skeletal figure on an object: numbered tracks, each playing one of the
// figure's animations (a track entry) with more queued behind it. Entries
// advance in AnimationUpdate by the frame time × the component's timeScale ×
// the entry's timeScale. An entry completes each time it reaches the end of a
// cycle (every loop of a looping entry; once for one that does not loop, which
// then holds its last pose and stays current); onComplete hears every
// completion. The renderer draws the current sprite with the current pose.
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/figure.h"
#include "engine/core/channel.h"
#include "engine/object/component.h"
#include "engine/object/game_object.h"

namespace engine {

class TrackEntry {
 public:
  float timeScale = 1;
  bool loop = false;

  const std::string& animationName() const { return animation_->name; }
  const FigureAnimation& animation() const { return *animation_; }
  int trackIndex() const { return track_; }
  float duration() const { return animation_->duration; }
  // Seconds played at the entry's own pace, from its start (waiting excluded).
  float trackTime() const { return static_cast<float>(trackTime_); }
  // Queued: the previous entry's track time at which this one starts.
  // Current: seconds it still waits before it starts moving.
  float delay() const { return delay_; }
  // Seconds into the current cycle (a finished entry that does not loop stays at its duration).
  float animationTime() const;
  bool isComplete() const { return trackTime_ >= animation_->duration; }

 private:
  friend class SkeletonAnimation;
  std::shared_ptr<const FigureData> figure_;  // keeps animation_ alive
  const FigureAnimation* animation_ = nullptr;
  int track_ = 0;
  double trackTime_ = 0;
  float delay_ = 0;
};

class SkeletonAnimation : public Behaviour {
  ENGINE_COMPONENT(SkeletonAnimation)
 public:
  std::shared_ptr<const FigureData> figure;
  std::string animationName;  // started on track 0 when the object wakes, if set
  bool loop = true;           // for animationName
  float timeScale = 1;        // multiplies every track

  template <class Self>
  static void Describe(Fields<Self>& f) {
    f("figure", &SkeletonAnimation::figure);
    f("animation", &SkeletonAnimation::animationName);
    f("loop", &SkeletonAnimation::loop);
    f("timeScale", &SkeletonAnimation::timeScale);
  }

  // Raised for every completion (see above), with the entry that completed.
  Channel<TrackEntry&> onComplete;

  // Plays the animation on the track at once, dropping the current entry and
  // the queue. Null (and a logged warning) for an animation the figure lacks.
  std::shared_ptr<TrackEntry> SetAnimation(int track, std::string_view name, bool loop);
  // Queues the animation after the last entry of the track: with delay <= 0,
  // when that entry ends (for a looping one, the end of its cycle then in
  // progress), shifted earlier by -delay; with delay > 0, once that entry has
  // played `delay` seconds. On an empty track it starts now, or after `delay`
  // seconds when delay > 0.
  std::shared_ptr<TrackEntry> AddAnimation(int track, std::string_view name, bool loop, float delay);
  std::shared_ptr<TrackEntry> GetCurrent(int track) const;
  // The current entry's animation name, empty when the track is empty.
  const std::string& CurrentAnimationName(int track = 0) const;
  bool HasAnimation(std::string_view name) const;

  // Empties every track (or one); the figure keeps its pose until SetToSetupPose.
  void ClearTracks();
  void ClearTrack(int track);
  // Back to the rest pose and the figure's own sprite; playing entries pose it
  // again at the next update.
  void SetToSetupPose();
  // Replaces the figure: tracks cleared, rest pose.
  void SetFigure(std::shared_ptr<const FigureData> f);

  // What the renderer draws: the sprite of the animation on the highest busy
  // track (or the figure's own sprite) with the pose of that animation.
  const FigurePose& pose() const { return pose_; }
  std::shared_ptr<Sprite> sprite() const;

  void Awake() override;
  void AnimationUpdate(float dt) override;

 private:
  struct Track {
    std::shared_ptr<TrackEntry> current;
    std::deque<std::shared_ptr<TrackEntry>> queue;
  };
  std::shared_ptr<TrackEntry> MakeEntry(int track, std::string_view name, bool loop);
  Track& TrackAt(int track);
  void AdvanceTrack(int track, float dt);
  void UpdatePose();

  std::vector<Track> tracks_;
  FigurePose pose_;
  std::shared_ptr<Sprite> poseSprite_;  // the posing animation's own sprite, if it has one
};

}  // namespace engine
