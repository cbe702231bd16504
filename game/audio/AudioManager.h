/*
 * Declares the shared sound manager and the button that switches it. Music calls come down to a
 * plain start, a fade on one channel or a cross-fade between two, with overloads that take a clip
 * or a file name. The manager fills its name table and any missing channels when it awakes, so
 * calls by name depend on that step. The button calls the manager's switch and repaints itself
 * when the sound-changed event arrives.
 */
#pragma once
// Plays the game's music and effects by name: two music channels so that one
// piece can cross-fade into another, one effects channel, and the sound switch
// stored with the player's settings.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/object/component.h"
#include "engine/object/game_object.h"
#include "engine/res/resources.h"

class AudioManager : public engine::Behaviour {
  ENGINE_COMPONENT(AudioManager)
 public:
  using Clip = std::shared_ptr<engine::AudioClip>;

  // The manager placed in the scene, or one made on a new object named
  // "Spawned AudioManger" when there is none.
  static AudioManager& Instance();

  // The source of the name table. It is read in Awake, so clips added later are not found by name
  // until Awake runs again.
  std::vector<Clip> Clips;
  // Channels may be set beforehand; those left empty are created by EnsureSources.
  engine::Ref<engine::AudioSource> musicSource;
  engine::Ref<engine::AudioSource> musicSource2;
  engine::Ref<engine::AudioSource> sfxSource;
  // True selects musicSource, false musicSource2. Only a cross-fade flips it.
  bool firstMusicSourceIsPlaying = false;

  void Awake() override;
  void OnDestroy() override;

  // Music.
  void PlayMusic(const std::string& fileName);
  void PlayMusic(const Clip& clip) { Play(clip); }
  void Play(const Clip& clip);
  void PlayMusicWithFade(const Clip& clip, float transitionTime) { PlayWithFade(clip, transitionTime); }
  void PlayWithFade(const Clip& clip, float transitionTime);
  void PlayMusicWithFade(const std::string& fileName, float transitionTime);
  // Fades on the given channel, which need not be the active one; a null channel is ignored.
  void UpdateMusicWithFade(engine::AudioSource* channel, const Clip& clip, float transitionTime);
  void UpdateMusicWithFade(engine::AudioSource* channel, const std::string& fileName, float transitionTime);
  void PlayMusicWithCrossFade(const Clip& clip, float transitionTime) { PlayWithCrossFade(clip, transitionTime); }
  void PlayWithCrossFade(const Clip& clip, float transitionTime);
  void PlayMusicWithCrossFade(const std::string& fileName, float transitionTime);
  engine::AudioSource* GetActiveSource() const;
  Clip GetClip(const std::string& fileName) const;
  void StopMusic();
  void SetMusicVolume(float volume);

  // Effects.
  void PlaySFX(const std::string& fileName);
  // With a volume the clip is loaded by file name; without one it is looked up in the table.
  void PlaySFX(const std::string& fileName, float volume);
  void PlaySFX(const Clip& clip);
  void PlaySFX(const Clip& clip, float volume);
  void PlaySFXNoInterruption(const std::string& fileName);
  void PlaySFXPrivate(const Clip& clip);
  void PlaySFXPrivate(const Clip& clip, float volume);
  void StopSFX();
  void SetSFXVolume(float volume);

  // The sound switch.
  void ToggleSound();
  // Reads the active music channel's mute, not the stored setting.
  bool IsSoundActive() const;

  const std::map<std::string, Clip>& clipsByName() const { return dict; }

  // The active flag and the name table are not described here: the flag starts from its
  // initialiser and Awake builds the table.
  template <class Self>
  static void Describe(engine::Fields<Self>& f) {
    f("Clips", &AudioManager::Clips);
    f("musicSource", &AudioManager::musicSource);
    f("musicSource2", &AudioManager::musicSource2);
    f("sfxSource", &AudioManager::sfxSource);
  }

 private:
  static inline engine::Ref<AudioManager> instance_;
  // Takes the channel as a Ref and the clip by value, since both must stay usable across many
  // frames.
  engine::Routine Fade(engine::Ref<engine::AudioSource> channel, Clip clip, float time);
  engine::Routine CrossFade(engine::Ref<engine::AudioSource> incoming, engine::Ref<engine::AudioSource> outgoing,
                            Clip clip, float time);
  void EnsureSources();
  std::map<std::string, Clip> dict;
};

// The sound toggle button screens place in their layout.
class SoundController : public engine::Behaviour {
  ENGINE_COMPONENT(SoundController)
 public:
  std::shared_ptr<engine::Sprite> spriteOn;
  std::shared_ptr<engine::Sprite> spriteOff;

  void OnEnable() override;
  void OnDisable() override;
  // Handles the event and is also called directly from OnEnable for the first picture.
  void OnSoundChanged(bool isActive);

  template <class Self>
  static void Describe(engine::Fields<Self>& f) {
    f("spriteOn", &SoundController::spriteOn);
    f("spriteOff", &SoundController::spriteOff);
  }
};
