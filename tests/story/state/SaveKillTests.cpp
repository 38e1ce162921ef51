// A game killed while it moves between slots, starts new games and writes the new-game-plus
// slot leaves every slot whole: slot 0 always holds a story and every slot present parses.
#include "engine/dialogue/SavedGame.h"
#include "engine/dialogue/StoreSaveData.h"
#include "engine/files/FileSystem.h"
#include "tests/story/state/StoryFixture.h"
#include "tests/support/ChildProcess.h"

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr const char* kChildDataEnv = "HALFDAY_SAVE_KILL_CHILD_DATA";
constexpr const char* kChildPipeEnv = "HALFDAY_SAVE_KILL_CHILD_PIPE";
constexpr const char* kChildName = "slot-writer";
constexpr int kSlots = 6;

int WriteSlotsUntilKilled() {
  const char* data = std::getenv(kChildDataEnv);
  const char* pipe = std::getenv(kChildPipeEnv);
  if (!data || !pipe) return 2;
  int fd = std::atoi(pipe);
  Engine::Log::SetStderrEnabled(false);
  TestSupport::StoryRun run(data);
  auto& ds = run.StartDialogue();
  for (int slot = 0; slot < kSlots; ++slot) run.Save->SetSlotAndSave(slot);
  Engine::FileWriter::Shared().WaitIdle();  // every slot is on disk before the kill can come
  for (int i = 1;; ++i) {
    ds.SetVariable("DayCount", i);
    if (i % 7 == 0) {
      run.Save->NewGame();
    } else if (i % 11 == 0) {
      ds.SetVariable("IsNewGamePlus", true);
      run.Save->SetNewGamePlus().Forget();
    } else {
      ds.SetVariable("SaveSlot", 1 + i % (kSlots - 1));
    }
    run.Runtime().Tick();
    char tick = 1;
    if (::write(fd, &tick, 1) != 1) std::_Exit(3);
  }
}
[[maybe_unused]] const bool kChildRegistered = TestSupport::RegisterChild(kChildName, &WriteSlotsUntilKilled);

class SaveKill : public TestSupport::StoryTest {};

TEST_F(SaveKill, EverySlotIsWholeAfterTheGameIsKilled) {
  for (int round = 0; round < 5; ++round) {
    SCOPED_TRACE(round);
    std::filesystem::remove_all(_data);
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
      ::execl("/proc/self/exe", "slot-child", nullptr);
      std::_Exit(127);
    }
    ::close(fds[1]);
    int frames = 0;
    char buffer[64];
    while (frames < 30 + round * 23) {
      ssize_t n = ::read(fds[0], buffer, sizeof buffer);
      ASSERT_GT(n, 0) << "the child stopped before it was killed";
      frames += static_cast<int>(n);
    }
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ::close(fds[0]);
    ASSERT_TRUE(WIFSIGNALED(status));

    for (int slot = 0; slot < kSlots; ++slot) {
      std::string key = "Save" + std::to_string(slot);
      std::string text;
      Engine::Files::ReadBytes(_data / "SaveSlots" / (key + ".text"), text);
      EXPECT_TRUE(slot != 0 || !text.empty()) << "slot 0 is replaced, never missing";
      if (text.empty()) continue;  // a slot the last new game dropped
      std::string error;
      auto game = Engine::SavedGameSerializer::FromText(text, &error);
      ASSERT_TRUE(game) << key << ": " << error;
      const auto* record = game->Find("DialogueManager2D(Clone)");
      ASSERT_NE(record, nullptr) << key;
      EXPECT_TRUE(Engine::StoreSaveData::Parse(record->Data, &error)) << key << ": " << error;
    }
  }
}

}  // namespace
