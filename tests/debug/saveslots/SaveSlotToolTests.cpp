// The save-slot debug tools on the real slot files and the atomic writer: the canvas's export
// and import of every listed slot, the refused files that leave their slot as it was, the
// debug model's walks over the capacity and the all-clips button.
#include "core/events/GamePlayEvents.h"
#include "debug/saveslots/GameDebugModel.h"
#include "debug/saveslots/UISaveSlotController.h"
#include "engine/dialogue/SavedGame.h"
#include "tests/debug/DebugStoryFixture.h"

#include <fstream>
#include <map>
#include <sstream>

using namespace Halfday;
using Engine::LuaValue;
using Engine::Ref;
using TestSupport::StoryRun;

namespace {

const std::vector<std::string> kListed = {"0", "1", "2", "3", "11"};

class SaveSlotToolTest : public TestSupport::DebugStoryTest {
 protected:
  SaveSlotToolTest() : DebugStoryTest(kListed) {}

  // Each listed slot saved with a story of its own.
  void SaveListedSlots() {
    for (const auto& slot : kListed) {
      _ds->SetVariable("Clip", "Clip" + slot);
      _ds->SetActorField("Teyra", "Relationship", std::stoi(slot) * 10);
      _ds->SetItemField("Brain", "Amount", 0.5 + std::stoi(slot));
      _run->Save->SetSlotAndSave(std::stoi(slot));
    }
    Engine::FileWriter::Shared().WaitIdle();
  }
  // The slot's own file in the preferences store, as the writer left it.
  static std::string SlotBytes(int slot) {
    Engine::FileWriter::Shared().WaitIdle();
    return Read(SlotFiles::Folder() / ("Save" + std::to_string(slot) + ".text"));
  }
  static std::string Read(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  static void Write(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
  }
  Ref<UISaveSlotController> MakeCanvas() {
    auto root = Engine::GameObject::Create("UISaveDebug");
    root->SetActive(false);
    root->AddComponent<Engine::Canvas>();
    root->AddComponent<Engine::CanvasGroup>();
    auto canvas = root->AddComponent<UISaveSlotController>();
    canvas->_toFileTxt = Engine::GameObject::Create("ToFile", root)->AddComponent<Engine::Text>();
    canvas->_toSaveSlotTxt = Engine::GameObject::Create("ToSlot", root)->AddComponent<Engine::Text>();
    root->SetActive(true);
    _run->Runtime().Tick();  // its first frame
    return canvas;
  }
  void TickUntil(const Ref<Engine::Text>& text, const std::string& value) {
    for (int i = 0; i < 20 && text->GetText() != value; ++i) _run->Runtime().Tick();
    ASSERT_EQ(text->GetText(), value);
    Engine::FileWriter::Shared().WaitIdle();
  }

};

TEST_F(SaveSlotToolTest, ExportThenImportOfEveryListedSlotIsByteIdentical) {
  SaveListedSlots();
  std::map<int, std::string> saved;
  for (const auto& slot : kListed) saved[std::stoi(slot)] = SlotBytes(std::stoi(slot));
  auto canvas = MakeCanvas();

  canvas->SaveToFile();
  EXPECT_EQ(canvas->_toFileTxt->GetText(), "Processing...");
  TickUntil(canvas->_toFileTxt, "Completed");
  for (const auto& [slot, bytes] : saved) ASSERT_TRUE(std::filesystem::exists(GameSave::SlotTextFile(slot))) << slot;

  // Play goes on over every slot; the import brings each one back as it was.
  _ds->SetVariable("Clip", "Later");
  for (const auto& [slot, bytes] : saved) _run->Save->SetSlotAndSave(slot);
  ASSERT_NE(SlotBytes(1), saved[1]);
  canvas->SetToSlot();
  EXPECT_EQ(canvas->_toSaveSlotTxt->GetText(), "Processing...");
  TickUntil(canvas->_toSaveSlotTxt, "Completed");
  for (const auto& [slot, bytes] : saved) EXPECT_EQ(SlotBytes(slot), bytes) << slot;
}

TEST_F(SaveSlotToolTest, BadFilesAreRefusedInBothFormsWithTheSlotUnchanged) {
  SaveListedSlots();
  const std::string kept = SlotBytes(2);
  auto game = _run->Save->GetSaveGameDataFromSlot(2);
  ASSERT_TRUE(game);
  const std::string story = game->Find("DialogueManager2D(Clone)")->Data;
  const std::string whole = Engine::SavedGameSerializer::ToText(*game);
  struct Case {
    const char* what;
    std::string raw;    // the canvas's import: the story's text
    std::string saved;  // the debug model's import: a whole saved game
  } cases[] = {
      {"truncated", story.substr(0, story.size() / 2), whole.substr(0, whole.size() / 2)},
      {"not JSON", "not a save at all", "<<<"},
      {"JSON of the wrong shape", R"({"format":"story-lua","v":1,"Variable":[1,2]})", R"({"sceneName":3,"list":{}})"},
      {"Lua code", "Variable['Clip'] = 'Injected'; os.exit(1)", "return { Clip = 'Injected' }"},
      {"empty", "", ""},
  };
  _run->Save->SetSlotCapacity(3);
  auto canvas = MakeCanvas();
  auto model = GameDebugModel::Instance();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    _log.Clear();
    Write(GameSave::SlotTextFile(2), c.raw);
    canvas->SetToSlot();
    TickUntil(canvas->_toSaveSlotTxt, "Completed");
    EXPECT_EQ(SlotBytes(2), kept);
    EXPECT_TRUE(_log.Contains(Engine::LogLevel::Error, GameSave::SlotTextFile(2).string() + " for slot 2"));

    _log.Clear();
    Write(GameSave::SlotTextFile(2), c.saved);
    model->GetAllSaveSlot();
    _run->Runtime().TickFrames(5);  // a slot a frame over the capacity of 3
    EXPECT_EQ(SlotBytes(2), kept);
    EXPECT_TRUE(_log.Contains(Engine::LogLevel::Error, GameSave::SlotTextFile(2).string() + " for slot 2"));
    canvas->_toSaveSlotTxt->SetText("");
  }
  EXPECT_EQ(_ds->GetVariable("Injected"), LuaValue());
}

TEST_F(SaveSlotToolTest, TheModelWalksTheCapacityExportingRawAndImportingSavedGames) {
  SaveListedSlots();
  _run->Save->SetSlotCapacity(3);  // slots 0, 1 and 2; 3 and 11 lie past it
  auto model = GameDebugModel::Instance();
  model->WriteAllSaveSlotToFiles();
  _run->Runtime().TickFrames(5);  // a slot a frame over the capacity of 3
  Engine::FileWriter::Shared().WaitIdle();
  for (int slot : {0, 1, 2})
    EXPECT_EQ(Read(GameSave::SlotTextFile(slot)),
              _run->Save->GetSaveGameDataFromSlot(slot)->Find("DialogueManager2D(Clone)")->Data)
        << slot;
  EXPECT_FALSE(std::filesystem::exists(GameSave::SlotTextFile(3)));

  // A whole saved game in slot 1's file is stored; slot 0's raw text is not a saved game.
  auto game = _run->Save->GetSaveGameDataFromSlot(11);
  Write(GameSave::SlotTextFile(1), Engine::SavedGameSerializer::ToText(*game));
  const std::string slot0 = SlotBytes(0);
  model->GetAllSaveSlot();
  _run->Runtime().TickFrames(5);  // a slot a frame over the capacity of 3
  EXPECT_EQ(_run->Save->GetSaveGameDataFromSlot(1)->Find("DialogueManager2D(Clone)")->Data,
            game->Find("DialogueManager2D(Clone)")->Data);
  EXPECT_EQ(SlotBytes(0), slot0);
}

TEST_F(SaveSlotToolTest, AllVideosMarksEveryClipPermanentlyWatched) {
  _run->Permanent->_allVideos = {"Teyra_Prologue_S1", "Volmarin_Intro_D1_S1", "Checkpoint_Day2"};
  auto canvas = MakeCanvas();
  canvas->GetAllVideos();
  for (const auto& clip : _run->Permanent->_allVideos) EXPECT_TRUE(_run->Permanent->HasWatchedVideo(clip)) << clip;
}

}  // namespace
