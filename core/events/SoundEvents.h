#pragma once
// The audio hub: the stored volumes as they are read and changed, and the music and localized
// voice stops. Same delivery rules as GamePlayEvents.
#include "engine/reactive/Subject.h"

#define HALFDAY_SOUND_STREAMS(X)            \
  X(OnAudioSettingDataInit, Engine::Unit)   \
  X(OnMasterVolumeChanged, float)           \
  X(OnSFXVolumeChanged, float)              \
  X(OnMusicVolumeChanged, float)            \
  X(OnVoiceOverVolumeChanged, float)        \
  X(OnVideoVolumeChanged, float)            \
  X(OnMusicStop, Engine::Unit)              \
  X(OnStopLocalizedAudio, float)

namespace Halfday {

class SoundEvents {
 public:
#define HALFDAY_DECLARE_STREAM(Name, Payload) static Engine::Subject<Payload>& Name();
  HALFDAY_SOUND_STREAMS(HALFDAY_DECLARE_STREAM)
#undef HALFDAY_DECLARE_STREAM
};

}  // namespace Halfday
