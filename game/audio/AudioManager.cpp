#include "game/audio/AudioManager.h"

#include "engine/core/log.h"
#include "engine/object/scene.h"
#include "engine/runtime.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "game/common/ButtonBinding.h"
#include "game/common/GameEventsManager.h"
#include "game/data/UserContainer.h"

namespace {
const std::string kSounds = "Sounds/";
}

// Looks in order of cost: the remembered manager, one placed in the running scene, then a newly
// spawned one. The last two are remembered, so the scene is searched only while no manager is
// known.
AudioManager& AudioManager::Instance() {
  if (AudioManager* m = instance_.get()) return *m;
  engine::Runtime* rt = engine::Runtime::Current();
  if (rt) {
    if (auto* placed = rt->scene().root().GetComponentInChildren<AudioManager>(true)) {
      instance_ = placed;
      return *placed;
    }
    auto* spawned = rt->scene().CreateObject("Spawned AudioManger").AddComponent<AudioManager>();
    instance_ = spawned;
    return *spawned;
  }
  // No running game (plain logic tests): a manager on a scene of its own.
  static engine::Scene orphanScene(nullptr);
  // Function-local statics, so the scene and its manager are made once, on the first call that
  // needs them, and shared by later ones.
  static AudioManager* orphan = orphanScene.CreateObject("Spawned AudioManger").AddComponent<AudioManager>();
  return *orphan;
}

void AudioManager::Awake() {
  // The first manager to awake keeps the role; a second one does not take it over.
  if (!instance_) instance_ = this;
  dict.clear();
  // Empty entries are skipped. When two clips share a name, emplace keeps the first.
  for (const Clip& c : Clips)
    if (c) dict.emplace(c->name(), c);
  EnsureSources();
}

void AudioManager::OnDestroy() {
  // Only the manager holding the role gives it up, so destroying another one leaves it in place.
  if (instance_.raw() == this) instance_.Reset();
}

void AudioManager::EnsureSources() {
  auto make = [this](engine::Ref<engine::AudioSource>& slot, const char* name, bool music) {
    // A channel already set is kept; only a missing one gets a child object of its own.
    if (slot) return;
    engine::GameObject& o = gameObject().AddChild(name);
    auto* s = o.AddComponent<engine::AudioSource>();
    s->music = music;
    slot = s;
  };
  make(musicSource, "Music1", true);
  make(musicSource2, "Music2", true);
  make(sfxSource, "Effects", false);
  // Set after the channels exist, and on placed ones too, so music repeats whichever channel plays
  // it.
  musicSource->loop = true;
  musicSource2->loop = true;
}

engine::AudioSource* AudioManager::GetActiveSource() const {
  // The flag starts as false, so the first piece played goes to musicSource2.
  return firstMusicSourceIsPlaying ? musicSource.get() : musicSource2.get();
}

AudioManager::Clip AudioManager::GetClip(const std::string& fileName) const {
  return engine::Resources::Load<engine::AudioClip>(kSounds + fileName);
}

void AudioManager::PlayMusic(const std::string& fileName) {
  auto it = dict.find(fileName);
  // A name that is not in the table is ignored and the current music plays on.
  if (it == dict.end()) return;
  Play(it->second);
}

void AudioManager::Play(const Clip& clip) {
  engine::AudioSource* s = GetActiveSource();
  if (!s) return;
  s->clip = clip;
  // Each plain start resets the channel to half volume, whatever a fade or SetMusicVolume left
  // there.
  s->SetVolume(0.5f);
  s->Play();
}

void AudioManager::PlayWithFade(const Clip& clip, float t) { UpdateMusicWithFade(GetActiveSource(), clip, t); }

void AudioManager::PlayMusicWithFade(const std::string& fileName, float t) {
  if (Clip c = GetClip(fileName)) PlayWithFade(c, t);
}

void AudioManager::UpdateMusicWithFade(engine::AudioSource* channel, const Clip& clip, float t) {
  if (!channel) return;
  StartCoroutine(Fade(engine::Ref<engine::AudioSource>(channel), clip, t));
}

void AudioManager::UpdateMusicWithFade(engine::AudioSource* channel, const std::string& fileName, float t) {
  if (Clip c = GetClip(fileName)) UpdateMusicWithFade(channel, c, t);
}

// Fades the old piece out, swaps the clip at the quiet point and fades the new one in, each half
// taking `time` seconds. With a time of 0 both loops are skipped and the clip changes at once.
engine::Routine AudioManager::Fade(engine::Ref<engine::AudioSource> channel, Clip clip, float time) {
  if (!channel) co_return;
  if (!channel->isPlaying()) channel->Play();
  for (float t = 0; t < time; t += engine::Time::deltaTime()) {
    // The channel may be destroyed while the coroutine waits for a frame, so it is checked again
    // on each pass.
    if (!channel) co_return;
    // With time 2 and frames of 0.5 s the volume goes 1, 0.75, 0.5, 0.25, and then the clip is
    // swapped.
    channel->SetVolume(1 - t / time);
    co_await engine::NextFrame{};
  }
  if (!channel) co_return;
  channel->Stop();
  channel->clip = clip;
  channel->Play();
  for (float t = 0; t < time; t += engine::Time::deltaTime()) {
    if (!channel) co_return;
    channel->SetVolume(t / time);
    co_await engine::NextFrame{};
  }
}

void AudioManager::PlayWithCrossFade(const Clip& clip, float t) {
  engine::AudioSource* outgoing = GetActiveSource();
  // Flipped between the two lookups, so the same call yields first the old channel and then the
  // new one. From then on GetActiveSource means the incoming channel, even while the blend still
  // runs.
  firstMusicSourceIsPlaying = !firstMusicSourceIsPlaying;
  engine::AudioSource* incoming = GetActiveSource();
  if (!incoming || !outgoing) return;
  StartCoroutine(CrossFade(incoming, outgoing, clip, t));
}

void AudioManager::PlayMusicWithCrossFade(const std::string& fileName, float t) {
  if (Clip c = GetClip(fileName)) PlayWithCrossFade(c, t);
}

engine::Routine AudioManager::CrossFade(engine::Ref<engine::AudioSource> incoming,
                                        engine::Ref<engine::AudioSource> outgoing, Clip clip, float time) {
  incoming->clip = clip;
  incoming->Play();
  for (float t = 0; t < time; t += engine::Time::deltaTime()) {
    if (!incoming || !outgoing) co_return;
    outgoing->SetVolume(1 - t / time);
    incoming->SetVolume(t / time);
    co_await engine::NextFrame{};
  }
  if (outgoing) outgoing->Stop();
}

void AudioManager::StopMusic() {
  if (engine::AudioSource* s = GetActiveSource()) s->Stop();
}

void AudioManager::SetMusicVolume(float volume) {
  // Sets both channels, active or not. A running fade writes its own volume again on its next
  // step.
  if (musicSource) musicSource->SetVolume(volume);
  if (musicSource2) musicSource2->SetVolume(volume);
}

void AudioManager::PlaySFX(const std::string& fileName) {
  auto it = dict.find(fileName);
  if (it == dict.end() || !sfxSource) return;
  // Cuts off the effect still sounding, unlike PlaySFXNoInterruption, which lets them overlap.
  sfxSource->Stop();
  sfxSource->PlayOneShot(it->second);
}

void AudioManager::PlaySFX(const std::string& fileName, float volume) {
  // Loads from the resources rather than the table, so the clip need not be in Clips.
  Clip c = GetClip(fileName);
  if (!c || !sfxSource) return;
  sfxSource->Stop();
  sfxSource->PlayOneShot(c, volume);
}

void AudioManager::PlaySFX(const Clip& clip) { PlaySFXPrivate(clip); }

void AudioManager::PlaySFX(const Clip& clip, float volume) {
  if (!clip || !sfxSource) return;
  sfxSource->Stop();
  sfxSource->PlayOneShot(clip, volume);
}

void AudioManager::PlaySFXNoInterruption(const std::string& fileName) { PlaySFXPrivate(GetClip(fileName)); }

void AudioManager::PlaySFXPrivate(const Clip& clip) {
  if (clip && sfxSource) sfxSource->PlayOneShot(clip);
}

void AudioManager::PlaySFXPrivate(const Clip& clip, float volume) {
  if (clip && sfxSource) sfxSource->PlayOneShot(clip, volume);
}

void AudioManager::StopSFX() {
  if (sfxSource) sfxSource->Stop();
}

void AudioManager::SetSFXVolume(float volume) {
  if (sfxSource) sfxSource->SetVolume(volume);
}

void AudioManager::ToggleSound() {
  if (engine::AudioSource* m = GetActiveSource()) m->SetMute(!m->mute());
  if (!sfxSource) return;
  sfxSource->SetMute(!sfxSource->mute());
  // The stored setting follows the effects channel: muted is saved as sound off.
  UserContainer::Instance().SetSound(!sfxSource->mute());
}

bool AudioManager::IsSoundActive() const {
  engine::AudioSource* m = GetActiveSource();
  return m && !m->mute();
}

void SoundController::OnEnable() {
  GameEventsManager::OnSoundChanged.Subscribe(this, &SoundController::OnSoundChanged);
  BindOnly(GetComponent<engine::Button>(), [] { AudioManager::Instance().ToggleSound(); });
  // The button may have been disabled while the setting changed, so the picture is set from the
  // stored value at once.
  OnSoundChanged(UserContainer::Instance().GetSound());
}

void SoundController::OnDisable() {
  GameEventsManager::OnSoundChanged.Unsubscribe(this, &SoundController::OnSoundChanged);
}

void SoundController::OnSoundChanged(bool isActive) {
  if (auto* img = GetComponent<engine::Image>()) img->sprite = isActive ? spriteOn : spriteOff;
}
