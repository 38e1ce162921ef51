/*
 * Exercises the Lua store from both sides: values set through C++ calls are read by scripts, and
 * values set by scripts are read back through C++. Script failures come back as false or nil and
 * leave a log entry carrying the chunk name passed in, which the tests search for. After stopped
 * scripts the tests use the same store again, since one bad script must not end its life.
 */
#include "engine/dialogue/LuaStore.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

using namespace Engine;

namespace {

struct LuaStoreTest : ::testing::Test {
  TestSupport::LogCapture log;
  LuaStore store;
};

TEST_F(LuaStoreTest, VariablesActorAndItemFieldsKeepTheirKinds) {
  store.SetVariable("DayCount", 3);
  store.SetVariable("Mood", 0.25);
  store.SetVariable("IsDay", true);
  store.SetVariable("Clip", "Teyra_D1");
  EXPECT_TRUE(store.GetVariable("DayCount").IsInteger());
  EXPECT_TRUE(store.GetVariable("Mood").IsFloat());
  EXPECT_EQ(store.GetVariable("IsDay"), LuaValue(true));
  EXPECT_EQ(store.GetVariable("Clip"), LuaValue("Teyra_D1"));
  EXPECT_TRUE(store.GetVariable("Missing").IsNil());

  store.SetActorField("Teyra", "Relationship", 10);
  store.SetItemField("Brain", "Amount", 125);
  // Floor division binds tighter than the addition: 125 // 5 is 25, and 10 + 25 gives 35. With
  // integer operands the result stays an integer.
  EXPECT_TRUE(store.Run("Actor['Teyra'].Relationship = Actor['Teyra'].Relationship + Item['Brain'].Amount // 5",
                        "test script"));
  EXPECT_EQ(store.GetActorField("Teyra", "Relationship"), LuaValue(35));
  EXPECT_TRUE(store.GetActorField("Nobody", "Relationship").IsNil());
  EXPECT_TRUE(store.GetItemField("Brain", "Missing").IsNil());
}

TEST_F(LuaStoreTest, AWriteToAnUnknownActorCreatesItWithAWarning) {
  store.SetActorField("Orvel", "Room", "Hall");
  EXPECT_EQ(store.GetActorField("Orvel", "Room"), LuaValue("Hall"));
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "Actor['Orvel']"));
}

TEST_F(LuaStoreTest, ValuesAreNeverTurnedIntoCode) {
  // Pasted into script source, this text would close the quoted key and append an assignment of
  // its own. It serves as value, actor name and field name, so each route has to pass it as plain
  // data.
  const std::string hostile = "x'] = 1; Variable['Hacked'] = true --";
  store.SetVariable("Clip", hostile);
  store.SetActorField(hostile, hostile, hostile);
  EXPECT_EQ(store.GetVariable("Clip"), LuaValue(hostile));
  EXPECT_EQ(store.GetActorField(hostile, hostile), LuaValue(hostile));
  EXPECT_TRUE(store.GetVariable("Hacked").IsNil());
}

TEST_F(LuaStoreTest, TheSandboxOffersOnlyTheSafeLibraries) {
  const char* absent[] = {"io", "os", "package", "debug", "require", "dofile", "loadfile", "coroutine"};
  for (const char* name : absent) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(store.Run(std::string("assert(") + name + " == nil)", "sandbox check"));
  }
  // The Thai word is four code points but twelve bytes in UTF-8, so the count of 4 shows that
  // utf8.len works on characters.
  EXPECT_TRUE(store.Run("assert(string.upper('a') == 'A' and table.concat({1,2}, '|') == '1|2' and "
                        "math.floor(2.5) == 2 and utf8.len('เงิน') == 4)",
                        "libraries"));
  // load takes text only: a binary chunk is refused even when the caller asks for binary.
  EXPECT_TRUE(store.Run("local f = load('return 7'); assert(f() == 7)", "text load"));
  // string.dump yields a precompiled chunk and mode 'b' asks for exactly that, yet load has to
  // return nil and a message.
  EXPECT_TRUE(store.Run("local f, err = load(string.dump(function() return 1 end), 'x', 'b'); "
                        "assert(f == nil and err:find('binary'))",
                        "binary load"));
  // The fourth argument replaces the chunk's globals, so v is found in the given table and gives
  // 3.
  EXPECT_TRUE(store.Run("local f = load('return v', 'x', 't', {v = 3}); assert(f() == 3)", "load with env"));
}

TEST_F(LuaStoreTest, AScriptThatNeverEndsIsStoppedWithAnError) {
  EXPECT_FALSE(store.Run("while true do end", "spinning script"));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "spinning script"));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "instruction limit"));
  // Catching the error inside the script does not buy more time.
  EXPECT_FALSE(store.Run("while true do pcall(function() while true do end end) end", "catching script"));
  // The log still holds the first script's messages, so this looks for the second chunk's own
  // name.
  EXPECT_TRUE(log.Contains(LogLevel::Error, "catching script"));
  // The store still works afterwards.
  EXPECT_TRUE(store.Run("Variable['After'] = 1", "after"));
  EXPECT_EQ(store.GetVariable("After"), LuaValue(1));
}

TEST(LuaStoreLimitsTest, AScriptThatAllocatesWithoutEndIsStoppedWithAnError) {
  TestSupport::LogCapture log;
  // The instruction allowance is large so that the 4 MiB memory limit is the one reached first. At
  // a little over 4 KiB per entry, about a thousand entries are enough.
  LuaStore store(LuaStoreLimits{.MemoryBytes = 4u << 20, .InstructionsPerCall = 100'000'000});
  EXPECT_FALSE(store.Run("local t = {} while true do t[#t + 1] = string.rep('x', 4096) .. #t end", "hungry script"));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "memory limit"));
  // Here a single request for 1 GiB goes past the limit, rather than many small ones adding up.
  EXPECT_FALSE(store.Run("local s = string.rep('x', 1 << 30)", "one huge string"));
  store.SetVariable("Still", "works");
  EXPECT_TRUE(store.Run("Variable['Len'] = #Variable['Still']", "after"));
  EXPECT_EQ(store.GetVariable("Len"), LuaValue(5));
  EXPECT_LE(store.MemoryInUse(), 4u << 20);
}

TEST_F(LuaStoreTest, ConditionsAndExpressions) {
  store.SetItemField("Brain", "Amount", 130);
  // An empty condition counts as true, while one that fails to run or compile counts as false.
  EXPECT_TRUE(store.Condition("", "empty"));
  EXPECT_TRUE(store.Condition("(Item['Brain'].Amount >= 125)", "cond"));
  EXPECT_FALSE(store.Condition("Item['Nothing'].Amount > 1", "indexes nil"));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "indexes nil"));
  EXPECT_FALSE(store.Condition("1 +", "broken"));

  // Zero is the handle of a failed compile. The compiled expression reads the store when
  // evaluated, here 130 * 2, and the handle is given back afterwards.
  int handle = store.CompileExpression("Item['Brain'].Amount * 2", "expr");
  ASSERT_NE(handle, 0);
  EXPECT_EQ(store.Evaluate(handle, nullptr), LuaValue(260));
  store.ReleaseExpression(handle);
}

TEST_F(LuaStoreTest, ScriptsCanReplaceAGlobalTableWithoutBreakingTheStore) {
  // With a number in place of the table, a read gives nil, and the next write has to make the name
  // usable again.
  EXPECT_TRUE(store.Run("Variable = 5", "clobber"));
  EXPECT_TRUE(store.GetVariable("X").IsNil());
  store.SetVariable("X", 1);
  EXPECT_EQ(store.GetVariable("X"), LuaValue(1));
}

TEST_F(LuaStoreTest, SnapshotHoldsLeavesOnly) {
  store.Reset({{{"A", 1}}, {{"Teyra", {{"Room", "Hall"}}}}, {}});
  // Of the three odd entries only the infinite one is kept, stored as 0.0. The table value and the
  // entry with a numeric key are left out, so with A the snapshot holds two variables.
  EXPECT_TRUE(store.Run("Variable['Nested'] = {1}; Variable[3] = 'n'; Variable['Inf'] = math.huge", "odd values"));
  auto values = store.Snapshot();
  EXPECT_EQ(values.Variables.size(), 2u);
  EXPECT_EQ(values.Variables.at("A"), LuaValue(1));
  EXPECT_EQ(values.Variables.at("Inf"), LuaValue(0.0));
  EXPECT_EQ(values.Actors.at("Teyra").at("Room"), LuaValue("Hall"));
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "Variable['Nested']"));
}

}  // namespace
