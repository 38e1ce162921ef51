// The committed assets are what the tool makes of assets/source, and the shipped dialogue
// database works in the real engine: it loads, and every script and condition runs in Lua.
#include "tests/tools/content/ContentToolRun.h"

#include "engine/dialogue/DialogueDatabase.h"
#include "engine/dialogue/LuaStore.h"

#include <gtest/gtest.h>

using namespace ContentTests;
namespace fs = std::filesystem;

namespace {

// Checks the committed assets from two sides. One test runs the content tool into a temporary
// folder and compares each file there, byte for byte, with the committed one. The other two load
// the dialogue database through one shared helper and put its Lua in a real store: one runs every
// script and condition, the other pins down when a single conditional entry opens. Every store
// starts from the database's own initial values, so the results follow from the shipped data and
// not from a saved game.
const fs::path kAssets = HALFDAY_TEST_ASSETS_DIR;

TEST(ShippedContent, TheCommittedAssetsAreTheToolsOutput) {
  TestSupport::TempFolder out;
  // The clip side reads hand-laid scene, catalog and map files and fills fields of some.
  for (const char* part : {"scenes", "content", "templates"}) fs::copy(kAssets / part, out / part, fs::copy_options::recursive);
  ToolRun run = RunContentTool(kAssets / "source", out.Path());
  ASSERT_EQ(run.Exit, 0) << run.Err;
  int compared = 0;
  // The walk goes over the output folder, so each file found there needs a committed twin at the
  // same relative path.
  for (const auto& entry : fs::recursive_directory_iterator(out.Path())) {
    if (!entry.is_regular_file()) continue;
    fs::path relative = entry.path().lexically_relative(out.Path());
    EXPECT_TRUE(ReadAll(entry.path()) == ReadAll(kAssets / relative))
        << "assets/" << relative.generic_string() << " differs from what halfday-content makes of assets/source; "
        << "rebuild it: halfday-content --source assets/source --out assets";
    ++compared;
  }
  EXPECT_GE(compared, 5);
}

// ASSERT macros need a function that returns void, so this one only records the failure with its
// load error and hands back the empty optional. Callers must assert on the result before using it.
std::optional<Engine::DialogueDatabase> ShippedDatabase() {
  std::string error;
  auto database = Engine::DialogueDatabase::LoadFile(kAssets / "dialogue/story.json", &error);
  EXPECT_TRUE(database) << error;
  return database;
}

TEST(ShippedContent, EveryScriptAndConditionRunsInLuaOnANewGame) {
  auto database = ShippedDatabase();
  ASSERT_TRUE(database);
  ASSERT_FALSE(database->Conversations().empty());
  Engine::LuaStore store;
  for (const auto& conversation : database->Conversations()) {
    for (const auto& entry : conversation.Entries) {
      std::string what = conversation.Title + " entry " + std::to_string(entry.Id);
      if (!entry.Script.empty()) {
        // Resetting before each script keeps one script's writes from deciding whether the next
        // one runs.
        store.Reset(database->InitialValues());
        EXPECT_TRUE(store.Run(entry.Script, what)) << what << ": " << entry.Script;
      }
      if (!entry.Conditions.empty()) {
        int handle = store.CompileExpression(entry.Conditions, what);
        // Handle 0 means the expression did not compile. There is nothing to evaluate or release
        // then, so the test stops here.
        ASSERT_NE(handle, 0) << what << ": " << entry.Conditions;
        std::string error;
        EXPECT_TRUE(store.Evaluate(handle, &error)) << what << ": " << error;
        store.ReleaseExpression(handle);
      }
    }
  }
}

TEST(ShippedContent, TheRiddleOpensOnlyInANewGamePlusWithEnoughBrain) {
  auto database = ShippedDatabase();
  ASSERT_TRUE(database);
  const auto* day2 = database->FindConversation("Teyra_Day2");
  ASSERT_TRUE(day2);
  const Engine::DialogueEntry* riddle = nullptr;
  for (const auto& entry : day2->Entries) {
    // The last entry with a condition wins. The pointer reaches into the database, which has to
    // outlive it.
    if (!entry.Conditions.empty()) riddle = &entry;
  }
  ASSERT_TRUE(riddle);
  struct Case {
    bool NewGamePlus;
    int Brain;
    bool Open;
  };
  // Each requirement fails alone once: 25 without the flag stays shut, 24 with it stays shut, and
  // 25 with it opens, so the threshold lies exactly at 25.
  for (Case c : {Case{false, 25, false}, Case{true, 24, false}, Case{true, 25, true}}) {
    Engine::LuaStore store;
    // The case's values go in after the reset, on top of the starting values.
    store.Reset(database->InitialValues());
    store.SetVariable("HasNewGamePlus", c.NewGamePlus);
    store.SetItemField("Brain", "Amount", c.Brain);
    EXPECT_EQ(store.Condition(riddle->Conditions, "riddle"), c.Open) << c.NewGamePlus << " " << c.Brain;
  }
}

}  // namespace
