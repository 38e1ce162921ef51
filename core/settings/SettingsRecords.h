/*
 * Pairs each settings field with the JSON name it is stored under. DescribeFields is the link
 * between the two, so a new setting needs a member, an entry there and a default in its holder's
 * CreateDefaultData. Without the entry, the field would not be part of the stored record.
 */
#pragma once
// The four settings records. They construct to zero values, as a record read from a file
// that lacks a member keeps it; the holders' CreateDefaultData sets the defaults.
#include "core/keys/EnumInfo.h"
#include "core/keys/Enums.h"
#include "core/persistence/PersistentData.h"
#include "engine/json/JsonRecord.h"

namespace Halfday {

struct AudioPersistentData : PersistentData {
  float Master = 0;
  float BGM = 0;
  float SFX = 0;
  float VoiceOver = 0;
  float Video = 0;
  float UI = 0;  // stored only

  // The strings are the file format. If "BGM" were renamed, existing files would lack the new name
  // and the music volume would load as 0, not as the default 1.
  static void DescribeFields(Engine::Json::RecordFields<AudioPersistentData>& f) {
    f.Add("Master", &AudioPersistentData::Master)
        .Add("BGM", &AudioPersistentData::BGM)
        .Add("SFX", &AudioPersistentData::SFX)
        .Add("VoiceOver", &AudioPersistentData::VoiceOver)
        .Add("Video", &AudioPersistentData::Video)
        .Add("UI", &AudioPersistentData::UI)
        .Add("configId", &PersistentData::configId);
  }
};

struct ControlPersistentData : PersistentData {
  float cameraSensitivity = 0;  // stored only
  bool autoRun = false;         // stored only
  bool EnableTimeRespose = false;
  bool EnableStreamerMode = false;
  bool EnableSubtitleMode = false;

  static void DescribeFields(Engine::Json::RecordFields<ControlPersistentData>& f) {
    // The names match the members letter for letter, including "EnableTimeRespose"; changing the
    // spelling would cut off values already saved.
    f.Add("cameraSensitivity", &ControlPersistentData::cameraSensitivity)
        .Add("autoRun", &ControlPersistentData::autoRun)
        .Add("EnableTimeRespose", &ControlPersistentData::EnableTimeRespose)
        .Add("EnableStreamerMode", &ControlPersistentData::EnableStreamerMode)
        .Add("EnableSubtitleMode", &ControlPersistentData::EnableSubtitleMode)
        .Add("configId", &PersistentData::configId);
  }
};

struct DisplayPersistentData : PersistentData {
  // A file without these members loads as 0 throughout, so a missing fps reads 0, not the default
  // 60.
  int graphicQuality = 0;
  int fps = 0;
  float renderScale = 0;

  static void DescribeFields(Engine::Json::RecordFields<DisplayPersistentData>& f) {
    // configId belongs to the base record, but each DescribeFields has to list it itself because
    // none calls a base version.
    f.Add("graphicQuality", &DisplayPersistentData::graphicQuality)
        .Add("fps", &DisplayPersistentData::fps)
        .Add("renderScale", &DisplayPersistentData::renderScale)
        .Add("configId", &PersistentData::configId);
  }
};

struct LocalizePersistentData : PersistentData {
  LanguageEnum AudioLanguage = LanguageEnum::EN;  // voice, dialogue and interface language
  LanguageEnum TextLanguage = LanguageEnum::EN;   // subtitle language

  static void DescribeFields(Engine::Json::RecordFields<LocalizePersistentData>& f) {
    // Taken from the enum's member list at compile time, so adding a language there needs no
    // change here.
    constexpr auto count = EnumInfo<LanguageEnum>::Members.size();
    f.AddEnum("AudioLanguage", &LocalizePersistentData::AudioLanguage, count, LanguageEnum::EN)
        .AddEnum("TextLanguage", &LocalizePersistentData::TextLanguage, count, LanguageEnum::EN)
        .Add("configId", &PersistentData::configId);
  }
};

}  // namespace Halfday
