// A process that is killed while it saves records leaves each record file whole: the old text
// or a newer one, never a part. The saving process is this test binary run again as a child.
#include "tests/core/persistence/RecordsFixture.h"
#include "tests/support/ChildProcess.h"

#include "core/settings/SettingsRecords.h"
#include "engine/json/JsonRecord.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

constexpr const char* kChildDataEnv = "HALFDAY_RECORDS_KILL_CHILD_DATA";
constexpr const char* kChildName = "records-writer";

// The child: changes the four settings records every frame until it is killed, telling the
// parent after each frame.
int SaveRecordsUntilKilled() {
  const char* data = std::getenv(kChildDataEnv);
  if (!data) return 2;
  Engine::Log::SetStderrEnabled(false);
  Engine::RuntimeOptions options;
  options.Application.DataDir = data;
  Engine::Runtime runtime(options);
  auto records = TestSupport::PlaceRecords();
  runtime.Tick();
  Engine::FileWriter::Shared().WaitIdle();  // every file has its first text before the kill can come
  for (int i = 1;; ++i) {
    records.Audio->Data->Master = static_cast<float>(i % 1000) / 1000.0f;
    records.Control->Data->EnableStreamerMode = (i % 2) == 1;
    records.Localize->Data->TextLanguage = static_cast<Halfday::LanguageEnum>(i % 4);
    records.Display->Data->fps = i;
    records.Display->SaveData();
    runtime.Tick();
    TestSupport::ReportStepToParent();
  }
}
[[maybe_unused]] const bool kChildRegistered = TestSupport::RegisterChild(kChildName, &SaveRecordsUntilKilled);

class RecordWriterKill : public TestSupport::RecordsTest {};

TEST_F(RecordWriterKill, EveryRecordFileIsWholeAfterTheWriterIsKilled) {
  for (int round = 0; round < 5; ++round) {
    SCOPED_TRACE(round);
    // Let the child get well into its saves (a different number each round), then kill it.
    std::string why;
    ASSERT_TRUE(TestSupport::RunChildAndKillAfter(kChildName, {std::string(kChildDataEnv) + "=" + _data.string()},
                                                  40 + round * 37, &why))
        << why;

    Halfday::AudioPersistentData audio;
    Halfday::ControlPersistentData control;
    Halfday::DisplayPersistentData display;
    Halfday::LocalizePersistentData localize;
    auto audioRead = Engine::Json::FromJson(Read(SettingsFile("AudioSetting")), audio);
    auto controlRead = Engine::Json::FromJson(Read(SettingsFile("ControlSetting")), control);
    auto displayRead = Engine::Json::FromJson(Read(SettingsFile("DisplaySetting")), display);
    auto localizeRead = Engine::Json::FromJson(Read(SettingsFile("LocalizeSetting")), localize);
    EXPECT_TRUE(audioRead) << audioRead.Error;
    EXPECT_TRUE(controlRead) << controlRead.Error;
    EXPECT_TRUE(displayRead) << displayRead.Error;
    EXPECT_TRUE(localizeRead) << localizeRead.Error;
    EXPECT_GT(display.fps, 0) << "the child's saves reached the disk";
    EXPECT_EQ(audio.configId, "") << "a whole record, not a torn one";
    EXPECT_EQ(display.configId, "aaaa");

    // A restart reads every record and keeps nothing aside.
    _log.Clear();
    {
      Engine::Runtime runtime(Options());
      auto records = TestSupport::PlaceRecords();
      EXPECT_EQ(records.Display->Data->fps, display.fps);
    }
    for (auto& l : _log.Lines()) EXPECT_NE(l.level, Engine::LogLevel::Error) << l.text;
    for (auto& e : std::filesystem::directory_iterator(_data / "Settings"))
      EXPECT_NE(e.path().extension(), ".bad") << e.path();
  }
}

}  // namespace
