/*
 * Plays engine sounds through SDL_mixer and lets sounds be asked for before the audio device is
 * open. The mixer device ties its own voice ids to channels and gives a sound it cannot play to a
 * silent fallback, so the caller gets a voice id either way. The late device opens the real one on
 * a thread, plays silently until then and moves running loops over in Update. Where the mixer does
 * not open, a silent device is created in its place.
 */
#include "platform/sdl/mixer_audio_device.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/log.h"
#include "engine/res/resources.h"

namespace sdl {

namespace {

// Clamped before scaling: with a MIX_MAX_VOLUME of 128, 0.5 gives 64 and 1.7 gives 128.
int MixVolume(float v) { return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * MIX_MAX_VOLUME)); }

constexpr int kEffectsGroup = 1;

}  // namespace

MixerAudioDevice::MixerAudioDevice() {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    engine::Log::Warning(std::string("No sound: ") + SDL_GetError());
    return;
  }
  // Set before the later early returns, so the destructor closes the subsystem even if the mixer
  // did not open.
  audioInit_ = true;
  const char* driver = SDL_GetCurrentAudioDriver();
  if (!driver || std::strcmp(driver, "dummy") == 0) {
    engine::Log::Warning("No sound: the audio driver is dummy");
    return;
  }
  if (Mix_OpenAudio(MIX_DEFAULT_FREQUENCY, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
    engine::Log::Warning(std::string("No sound: ") + Mix_GetError());
    return;
  }
  open_ = true;
  Mix_AllocateChannels(kChannels);
  Mix_ReserveChannels(kMusicChannels);
  // Effects get the channels from kMusicChannels to the last one, so they cannot push out music.
  Mix_GroupChannels(kMusicChannels, kChannels - 1, kEffectsGroup);
}

MixerAudioDevice::~MixerAudioDevice() {
  if (open_) {
    // Channels stop before their chunks are freed, and the chunks go before the mixer closes.
    // Failed loads are stored as null and skipped.
    Mix_HaltChannel(-1);
    for (auto& [file, chunk] : chunks_)
      if (chunk) Mix_FreeChunk(chunk);
    Mix_CloseAudio();
  }
  if (audioInit_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

Mix_Chunk* MixerAudioDevice::Chunk(const std::string& file) {
  if (auto it = chunks_.find(file); it != chunks_.end()) return it->second;
  Mix_Chunk* c = Mix_LoadWAV(file.c_str());
  if (!c) engine::Log::Warning("Sound " + file + " cannot be loaded: " + Mix_GetError());
  chunks_[file] = c;  // a failure is remembered, so it is logged once
  return c;
}

int MixerAudioDevice::PickChannel(bool music) {
  if (music) {
    // A free music channel, else the one started longest ago.
    int best = 0;
    for (int ch = 0; ch < kMusicChannels; ++ch) {
      if (!Mix_Playing(ch)) return ch;
      if (generation_[ch] < generation_[best]) best = ch;
    }
    Mix_HaltChannel(best);
    return best;
  }
  // Gives -1 when the whole group is busy.
  int ch = Mix_GroupAvailable(kEffectsGroup);
  if (ch >= 0) return ch;
  // All busy: the effect started longest ago gives way. Our own play count
  // decides, as the mixer's start times tie for sounds started together.
  ch = kMusicChannels;
  for (int c = kMusicChannels + 1; c < kChannels; ++c)
    if (generation_[c] < generation_[ch]) ch = c;
  Mix_HaltChannel(ch);
  return ch;
}

engine::VoiceId MixerAudioDevice::Play(const engine::AudioClip& clip, float volume, bool loop, bool music) {
  const engine::VoiceId id = next_++;
  Voice v;
  Mix_Chunk* chunk = open_ ? Chunk(clip.file()) : nullptr;
  int ch = chunk ? PickChannel(music) : -1;
  if (ch >= 0) {
    // A channel keeps the volume of its last sound, so it is set before the new one starts.
    Mix_Volume(ch, MixVolume(volume));
    ch = Mix_PlayChannel(ch, chunk, loop ? -1 : 0);
  }
  if (ch >= 0 && ch < kChannels) {
    v.channel = ch;
    // Generations count plays across all channels, so "oldest" compares across them.
    v.generation = next_;
    // next_ has already moved on, so voice 7 carries generation 8. A later play on this channel
    // overwrites the mark, and the older voice stops matching it.
    generation_[ch] = v.generation;
  } else {
    v.simulated = fallback_.Play(clip, volume, loop, music);
  }
  voices_[id] = v;
  return id;
}

// A voice owns its channel until a later play takes it. Without this test, stopping an old voice
// would halt the newer sound.
bool MixerAudioDevice::Live(const Voice& v) const { return v.channel >= 0 && generation_[v.channel] == v.generation; }

void MixerAudioDevice::SetVolume(engine::VoiceId voice, float volume) {
  auto it = voices_.find(voice);
  if (it == voices_.end()) return;
  if (it->second.channel < 0)
    fallback_.SetVolume(it->second.simulated, volume);
  else if (Live(it->second))
    Mix_Volume(it->second.channel, MixVolume(volume));
}

void MixerAudioDevice::Stop(engine::VoiceId voice) {
  auto it = voices_.find(voice);
  if (it == voices_.end()) return;
  if (it->second.channel < 0)
    fallback_.Stop(it->second.simulated);
  else if (Live(it->second))
    Mix_HaltChannel(it->second.channel);
  voices_.erase(it);
}

bool MixerAudioDevice::IsPlaying(engine::VoiceId voice) const {
  auto it = voices_.find(voice);
  if (it == voices_.end()) return false;
  const Voice& v = it->second;
  if (v.channel < 0) return fallback_.IsPlaying(v.simulated);
  return Live(v) && Mix_Playing(v.channel) != 0;
}

void MixerAudioDevice::Update(double dt) {
  // Runs before the sweep, so a silent voice that ends in this step can be dropped at once.
  fallback_.Update(dt);
  // Forget voices that ended, so the table stays small.
  for (auto it = voices_.begin(); it != voices_.end();) {
    if (!IsPlaying(it->first))
      it = voices_.erase(it);
    else
      ++it;
  }
}

LateAudioDevice::LateAudioDevice(std::function<std::shared_ptr<engine::AudioDevice>()> open) {
  opener_ = std::thread([this, open = std::move(open)] {
    // opening_ is filled before the flag is set. Update relies on that order: it takes opening_
    // only after seeing the flag and joining the thread.
    opening_ = open();
    opened_ = true;
  });
}

LateAudioDevice::~LateAudioDevice() {
  // The thread writes to members of this object, so it must end before they are released. A device
  // not yet taken over by Update still sits in opening_.
  Join();
  voices_.clear();
  device_.reset();
  opening_.reset();
}

void LateAudioDevice::Join() {
  if (opener_.joinable()) opener_.join();
}

void LateAudioDevice::Update(double dt) {
  if (!device_ && opened_) {
    Join();
    device_ = std::move(opening_);
    // A loop has no place in it to keep: it starts over on the real device
    // and stops on the silent one. (One-shots play out silently.)
    for (auto& [id, v] : voices_) {
      const auto s = silent_.voices().find(v.id);
      if (s == silent_.voices().end() || !s->second.loop) continue;
      // Copied first, as stopping the voice may remove the entry s points to.
      const engine::NullAudioDevice::Voice was = s->second;
      silent_.Stop(v.id);
      // Only the inner voice changes. The outer id stays, so a caller can still stop or fade a
      // loop begun before the switch.
      v = Voice{true, device_->Play(*was.clip, was.volume, was.loop, was.music)};
    }
  }
  silent_.Update(dt);
  if (device_) device_->Update(dt);
  std::erase_if(voices_, [&](const auto& v) { return !IsPlaying(v.first); });
}

engine::VoiceId LateAudioDevice::Play(const engine::AudioClip& clip, float volume, bool loop, bool music) {
  const engine::VoiceId id = next_++;
  voices_[id] = device_ ? Voice{true, device_->Play(clip, volume, loop, music)}
                        : Voice{false, silent_.Play(clip, volume, loop, music)};
  return id;
}

void LateAudioDevice::SetVolume(engine::VoiceId voice, float volume) {
  auto it = voices_.find(voice);
  if (it == voices_.end()) return;
  // A voice is marked real only when device_ is set, so the pointer is valid on that branch.
  it->second.real ? device_->SetVolume(it->second.id, volume) : silent_.SetVolume(it->second.id, volume);
}

void LateAudioDevice::Stop(engine::VoiceId voice) {
  auto it = voices_.find(voice);
  if (it == voices_.end()) return;
  it->second.real ? device_->Stop(it->second.id) : silent_.Stop(it->second.id);
  voices_.erase(it);
}

bool LateAudioDevice::IsPlaying(engine::VoiceId voice) const {
  auto it = voices_.find(voice);
  if (it == voices_.end()) return false;
  return it->second.real ? device_->IsPlaying(it->second.id) : silent_.IsPlaying(it->second.id);
}

std::shared_ptr<engine::AudioDevice> CreateAudioDevice() {
  auto mixer = std::make_shared<MixerAudioDevice>();
  if (mixer->open()) return mixer;
  return std::make_shared<engine::NullAudioDevice>();
}

}  // namespace sdl
