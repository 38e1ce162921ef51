/*
 * Checks how the holders of audio, control, language and display settings announce and save
 * changes to their records. A test places the holders in a Runtime, ticks once to get through the
 * first announcements, changes a field of a record directly and ticks again; a watched field is
 * noticed during that frame. Published collects the announcements as text lines, and saves are
 * counted from the log, so clearing the log restarts the count. Files are written in the
 * background, so tests wait for the writes before reading them.
 */
#include "tests/core/persistence/RecordsFixture.h"

#include "core/events/GamePlayEvents.h"
#include "core/events/SoundEvents.h"
#include "core/settings/SettingsRecords.h"
#include "engine/json/JsonRecord.h"
#include "engine/reactive/Disposable.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using Halfday::GamePlayEvents;
using Halfday::LanguageEnum;
using Halfday::SoundEvents;

// Every stream the settings holders publish, as "<stream> <value>" lines in order.
class Published {
 public:
  // Each callback stores this, so the object must stay where it is while subscribed.
  Published() {
    Float(SoundEvents::OnMasterVolumeChanged(), "Master");
    Float(SoundEvents::OnMusicVolumeChanged(), "Music");
    Float(SoundEvents::OnSFXVolumeChanged(), "SFX");
    Float(SoundEvents::OnVoiceOverVolumeChanged(), "VoiceOver");
    Float(SoundEvents::OnVideoVolumeChanged(), "Video");
    _subs.Add(SoundEvents::OnAudioSettingDataInit().Subscribe([this] { Lines.push_back("AudioInit"); }));
    _subs.Add(GamePlayEvents::OnEnabledTimeResponse().Subscribe(
        [this](bool v) { Lines.push_back(std::string("TimeResponse ") + (v ? "true" : "false")); }));
    _subs.Add(GamePlayEvents::OnAudioLanguageChanged().Subscribe(
        [this](LanguageEnum v) { Lines.push_back("AudioLanguage " + std::to_string(static_cast<int>(v))); }));
    _subs.Add(GamePlayEvents::OnTextLanguageChanged().Subscribe(
        [this](LanguageEnum v) { Lines.push_back("TextLanguage " + std::to_string(static_cast<int>(v))); }));
  }
  std::vector<std::string> Lines;

 private:
  // name is captured by value because the callback outlives this call. Formatting with {} prints
  // 1.0f as "1" and 0.5f as "0.5", the form the expected lines use.
  void Float(Engine::Subject<float>& s, std::string name) {
    _subs.Add(s.Subscribe([this, name](float v) { Lines.push_back(name + " " + fmt::format("{}", v)); }));
  }
  // Declared after Lines and so destroyed first, while the vector its callbacks append to still
  // exists.
  Engine::DisposableList _subs;
};

class SettingsTest : public TestSupport::RecordsTest {};

TEST_F(SettingsTest, FirstFrameAnnouncesTheStoredSettingsAndSavesEachWatchedOne) {
  // UI is stored too but has no announcement of its own. Control and Display get no file, so they
  // start from defaults.
  WriteFile(SettingsFile("AudioSetting"), R"({"Master":0.5,"BGM":0.25,"SFX":1,"VoiceOver":0,"Video":0.75,"UI":1})");
  WriteFile(SettingsFile("LocalizeSetting"), R"({"AudioLanguage":1,"TextLanguage":3})");
  Engine::Runtime runtime(Options());
  // Subscribed before the records are placed, so an announcement made while loading would be
  // caught.
  Published published;
  auto records = TestSupport::PlaceRecords();
  EXPECT_TRUE(published.Lines.empty()) << "nothing is announced while loading";
  runtime.Tick();
  // The language holder reads at subscription (during its first frame); the audio and control
  // holders read in the same frame's update stage, after the audio init signal.
  EXPECT_EQ(published.Lines, (std::vector<std::string>{"AudioInit", "AudioLanguage 1", "TextLanguage 3", "Master 0.5",
                                                       "Music 0.25", "SFX 1", "VoiceOver 0", "Video 0.75",
                                                       "TimeResponse true"}));
  // Each watched field saves its record as it is first taken up: five for audio, three for control
  // on top of its defaults, two for language. Display has no watched field, so its one save is
  // that of its defaults.
  EXPECT_EQ(Saves("Audio"), 5);
  EXPECT_EQ(Saves("Control"), 3 + 1);  // its defaults were saved at load
  EXPECT_EQ(Saves("Localize"), 2);  // its file was there
  EXPECT_EQ(Saves("Display"), 1);
  EXPECT_TRUE(_log.Contains(Engine::LogLevel::Info, "Language change TH"));
  published.Lines.clear();
  runtime.TickFrames(3);
  EXPECT_TRUE(published.Lines.empty()) << "unchanged values are not announced again";
}

// One watched field per row: what changing it announces, and that it saves its record.
struct FieldCase {
  const char* name;
  std::function<void(TestSupport::PlacedRecords&, bool)> set;  // true: changed value, false: stored value
  const char* holder;
  // Empty for a field that is saved without an announcement.
  std::vector<std::string> announced;
};

// The stored values are the defaults, because each row starts without files. EnableTimeRespose and
// EnableSubtitleMode default to on, so they are set to !c. Languages are announced as enum
// numbers, such as 3 for ZHANT and 1 for TH.
std::vector<FieldCase> FieldCases() {
  return {
      {"Master", [](auto& r, bool c) { r.Audio->Data->Master = c ? 0.5f : 1.0f; }, "Audio", {"Master 0.5"}},
      {"BGM", [](auto& r, bool c) { r.Audio->Data->BGM = c ? 0.5f : 1.0f; }, "Audio", {"Music 0.5"}},
      {"SFX", [](auto& r, bool c) { r.Audio->Data->SFX = c ? 0.5f : 1.0f; }, "Audio", {"SFX 0.5"}},
      {"VoiceOver", [](auto& r, bool c) { r.Audio->Data->VoiceOver = c ? 0.5f : 1.0f; }, "Audio", {"VoiceOver 0.5"}},
      {"Video", [](auto& r, bool c) { r.Audio->Data->Video = c ? 0.5f : 1.0f; }, "Audio", {"Video 0.5"}},
      {"EnableTimeRespose", [](auto& r, bool c) { r.Control->Data->EnableTimeRespose = !c; }, "Control",
       {"TimeResponse false"}},
      {"EnableStreamerMode", [](auto& r, bool c) { r.Control->Data->EnableStreamerMode = c; }, "Control", {}},
      {"EnableSubtitleMode", [](auto& r, bool c) { r.Control->Data->EnableSubtitleMode = !c; }, "Control", {}},
      {"AudioLanguage",
       [](auto& r, bool c) { r.Localize->Data->AudioLanguage = c ? LanguageEnum::ZHANT : LanguageEnum::EN; },
       "Localize", {"AudioLanguage 3"}},
      {"TextLanguage",
       [](auto& r, bool c) { r.Localize->Data->TextLanguage = c ? LanguageEnum::TH : LanguageEnum::EN; }, "Localize",
       {"TextLanguage 1"}},
  };
}

TEST_F(SettingsTest, EachWatchedFieldAnnouncesAndSavesItsChangeWithinTheFrame) {
  for (const FieldCase& c : FieldCases()) {
    SCOPED_TRACE(c.name);
    // Without the files of the row before, the fields start at the stored values that set assumes.
    std::filesystem::remove_all(_data);
    Engine::Runtime runtime(Options());
    auto records = TestSupport::PlaceRecords();
    runtime.Tick();
    // Subscribed after the first frame, so the opening announcements don't count.
    Published published;
    _log.Clear();

    c.set(records, true);
    runtime.Tick();
    EXPECT_EQ(published.Lines, c.announced);
    EXPECT_EQ(Saves(c.holder), 1);
    WaitForWrites();
    std::string file = Read(SettingsFile(std::string(c.holder) + "Setting"));
    EXPECT_NE(file.find(std::string("\"") + c.name + "\""), std::string::npos);

    // Changed and changed back within one frame, or set to the value it has: nothing.
    _log.Clear();
    published.Lines.clear();
    // The field holds the changed value here, so this goes to the stored one and back before the
    // next frame looks. A watcher that reacted to each write would announce twice.
    c.set(records, false);
    c.set(records, true);
    runtime.Tick();
    c.set(records, true);
    runtime.Tick();
    EXPECT_TRUE(published.Lines.empty());
    EXPECT_EQ(Saves(c.holder), 0);
  }
}

TEST_F(SettingsTest, TheTimeResponseRecordIsSavedBeforeTheChangeIsAnnounced) {
  Engine::Runtime runtime(Options());
  auto records = TestSupport::PlaceRecords();
  runtime.Tick();
  // -1 can't be a count, so it would show that the callback never ran.
  int savesWhenAnnounced = -1;
  // Counting inside the callback catches the order: the save must already be in the log when
  // listeners hear of the change.
  auto sub = GamePlayEvents::OnEnabledTimeResponse().Subscribe([&](bool) { savesWhenAnnounced = Saves("Control"); });
  int before = Saves("Control");
  records.Control->Data->EnableTimeRespose = false;
  runtime.Tick();
  EXPECT_EQ(savesWhenAnnounced, before + 1);
  // The callback refers to locals of this test, so it is ended before they go.
  sub.Dispose();
}

TEST_F(SettingsTest, AChangedSettingIsOnDiskAfterItsFrameAndSurvivesARestart) {
  {
    // The block ends this runtime before the second one reads the same files.
    Engine::Runtime runtime(Options());
    auto records = TestSupport::PlaceRecords();
    runtime.Tick();
    records.Audio->Data->BGM = 0.3f;
    records.Localize->Data->AudioLanguage = LanguageEnum::ZHHANS;
    runtime.Tick();
    WaitForWrites();
    Halfday::AudioPersistentData audio;
    ASSERT_TRUE(Engine::Json::FromJson(Read(SettingsFile("AudioSetting")), audio));
    // Compared exactly: 0.3f has to come back from the text as the same float.
    EXPECT_EQ(audio.BGM, 0.3f);
    records.Audio->Data->SFX = 0.6f;  // changed in the last frame: its write is drained at quit
    runtime.Tick();
  }
  Engine::Runtime runtime(Options());
  auto records = TestSupport::PlaceRecords();
  EXPECT_EQ(records.Audio->Data->BGM, 0.3f);
  EXPECT_EQ(records.Audio->Data->SFX, 0.6f);
  // Never changed, so it still holds its default.
  EXPECT_EQ(records.Audio->Data->Master, 1.0f);
  EXPECT_EQ(records.Localize->Data->AudioLanguage, LanguageEnum::ZHHANS);
}

TEST_F(SettingsTest, UnwatchedFieldsWaitForTheNextSaveOfTheirRecord) {
  Engine::Runtime runtime(Options());
  auto records = TestSupport::PlaceRecords();
  runtime.Tick();
  _log.Clear();
  // UI, cameraSensitivity and autoRun have no watcher, so two frames pass without a save.
  records.Audio->Data->UI = 0.2f;
  records.Control->Data->cameraSensitivity = 3;
  records.Control->Data->autoRun = true;
  runtime.TickFrames(2);
  EXPECT_EQ(Saves("Audio"), 0);
  EXPECT_EQ(Saves("Control"), 0);
  // SFX and EnableSubtitleMode are watched; a change to them writes the whole record and takes the
  // waiting fields along.
  records.Audio->Data->SFX = 0.9f;
  records.Control->Data->EnableSubtitleMode = false;
  runtime.Tick();
  WaitForWrites();
  Halfday::AudioPersistentData audio;
  Halfday::ControlPersistentData control;
  ASSERT_TRUE(Engine::Json::FromJson(Read(SettingsFile("AudioSetting")), audio));
  ASSERT_TRUE(Engine::Json::FromJson(Read(SettingsFile("ControlSetting")), control));
  EXPECT_EQ(audio.UI, 0.2f);
  EXPECT_EQ(control.cameraSensitivity, 3.0f);
  EXPECT_TRUE(control.autoRun);
}

TEST_F(SettingsTest, WatchersKeepTheRecordObjectTheyStartedWith) {
  Engine::Runtime runtime(Options());
  auto records = TestSupport::PlaceRecords();
  runtime.Tick();
  _log.Clear();
  records.Audio->CreateDefaultData();  // a new record object
  // The watchers still compare the object they got in the first frame, so a change in the new one
  // goes unseen and unsaved. Code that replaces Data at run time can't count on them.
  records.Audio->Data->Master = 0.1f;
  runtime.Tick();
  EXPECT_EQ(Saves("Audio"), 0);
}

TEST_F(SettingsTest, TheDisplayRecordIsNeitherWatchedNorApplied) {
  Engine::Runtime runtime(Options());
  auto records = TestSupport::PlaceRecords();
  runtime.Tick();
  // Taken after the first frame, so the comparison covers just the change to fps.
  int frameRate = runtime.App().TargetFrameRate();
  _log.Clear();
  records.Display->Data->fps = 30;
  runtime.TickFrames(2);
  EXPECT_EQ(Saves("Display"), 0);
  EXPECT_EQ(runtime.App().TargetFrameRate(), frameRate);
}

TEST_F(SettingsTest, WatchersEndWithTheirHolder) {
  Engine::Runtime runtime(Options());
  auto records = TestSupport::PlaceRecords();
  runtime.Tick();
  Published published;
  // This reference keeps the holder reachable after its object is destroyed, so its record can
  // still be changed.
  auto audio = records.Audio;
  // The tick that follows carries out the destruction. Master is changed after it, so a watcher
  // still running would announce the new value.
  Engine::GameObject::Destroy(audio->OwnerRef());
  runtime.Tick();
  audio->Data->Master = 0.4f;
  runtime.TickFrames(2);
  EXPECT_TRUE(published.Lines.empty());
}

}  // namespace
