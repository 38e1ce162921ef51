/*
 * Turns a request into a clip played through SoundManager one frame later; stopping music goes out
 * as an event instead, which the listeners on the sources act on.
 */
#include "core/sound/SoundAction.h"

#include "core/events/SoundEvents.h"
#include "core/sound/SoundManager.h"
#include "core/utils/EnumHelper.h"

namespace Halfday {

void SoundAction::OnEnable() {
  if (_playOnAwake) PlaySound();
}

void SoundAction::PlaySound() { StartRoutine(PlayNextFrame()); }

void SoundAction::StopMusic() { SoundEvents::OnMusicStop().OnNext(Engine::Unit{}); }

Engine::Routine SoundAction::PlayNextFrame() {
  // The fields are read after the wait, so values set in the same frame as the request still
  // count.
  co_await Engine::WaitNextFrame{};
  switch (SoundEnum) {
    case Halfday::SoundEnum::SFX:
      SoundManager::PlayOneShot(EnumHelper::GetDescriptionFromEnumValue(SFXEnum));
      break;
    case Halfday::SoundEnum::MUSIC:
      SoundManager::PlayMusic(EnumHelper::GetDescriptionFromEnumValue(MusicEnum));
      break;
    case Halfday::SoundEnum::UI:
      break;
  }
}

}  // namespace Halfday
