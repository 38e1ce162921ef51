#pragma once
// The holders of the four settings records, placed with PersistentDataCenter. From its first
// frame each of the audio, control and language holders reads its watched fields once per
// frame (exact equality) and, on the first reading and on every change, tells the game and
// saves the record:
//   audio     Master, BGM, SFX, VoiceOver, Video -> SoundEvents volume streams, then save;
//             SoundEvents::OnAudioSettingDataInit is published once before the first readings
//             (taken in the same frame's update stage)
//   control   EnableTimeRespose -> save, then GamePlayEvents::OnEnabledTimeResponse;
//             EnableStreamerMode, EnableSubtitleMode -> save (first readings as audio)
//   language  AudioLanguage -> log "Language change <name>", OnAudioLanguageChanged, save;
//             TextLanguage -> OnTextLanguageChanged, save (first readings at once, in FirstFrame)
// The watchers keep the record object that was in Data on the first frame. UI,
// cameraSensitivity and autoRun are not watched: they are written with the next save. The
// display record is stored and defaulted only.
#include "core/persistence/PersistentDataHolder.h"
#include "core/settings/SettingsRecords.h"
#include "engine/kernel/ComponentRegistry.h"

namespace Halfday {

class AudioSettingData : public PersistentDataHolder<AudioPersistentData> {
  HALFDAY_COMPONENT(AudioSettingData, "Halfday::AudioSettingData")

 public:
  AudioSettingData();
  void CreateDefaultData() override;

 protected:
  void FirstFrame() override;
};

class ControlSettingData : public PersistentDataHolder<ControlPersistentData> {
  HALFDAY_COMPONENT(ControlSettingData, "Halfday::ControlSettingData")

 public:
  ControlSettingData();
  void CreateDefaultData() override;

 protected:
  void FirstFrame() override;
};

class DisplaySettingData : public PersistentDataHolder<DisplayPersistentData> {
  HALFDAY_COMPONENT(DisplaySettingData, "Halfday::DisplaySettingData")

 public:
  DisplaySettingData();
  void CreateDefaultData() override;
};

class LocalizeSettingData : public PersistentDataHolder<LocalizePersistentData> {
  HALFDAY_COMPONENT(LocalizeSettingData, "Halfday::LocalizeSettingData")

 public:
  LocalizeSettingData();
  void CreateDefaultData() override;

 protected:
  void FirstFrame() override;
};

// Registers the four holders with the component registry, so scene data can place them.
void RegisterSettingsComponents();

}  // namespace Halfday
