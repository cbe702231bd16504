/*
 * Plays the shake and its sound; a null animator skips only the shake.
 */
#include "game/map/LockedFeedback.h"

#include "game/audio/AudioManager.h"
#include "game/data/CatsConfig.h"

void ShakeLocked(engine::Animator* animator) {
  if (animator) animator->Play(LOCKED_SHAKE_STATE);
  AudioManager::Instance().PlaySFX(CatsConfig::Sound::NOT_YET);
}
