/*
 * Runs the record holders against real files under the fixture's data folder and checks the text
 * on disk, the values in memory and the log. A typical test creates a Runtime with Options(), and
 * PlaceRecords then places the holders and already sets off the first load pass. Files meant to be
 * loaded must therefore be written before that call. Saved files are read only after
 * WaitForWrites, so that pending writes have reached the disk.
 */
#include "tests/core/persistence/RecordsFixture.h"

#include "core/settings/SettingsRecords.h"
#include "engine/json/JsonRecord.h"
#include "engine/kernel/SceneData.h"

#include <gtest/gtest.h>

namespace {

using Engine::LogLevel;
using Halfday::LanguageEnum;
using TestSupport::Placement;
using TestSupport::PlaceRecords;

class PersistenceTest : public TestSupport::RecordsTest {};

TEST_F(PersistenceTest, FirstStartWritesEveryRecordWithItsDefaultsInLoadOrder) {
  Engine::Runtime runtime(Options());
  auto records = PlaceRecords();
  ASSERT_TRUE(records.Center->IsInit());
  WaitForWrites();

  // The files are compared as exact text, so member order, the decimal in 1.0 and the difference
  // between a null and an empty configId all count.
  EXPECT_EQ(Read(SettingsFile("LocalizeSetting")), R"({"AudioLanguage":0,"TextLanguage":0,"configId":null})");
  EXPECT_EQ(Read(SettingsFile("DisplaySetting")), R"({"graphicQuality":0,"fps":60,"renderScale":1.0,"configId":"aaaa"})");
  EXPECT_EQ(Read(SettingsFile("AudioSetting")),
            R"({"Master":1.0,"BGM":1.0,"SFX":1.0,"VoiceOver":1.0,"Video":1.0,"UI":1.0,"configId":""})");
  EXPECT_EQ(Read(SettingsFile("ControlSetting")),
            R"({"cameraSensitivity":1.0,"autoRun":false,"EnableTimeRespose":true,"EnableStreamerMode":false,)"
            R"("EnableSubtitleMode":true,"configId":""})");
  for (const char* name : {"GameplayData", "DialogueData", "VideoWatched", "VideoPermanent"})
    EXPECT_EQ(Read(_data / "Gameplay" / (std::string(name) + ".text")), R"({"Value":42,"configId":null})") << name;

  std::vector<std::string> order;
  // Keeps the lines that begin with "SaveData " and takes the word from position 9 up to the next
  // space. If there is no further space, the length becomes huge and substr takes the rest of the
  // line.
  for (auto& l : _log.Lines())
    if (l.text.rfind("SaveData ", 0) == 0) order.push_back(l.text.substr(9, l.text.find(' ', 9) - 9));
  EXPECT_EQ(order, (std::vector<std::string>{"Display", "Audio", "Gameplay", "Control", "Localize", "Dialogue",
                                             "Watched", "Permanent"}));
  EXPECT_TRUE(_log.Contains(LogLevel::Info, "LoadData False"));
  EXPECT_EQ(_log.Count(LogLevel::Error), 0);
}

TEST_F(PersistenceTest, AStoredRecordIsReadBackWithoutBeingRewritten) {
  // The unknown member has to be skipped on reading, and it stays in the file, which is compared
  // in full below to show that loading writes nothing back.
  WriteFile(SettingsFile("AudioSetting"), R"({"BGM":0.5,"Unknown":{"x":1},"configId":"kept"})");
  // The file starts with a UTF-8 byte order mark, which the reader has to accept, and lists its
  // members in another order than a save does.
  WriteFile(SettingsFile("LocalizeSetting"), "\xEF\xBB\xBF{\"TextLanguage\":2,\"AudioLanguage\":1}");
  Engine::Runtime runtime(Options());
  auto records = PlaceRecords();
  WaitForWrites();
  auto& audio = *records.Audio->Data;
  EXPECT_EQ(audio.BGM, 0.5f);
  EXPECT_EQ(audio.Master, 0.0f) << "an absent member keeps the new record's value, not the default";
  EXPECT_EQ(audio.configId, "kept");
  EXPECT_EQ(records.Localize->Data->AudioLanguage, LanguageEnum::TH);
  EXPECT_EQ(records.Localize->Data->TextLanguage, LanguageEnum::ZHHANS);
  EXPECT_EQ(Read(SettingsFile("AudioSetting")), R"({"BGM":0.5,"Unknown":{"x":1},"configId":"kept"})");
  EXPECT_TRUE(_log.Contains(LogLevel::Info, "filepath " + SettingsFile("AudioSetting").string()));
  EXPECT_EQ(Saves("Audio"), 0);
}

TEST_F(PersistenceTest, AnUnreadableRecordIsKeptAsideAndReplacedByItsDefaults) {
  const std::string cases[] = {
      "",                                          // empty
      "{\"Master\":0.3,\"BGM\":0.",                 // truncated
      "null",                                      // the literal null
      "[0.5]",                                     // not an object
      "{\"Master\":\"loud\"}",                      // a member of the wrong type
      std::string("\x00\x00\x00\x00", 4),          // zeros left by a torn write
      "\xFF\xFE garbage",
  };
  for (const std::string& bad : cases) {
    SCOPED_TRACE(testing::PrintToString(bad));
    // Each case starts from an empty folder; otherwise the good file and the .bad copy of the
    // previous case could satisfy the checks.
    std::filesystem::remove_all(_data);
    WriteFile(SettingsFile("AudioSetting"), bad);
    _log.Clear();
    {
      Engine::Runtime runtime(Options());
      auto records = PlaceRecords();
      WaitForWrites();
      EXPECT_EQ(records.Audio->Data->Master, 1.0f);
      EXPECT_EQ(records.Audio->Data->configId, "");
      EXPECT_TRUE(records.Control->Data->EnableTimeRespose) << "the later holders still load";
      EXPECT_TRUE(std::filesystem::exists(SettingsFile("LocalizeSetting")));
    }
    // The copy set aside holds the original bytes unchanged, so the content is not lost when the
    // defaults take its place.
    EXPECT_EQ(Read(_data / "Settings" / "AudioSetting.text.bad"), bad);
    // The replacement is parsed into a fresh record, which shows that the file itself is readable
    // again and not just the data in memory.
    Halfday::AudioPersistentData onDisk;
    EXPECT_TRUE(Engine::Json::FromJson(Read(SettingsFile("AudioSetting")), onDisk));
    EXPECT_EQ(onDisk.Master, 1.0f);
    EXPECT_TRUE(_log.Contains(LogLevel::Error, "AudioSetting.text holds no record"));
  }
}

TEST_F(PersistenceTest, AFolderInPlaceOfTheRecordFileIsMovedAsideToo) {
  // A directory takes the exact name of the record file, so the defaults could not be written
  // there until it is moved away.
  std::filesystem::create_directories(SettingsFile("ControlSetting"));
  Engine::Runtime runtime(Options());
  auto records = PlaceRecords();
  WaitForWrites();
  EXPECT_TRUE(records.Control->Data->EnableSubtitleMode);
  EXPECT_TRUE(std::filesystem::is_directory(_data / "Settings" / "ControlSetting.text.bad"));
  EXPECT_TRUE(std::filesystem::is_regular_file(SettingsFile("ControlSetting")));
}

TEST_F(PersistenceTest, AnEnumerationOutsideItsRangeTakesItsDefaultWithAWarning) {
  // The languages have the values 0 to 3, so 9 names none of them while 1 is TH. Only the bad
  // member falls back to its default; the rest of the record is kept and the file is not set
  // aside.
  WriteFile(SettingsFile("LocalizeSetting"), R"({"AudioLanguage":9,"TextLanguage":1})");
  Engine::Runtime runtime(Options());
  auto records = PlaceRecords();
  EXPECT_EQ(records.Localize->Data->AudioLanguage, LanguageEnum::EN);
  EXPECT_EQ(records.Localize->Data->TextLanguage, LanguageEnum::TH);
  EXPECT_TRUE(_log.Contains(LogLevel::Warning, "'AudioLanguage' has no member 9"));
  EXPECT_FALSE(std::filesystem::exists(_data / "Settings" / "LocalizeSetting.text.bad"));
  EXPECT_EQ(_log.Count(LogLevel::Error), 0);
}

TEST_F(PersistenceTest, AnEmptyHolderReferenceIsSkippedAndTheOthersLoad) {
  Engine::Runtime runtime(Options());
  // The center gets its settings holders but no gameplay holders. The folder check below shows
  // that a skipped holder leaves no trace on disk.
  auto records = PlaceRecords(Placement{.Settings = true, .GameplayRecords = false});
  WaitForWrites();
  EXPECT_TRUE(records.Center->IsInit());
  EXPECT_EQ(records.Center->GameplayData<TestSupport::PlainHolder>(), nullptr);
  EXPECT_FALSE(std::filesystem::exists(_data / "Gameplay"));
  EXPECT_TRUE(std::filesystem::exists(SettingsFile("LocalizeSetting")));
  EXPECT_EQ(records.Center->AudioSettingData(), records.Audio);
  EXPECT_EQ(_log.Count(LogLevel::Error), 0);
}

TEST_F(PersistenceTest, ASecondLoadPassReadsNothingAndRaisesTheSignalAgain) {
  Engine::Runtime runtime(Options());
  int raised = 0;
  // Subscribed before the records are placed, because the first load pass already happens during
  // PlaceRecords.
  auto sub = Halfday::PersistentDataCenter::OnLocalFileLoaded().Subscribe([&] { ++raised; });
  auto records = PlaceRecords();
  EXPECT_EQ(raised, 1);
  records.Audio->Data->Master = 0.25f;  // a second read would replace it
  _log.Clear();
  records.Center->LoadPersistentData();
  EXPECT_EQ(raised, 2);
  EXPECT_EQ(records.Audio->Data->Master, 0.25f);
  // "LoadPersistentData" does not contain the text "LoadData", so this line rules out reads by the
  // holders while the next still finds the pass itself.
  EXPECT_FALSE(_log.Contains(LogLevel::Info, "LoadData"));
  EXPECT_TRUE(_log.Contains(LogLevel::Info, "LoadPersistentData"));
  sub.Dispose();
}

TEST_F(PersistenceTest, ARecordPathThatLeavesTheDataFolderIsRefused) {
  Engine::Runtime runtime(Options());
  auto object = Engine::GameObject::Create("Escaping");
  auto holder = object->AddComponent<TestSupport::PlainHolder>();
  // From the data folder this path leads to a sibling of it. The holder still ends up with usable
  // defaults in memory, but nothing is created outside.
  holder->DirectoryPath = "../outside";
  holder->Filename = "Record";
  holder->LoadData();
  WaitForWrites();
  EXPECT_EQ(holder->Data->Value, 42);
  EXPECT_FALSE(std::filesystem::exists(_data.parent_path() / "outside"));
  EXPECT_TRUE(_log.Contains(LogLevel::Error, "no usable record file"));
}

TEST_F(PersistenceTest, TheLastOfManySavesIsWhatTheFileHolds) {
  Engine::Runtime runtime(Options());
  auto records = PlaceRecords();
  for (int frame = 0; frame < 3; ++frame) {
    for (int i = 0; i < 5; ++i) {
      // Each of the fifteen saves carries a different value, the last being 2 * 10 + 4 = 24, so an
      // older write that landed last would show, for instance as 14.
      records.Gameplay->Data->Value = frame * 10 + i;
      records.Gameplay->SaveData();
    }
    runtime.Tick();
  }
  WaitForWrites();
  EXPECT_EQ(Read(_data / "Gameplay" / "GameplayData.text"), R"({"Value":24,"configId":null})");
}

TEST_F(PersistenceTest, PreferencesCopyUsesTheFileKey) {
  Engine::Runtime runtime(Options());
  auto records = PlaceRecords();
  records.Audio->Data->Master = 0.5f;
  records.Audio->SaveDataWithMobile();
  EXPECT_EQ(records.Audio->PreferencesKey(), "Settings/AudioSetting.text");
  // Changed after the copy was stored, so only a real read of the copy can bring back 0.5.
  records.Audio->Data->Master = 0.1f;
  records.Audio->LoadDataWithMobile();
  EXPECT_EQ(records.Audio->Data->Master, 0.5f);
  records.Gameplay->LoadDataWithMobile();  // no key yet: the defaults, stored
  EXPECT_EQ(records.Gameplay->Data->Value, 42);
}

}  // namespace

namespace {

TEST_F(PersistenceTest, SceneDataPlacesTheCenterWithItsHoldersAndFileNames) {
  Halfday::RegisterPersistenceComponents();
  // The test's own holder type is registered here as well, because the scene below names it next
  // to the persistence components.
  Engine::ComponentRegistry::Global().Register<TestSupport::PlainHolder>();
  // The center refers to its children by ids that appear later in the data, so the references can
  // only be resolved once those objects exist. Two fields name the same "settings" object, and
  // each has to receive the component of its own type.
  auto scene = nlohmann::json::parse(R"({"objects": [
    {"id": "center", "name": "PersistentDataCenter", "components": [
      {"type": "Halfday::PersistentDataCenter", "fields": {
        "_audioSettingData": {"ref": "settings"}, "_localizeSettingData": {"ref": "settings"},
        "_gameplayData": {"ref": "gameplay"}}}],
     "children": [
      {"id": "settings", "name": "Settings", "components": [
        {"type": "Halfday::AudioSettingData", "fields": {"DirectoryPath": "Config", "Filename": "Audio"}},
        {"type": "Halfday::LocalizeSettingData", "fields": {"DirectoryPath": "Config", "Filename": "Language"}}]},
      {"id": "gameplay", "name": "Gameplay", "components": [
        {"type": "Tests::PlainHolder", "fields": {"DirectoryPath": "Play", "Filename": "Record"}}]}]}]})");
  Engine::Runtime runtime(Options());
  auto handle = Engine::LoadSceneFromData("Starter", scene, Engine::LoadSceneMode::Single, "Starter.json");
  // The errors are printed before the handle is asserted, so a failed load shows its reasons.
  for (auto& l : _log.Lines()) EXPECT_NE(l.level, Engine::LogLevel::Error) << l.text;
  ASSERT_TRUE(handle.IsValid());
  WaitForWrites();
  auto center = runtime.Scenes().FindFirst<Halfday::PersistentDataCenter>();
  ASSERT_TRUE(center);
  ASSERT_TRUE(center->AudioSettingData());
  ASSERT_TRUE(center->LocalizeSettingData());
  // The scene gives no display holder, so that reference stays null without making the load fail.
  EXPECT_EQ(center->DisplaySettingData(), nullptr);
  EXPECT_EQ(center->GameplayData<TestSupport::PlainHolder>()->Data->Value, 42);
  EXPECT_TRUE(std::filesystem::exists(_data / "Config" / "Audio.text"));
  EXPECT_TRUE(std::filesystem::exists(_data / "Config" / "Language.text"));
  EXPECT_TRUE(std::filesystem::exists(_data / "Play" / "Record.text"));
  // The folders come from the scene's fields alone: "Config" and "Play" exist, and no "Settings"
  // folder appears beside them.
  EXPECT_FALSE(std::filesystem::exists(_data / "Settings"));
}

}  // namespace
