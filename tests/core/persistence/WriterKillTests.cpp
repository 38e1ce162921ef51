// A process that is killed while it saves records leaves each record file whole: the old text
// or a newer one, never a part. The saving process is this test binary run again as a child.
#include "tests/core/persistence/RecordsFixture.h"
#include "tests/support/ChildProcess.h"

#include "core/settings/SettingsRecords.h"
#include "engine/json/JsonRecord.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <cstdlib>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr const char* kChildDataEnv = "HALFDAY_RECORDS_KILL_CHILD_DATA";
constexpr const char* kChildPipeEnv = "HALFDAY_RECORDS_KILL_CHILD_PIPE";
constexpr const char* kChildName = "records-writer";

// The child: changes the four settings records every frame until it is killed, telling the
// parent after each frame.
int SaveRecordsUntilKilled() {
  const char* data = std::getenv(kChildDataEnv);
  const char* pipe = std::getenv(kChildPipeEnv);
  if (!data || !pipe) return 2;
  int fd = std::atoi(pipe);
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
    char tick = 1;
    if (::write(fd, &tick, 1) != 1) std::_Exit(3);
  }
}
[[maybe_unused]] const bool kChildRegistered = TestSupport::RegisterChild(kChildName, &SaveRecordsUntilKilled);

class RecordWriterKill : public TestSupport::RecordsTest {};

TEST_F(RecordWriterKill, EveryRecordFileIsWholeAfterTheWriterIsKilled) {
  for (int round = 0; round < 5; ++round) {
    SCOPED_TRACE(round);
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(fds[0]);
      int devNull = ::open("/dev/null", O_WRONLY);
      ::dup2(devNull, STDOUT_FILENO);
      ::dup2(devNull, STDERR_FILENO);
      ::setenv(kChildDataEnv, _data.c_str(), 1);
      ::setenv(kChildPipeEnv, std::to_string(fds[1]).c_str(), 1);
      ::setenv(TestSupport::kChildEnv, kChildName, 1);
      ::execl("/proc/self/exe", "records-child", nullptr);
      std::_Exit(127);
    }
    ::close(fds[1]);
    // Let the child get well into its saves (a different number each round), then kill it.
    int frames = 0;
    char buffer[64];
    while (frames < 40 + round * 37) {
      ssize_t n = ::read(fds[0], buffer, sizeof buffer);
      ASSERT_GT(n, 0) << "the child stopped before it was killed";
      frames += static_cast<int>(n);
    }
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ::close(fds[0]);
    ASSERT_TRUE(WIFSIGNALED(status));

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
