#pragma once
// Plays a configured clip one frame after it is asked to (controls call PlaySound); with
// playOnAwake, also whenever the component is enabled.
#include "core/keys/Enums.h"
#include "engine/kernel/ComponentRegistry.h"
#include "engine/kernel/Routine.h"

namespace Halfday {

class SoundAction : public Engine::Component {
  HALFDAY_COMPONENT(SoundAction, "Halfday::SoundAction")

 public:
  static void DescribeFields(Engine::FieldList<SoundAction>& f) {
    f.Add("SoundEnum", &SoundAction::SoundEnum);
    f.Add("SFXEnum", &SoundAction::SFXEnum);
    f.Add("MusicEnum", &SoundAction::MusicEnum);
    f.Add("playOnAwake", &SoundAction::_playOnAwake);
  }

  Halfday::SoundEnum SoundEnum = Halfday::SoundEnum::SFX;
  Halfday::SFXEnum SFXEnum = Halfday::SFXEnum::UIClick;
  Halfday::MusicEnum MusicEnum = Halfday::MusicEnum::Velloran;

  void PlaySound();
  void StopMusic();
  void SetPlayOnAwake(bool value) { _playOnAwake = value; }

 protected:
  void OnEnable() override;

 private:
  Engine::Routine PlayNextFrame();
  bool _playOnAwake = false;
};

}  // namespace Halfday
