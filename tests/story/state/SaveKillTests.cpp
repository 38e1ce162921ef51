// A game killed while it moves between slots, starts new games and writes the new-game-plus
// slot leaves every slot whole: slot 0 always holds a story and every slot present parses.
#include "engine/dialogue/SavedGame.h"
#include "engine/dialogue/StoreSaveData.h"
#include "engine/files/FileSystem.h"
#include "tests/story/state/StoryFixture.h"
#include "tests/support/ChildProcess.h"

#include <cstdlib>

namespace {

constexpr const char* kChildDataEnv = "HALFDAY_SAVE_KILL_CHILD_DATA";
constexpr const char* kChildName = "slot-writer";
constexpr int kSlots = 6;

int WriteSlotsUntilKilled() {
  const char* data = std::getenv(kChildDataEnv);
  if (!data) return 2;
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
    TestSupport::ReportStepToParent();
  }
}
[[maybe_unused]] const bool kChildRegistered = TestSupport::RegisterChild(kChildName, &WriteSlotsUntilKilled);

class SaveKill : public TestSupport::StoryTest {};

TEST_F(SaveKill, EverySlotIsWholeAfterTheGameIsKilled) {
  for (int round = 0; round < 5; ++round) {
    SCOPED_TRACE(round);
    std::filesystem::remove_all(_data);
    std::string why;
    ASSERT_TRUE(TestSupport::RunChildAndKillAfter(kChildName, {std::string(kChildDataEnv) + "=" + _data.string()},
                                                  30 + round * 23, &why))
        << why;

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
