/*
 * Tests callbacks tied to Lua expressions. Adding a watcher reads its expression once as a
 * baseline; each Update evaluates it again, compares, and calls back with the new value if it
 * differs. Nothing is reported between updates, however often the store changes. The fixture's
 * recorder writes each call as name=value, so one list shows both the order and the values.
 */
#include "engine/dialogue/LuaWatchers.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Engine;

namespace {

struct WatcherTest : ::testing::Test {
  TestSupport::LogCapture log;
  LuaStore store;
  LuaWatchers watchers{store};
  std::vector<std::string> calls;

  LuaWatchers::Callback Record(std::string name) {
    // The name is captured by copy because the callback outlives this call. A nil value has empty
    // text and shows as "gem=".
    return [this, name](const LuaValue& v) { calls.push_back(name + "=" + v.AsText()); };
  }
};

TEST_F(WatcherTest, ChangesAreReportedOnTheNextUpdateInRegistrationOrder) {
  store.SetVariable("SaveSlot", 0);
  store.SetItemField("Brain", "Amount", 1);
  watchers.Add("Variable['SaveSlot']", Record("slot"));
  watchers.Add("Item['Brain'].Amount", Record("brain"));
  watchers.Add("Variable['Clip']", Record("clip"));
  watchers.Update();
  EXPECT_TRUE(calls.empty());  // registration reads the value and reports nothing

  // The script assigns in the reverse of the order in which the watchers were added, so the
  // expected list shows that registration decides.
  store.Run("Variable['Clip'] = 'A'; Item['Brain'].Amount = 2; Variable['SaveSlot'] = 7", "script");
  EXPECT_TRUE(calls.empty());
  watchers.Update();
  EXPECT_EQ(calls, (std::vector<std::string>{"slot=7", "brain=2", "clip=A"}));
  watchers.Update();
  EXPECT_EQ(calls.size(), 3u);
}

TEST_F(WatcherTest, EqualValuesOfAnotherNumberKindAreNoChange) {
  store.SetVariable("X", 3);
  watchers.Add("Variable['X']", Record("x"));
  // 3 and 3.0 compare equal, so the first update stays silent and only 3.5 is reported.
  store.SetVariable("X", 3.0);
  watchers.Update();
  store.SetVariable("X", 3.5);
  watchers.Update();
  EXPECT_EQ(calls, (std::vector<std::string>{"x=3.5"}));
}

TEST_F(WatcherTest, EachWatcherSeesTheStoreAsEarlierCallbacksLeftIt) {
  store.SetVariable("A", 0);
  store.SetVariable("B", 0);
  // Setting A to 2 makes this callback write 20 to B, and the watcher of B, evaluated later in the
  // same update, already sees it.
  watchers.Add("Variable['A']", [&](const LuaValue& v) { store.SetVariable("B", v.AsInt() * 10); });
  watchers.Add("Variable['B']", Record("b"));
  store.SetVariable("A", 2);
  watchers.Update();
  EXPECT_EQ(calls, (std::vector<std::string>{"b=20"}));
}

TEST_F(WatcherTest, CallbacksMayRemoveAndAddWatchers) {
  store.SetVariable("A", 0);
  WatchId second = 0;
  // The callback captures the second id by reference, since that id exists only after the later
  // Add returns. In the first pass the second watcher is removed before its turn. The one added
  // meanwhile took 1 as its baseline and reports only when A becomes 2.
  watchers.Add("Variable['A']", [&](const LuaValue&) {
    calls.push_back("first");
    watchers.Remove(second);
    watchers.Add("Variable['A']", Record("added"));
  });
  second = watchers.Add("Variable['A']", Record("second"));
  store.SetVariable("A", 1);
  watchers.Update();
  EXPECT_EQ(calls, (std::vector<std::string>{"first"}));
  EXPECT_EQ(watchers.Count(), 2u);
  store.SetVariable("A", 2);
  calls.clear();
  watchers.Update();
  EXPECT_EQ(calls.front(), "first");
  EXPECT_EQ(calls[1], "added=2");
}

TEST_F(WatcherTest, RemovedByOwnerByIdOrAll) {
  store.SetVariable("A", 0);
  watchers.Add("Variable['A']", Record("dialog"), "GameDialog");
  watchers.Add("Variable['A']", Record("save"), "GameSave");
  WatchId id = watchers.Add("Variable['A']", Record("status"), "Status");
  // Removing by expression and owner returns how many watchers went; removing by id returns
  // whether one was found, so a repeat is false.
  EXPECT_EQ(watchers.Remove("Variable['A']", "GameDialog"), 1);
  EXPECT_TRUE(watchers.Remove(id));
  EXPECT_FALSE(watchers.Remove(id));
  store.SetVariable("A", 1);
  watchers.Update();
  EXPECT_EQ(calls, (std::vector<std::string>{"save=1"}));
  watchers.RemoveAll();
  EXPECT_EQ(watchers.Count(), 0u);
  store.SetVariable("A", 2);
  watchers.Update();
  EXPECT_EQ(calls.size(), 1u);
}

TEST_F(WatcherTest, AFailingExpressionReadsAsNilAndIsLoggedOnce) {
  // An expression that does not compile is not registered, and zero is returned in place of an id.
  EXPECT_EQ(watchers.Add("Variable['A'", Record("broken")), 0);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "does not compile"));
  store.SetItemField("Gem", "Amount", 1);
  watchers.Add("Item['Gem'].Amount", Record("gem"));
  store.Run("Item['Gem'] = nil", "drop");
  // The first update sees the value go from 1 to nil and reports it. The second fails the same
  // way, but nil equals nil, so there is neither a call nor another log line.
  watchers.Update();
  watchers.Update();
  store.SetItemField("Gem", "Amount", 4);
  watchers.Update();
  EXPECT_EQ(calls, (std::vector<std::string>{"gem=", "gem=4"}));
  int errors = 0;
  for (const auto& line : log.Lines()) errors += line.text.find("Item['Gem'].Amount") != std::string::npos;
  EXPECT_EQ(errors, 1);
}

TEST_F(WatcherTest, AWatcherThatNeverEndsIsStopped) {
  watchers.Add("(function() while true do end end)()", Record("spin"));
  // The stopped expression reads as nil, as it did when it was added, so no change is reported.
  watchers.Update();
  EXPECT_TRUE(log.Contains(LogLevel::Error, "instruction limit"));
  EXPECT_TRUE(calls.empty());
}

}  // namespace
