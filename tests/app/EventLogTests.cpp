// The play-script log: hub events with readable values (progress left out), screens taken from
// the pool, and save slots as they reach the disk with their story values, compact and sorted.
#include "app/script/EventLog.h"
#include "core/events/GamePlayEvents.h"
#include "core/pools/ObjectPoolManager.h"
#include "engine/dialogue/SavedGame.h"
#include "engine/kernel/Runtime.h"
#include "story/state/SlotFiles.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;
using Halfday::GamePlayEvents;
using Halfday::Script::EventLog;

// Checks the log's text against a live runtime whose data folder is a throwaway directory. Slot
// builds save text with the engine's serializer, Write puts it in the slot folder, and each test
// calls LookForSaves itself, so that every comparison with the disk happens at a chosen point. The
// fixture has the runtime and the slot folder ready before a test body constructs a log or writes
// a slot.
std::string Slot(const std::string& storyValues) {
  Engine::SavedGame game;
  game.SceneName = "Gameplay2D";
  game.List.push_back({"GameplayData", -1, "{}"});
  game.List.push_back({"DialogueManager2D(Clone)", -1, storyValues});
  return Engine::SavedGameSerializer::ToText(game);
}

class PlayScriptLog : public ::testing::Test {
 protected:
  PlayScriptLog() {
    _data = fs::temp_directory_path() / ("halfday-playscript-log-" + std::to_string(::getpid()));
    // Process ids come round again, so slots of an earlier run could lie here; they must go before
    // the runtime opens the folder.
    fs::remove_all(_data);
    Engine::RuntimeOptions options;
    options.Application.DataDir = _data.string();
    _runtime = std::make_unique<Engine::Runtime>(options);
    // An ofstream creates no directories, so without this step Write would store nothing and raise
    // no error.
    fs::create_directories(Halfday::SlotFiles::Folder());
  }
  ~PlayScriptLog() override {
    // The runtime ends while its data folder still exists. Left to member destruction, it would
    // outlive the remove_all below.
    _runtime.reset();
    fs::remove_all(_data);
  }
  // Opening truncates, so writing a slot again replaces it, and an empty text leaves a file of
  // zero bytes.
  static void Write(const std::string& slot, const std::string& text) {
    std::ofstream(Halfday::SlotFiles::Folder() / (slot + ".text"), std::ios::binary) << text;
  }

  TestSupport::LogCapture _quiet;
  fs::path _data;
  std::unique_ptr<Engine::Runtime> _runtime;
};

TEST_F(PlayScriptLog, HubEventsWithTheirValuesAndScreensTaken) {
  EventLog log(*_runtime);
  GamePlayEvents::OnSelectActor().OnNext("Teyra");
  // Sent between two logged events, so the whole-text comparison below also proves that it leaves
  // no line.
  GamePlayEvents::OnLoadSceneProgress().OnNext(0.5f);
  GamePlayEvents::OnLoadGameSlot().OnNext({"Teyra_Event1_S1", 3});
  GamePlayEvents::OnGameStateChanged().OnNext(Halfday::GameStateEnum::GameOver);
  GamePlayEvents::OnTextLanguageChanged().OnNext(Halfday::LanguageEnum::TH);
  GamePlayEvents::OnPauseGame().OnNext(true);
  GamePlayEvents::OnGameStart().OnNext();
  Halfday::ObjectPoolManager::OnPoolTakenObject.OnNext("UIDaySelector");
  EXPECT_EQ(log.Text(),
            "    0.000 event OnSelectActor \"Teyra\"\n"
            "    0.000 event OnLoadGameSlot \"Teyra_Event1_S1\" slot 3\n"
            "    0.000 event OnGameStateChanged GameOver\n"
            "    0.000 event OnTextLanguageChanged TH\n"
            "    0.000 event OnPauseGame true\n"
            "    0.000 event OnGameStart\n"
            "    0.000 screen UIDaySelector\n");
  EXPECT_FALSE(Halfday::Script::IsLoggedEvent("OnLoadSceneProgress"));
  EXPECT_TRUE(Halfday::Script::IsLoggedEvent("OnMusicStop"));
}

TEST_F(PlayScriptLog, SavesAsTheyChangeOnDiskWithTheirStoryValues) {
  Write("Save1", Slot(R"({"Variable": {"SaveSlot": 1}})"));
  // The log is constructed after Save1 is on disk, which makes that slot part of its starting
  // picture rather than a change.
  EventLog log(*_runtime);
  log.LookForSaves();
  EXPECT_EQ(log.Text(), "") << "a slot from before the run is no save of it";

  Write("Save3", Slot(R"({"Variable": {"SaveSlot": 3, "DayCount": 2}})"));
  log.LookForSaves();
  // Nothing changed since the look before, so this one must add nothing; a repeated Save3 line
  // would make the final count five.
  log.LookForSaves();
  // Going from 1 to 11 makes the text one character longer, so the file differs in size even if
  // both writes fall within one clock tick.
  Write("Save1", Slot(R"({"Variable": {"SaveSlot": 11}})"));
  Write("Save4", "{\"not a save");
  log.LookForSaves();
  Write("Save3", "");
  log.LookForSaves();
  const std::string text = log.Text();
  // DayCount comes before SaveSlot here although Save3 was written the other way round, which
  // shows the sorting. The pattern stops after "unreadable", leaving the rest of that line open.
  EXPECT_NE(text.find("    0.000 save Save3 scene \"Gameplay2D\" {\"Variable\":{\"DayCount\":2,\"SaveSlot\":3}}\n"
                      "    0.000 save Save1 scene \"Gameplay2D\" {\"Variable\":{\"SaveSlot\":11}}\n"
                      "    0.000 save Save4 unreadable"),
            std::string::npos)
      << text;
  // The zero-byte Save3 counts as a deleted slot, not as an unreadable one like Save4.
  EXPECT_NE(text.find("    0.000 save Save3 deleted\n"), std::string::npos) << text;
  // Save3, Save1, Save4 and the deletion of Save3 make four lines.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 4) << text;
}

}  // namespace
