/*
 * Gives each settings record its file name and defaults, and turns edits of a record into saves
 * and events. Other code just writes to a field of the record; the watchers set up in FirstFrame
 * notice the new value on a later reading, call SaveData and, for most fields, publish it. Code
 * that edits a watched field therefore needs no save call of its own.
 */
#include "core/settings/SettingsHolders.h"

#include "core/events/GamePlayEvents.h"
#include "core/events/SoundEvents.h"
#include "engine/kernel/Log.h"
#include "engine/reactive/FrameSources.h"

#include <string>

namespace Halfday {

namespace {

// Runs action with each reading of getter that differs from the last (and with the first),
// for the life of owner.
template <typename F, typename A>
void Watch(Engine::Component& owner, F getter, Engine::FirstReading first, A action) {
  // Tying the subscription to the owner is what lets the actions capture this: they end with the
  // component.
  Engine::ObserveEveryValueChanged(std::move(getter), first).Subscribe(std::move(action)).AddTo(owner);
}

std::string LanguageName(LanguageEnum value) {
  for (const auto& m : EnumInfo<LanguageEnum>::Members)
    if (m.Value == value) return std::string(m.Name);
  // A value missing from the member list is shown as its number, so 99 would read "99".
  return std::to_string(static_cast<int>(value));
}

}  // namespace

AudioSettingData::AudioSettingData() {
  DirectoryPath = "Settings";
  Filename = "AudioSetting";
}

void AudioSettingData::CreateDefaultData() {
  auto d = std::make_shared<AudioPersistentData>();
  d->configId = "";
  // Set explicitly because a new record starts with every volume at 0.
  d->Master = d->BGM = d->SFX = d->VoiceOver = d->Video = d->UI = 1.0f;
  Data = std::move(d);
}

void AudioSettingData::FirstFrame() {
  // The getters share ownership of this object. If CreateDefaultData later puts a new record into
  // Data, the watchers go on reading the old one and miss edits to the new.
  auto data = Data;
  // Delays the first readings past the end of this method, which lets the init event published on
  // its last line go out ahead of the volumes.
  constexpr auto next = Engine::FirstReading::AtNextUpdate;
  // Each watcher saves on its own, so the five first readings cause five SaveData calls, and
  // changing Master and BGM in the same frame causes two.
  Watch(*this, [data] { return data->Master; }, next, [this](float v) {
    SoundEvents::OnMasterVolumeChanged().OnNext(v);
    SaveData();
  });
  Watch(*this, [data] { return data->BGM; }, next, [this](float v) {
    SoundEvents::OnMusicVolumeChanged().OnNext(v);
    SaveData();
  });
  Watch(*this, [data] { return data->SFX; }, next, [this](float v) {
    SoundEvents::OnSFXVolumeChanged().OnNext(v);
    SaveData();
  });
  Watch(*this, [data] { return data->VoiceOver; }, next, [this](float v) {
    SoundEvents::OnVoiceOverVolumeChanged().OnNext(v);
    SaveData();
  });
  Watch(*this, [data] { return data->Video; }, next, [this](float v) {
    SoundEvents::OnVideoVolumeChanged().OnNext(v);
    SaveData();
  });
  SoundEvents::OnAudioSettingDataInit().OnNext();
}

ControlSettingData::ControlSettingData() {
  DirectoryPath = "Settings";
  Filename = "ControlSetting";
}

void ControlSettingData::CreateDefaultData() {
  auto d = std::make_shared<ControlPersistentData>();
  d->configId = "";
  d->cameraSensitivity = 1.0f;
  d->autoRun = false;
  // This and the subtitle switch default to on, unlike the false they construct to.
  d->EnableTimeRespose = true;
  d->EnableStreamerMode = false;
  d->EnableSubtitleMode = true;
  Data = std::move(d);
}

void ControlSettingData::FirstFrame() {
  auto data = Data;
  constexpr auto next = Engine::FirstReading::AtNextUpdate;
  // The save comes before the event here, the reverse of the audio watchers.
  Watch(*this, [data] { return data->EnableTimeRespose; }, next, [this](bool v) {
    SaveData();
    GamePlayEvents::OnEnabledTimeResponse().OnNext(v);
  });
  Watch(*this, [data] { return data->EnableStreamerMode; }, next, [this](bool) { SaveData(); });
  Watch(*this, [data] { return data->EnableSubtitleMode; }, next, [this](bool) { SaveData(); });
}

DisplaySettingData::DisplaySettingData() {
  DirectoryPath = "Settings";
  Filename = "DisplaySetting";
}

// No watcher is set up for this record, so an edit is stored only when something calls SaveData.
void DisplaySettingData::CreateDefaultData() {
  auto d = std::make_shared<DisplayPersistentData>();
  d->configId = "aaaa";
  d->graphicQuality = 0;
  d->fps = 60;
  d->renderScale = 1.0f;
  Data = std::move(d);
}

LocalizeSettingData::LocalizeSettingData() {
  DirectoryPath = "Settings";
  Filename = "LocalizeSetting";
}

void LocalizeSettingData::CreateDefaultData() {
  auto d = std::make_shared<LocalizePersistentData>();
  d->AudioLanguage = LanguageEnum::EN;
  d->TextLanguage = LanguageEnum::EN;
  Data = std::move(d);  // configId stays null
}

void LocalizeSettingData::FirstFrame() {
  auto data = Data;
  // The first readings run inside this call: the audio language has been published and saved
  // before the text watcher is even created.
  constexpr auto now = Engine::FirstReading::AtSubscription;
  Watch(*this, [data] { return data->AudioLanguage; }, now, [this](LanguageEnum v) {
    Engine::Log::Info("Language change {}", LanguageName(v));
    GamePlayEvents::OnAudioLanguageChanged().OnNext(v);
    SaveData();
  });
  Watch(*this, [data] { return data->TextLanguage; }, now, [this](LanguageEnum v) {
    GamePlayEvents::OnTextLanguageChanged().OnNext(v);
    SaveData();
  });
}

void RegisterSettingsComponents() {
  auto& registry = Engine::ComponentRegistry::Global();
  registry.Register<AudioSettingData>();
  registry.Register<ControlSettingData>();
  registry.Register<DisplaySettingData>();
  registry.Register<LocalizeSettingData>();
}

}  // namespace Halfday
