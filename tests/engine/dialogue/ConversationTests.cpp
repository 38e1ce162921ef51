/*
 * Drives the story database of the fixture through a DialogueSystem and checks what a conversation
 * does: which entries it enters, which responses it offers, what scripts change, and which notices
 * are raised in what order. The test fixture subscribes to the notices and writes each one as a
 * short text into events, so order can be compared as a list. Starting or choosing moves the
 * conversation on at once, up to the next menu or the end, while time-outs and initialisation need
 * Update. Changes to variables, items and actors stay in the DialogueSystem between conversations,
 * so a test can prepare them before a start.
 */
#include "engine/dialogue/DialogueSystem.h"
#include "tests/engine/dialogue/DialogueFixture.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Engine;

namespace {

// The handlers write into events, so it is declared before ds: members are destroyed in reverse
// order, and the list is still there while ds is torn down. The log comes first for the same
// reason, and so that it also hears the database load.
struct ConversationTest : ::testing::Test {
  TestSupport::LogCapture log;
  std::vector<std::string> events;
  DialogueSystem ds{TestSupport::LoadStoryDatabase()};

  ConversationTest() {
    auto& c = ds.Conversations();
    c.ConversationStarted.Add([this](const std::string& t) { events.push_back("start " + t); });
    c.ConversationEnded.Add([this](const std::string& t) { events.push_back("end " + t); });
    c.ResponseSelected.Add([this](const DialogueResponse& r) { events.push_back("chose " + std::to_string(r.EntryId)); });
    c.EntryEntered.Add([this](const DialogueEntry& e) { events.push_back("entry " + std::to_string(e.Id)); });
    ds.UpdateTracker.Add([this] { events.push_back("tracker"); });
  }

  // The flags are in menu order, so a position in the result is the index ChooseResponse takes.
  std::vector<bool> Interactable() {
    std::vector<bool> out;
    for (const auto& r : ds.Conversations().Responses()) out.push_back(r.Interactable);
    return out;
  }
};

TEST_F(ConversationTest, ScriptsRunWhenReachedAndALockedResponseIsOfferedButNotSelectable) {
  ASSERT_TRUE(ds.StartConversation("Teyra_Day"));
  auto& c = ds.Conversations();
  // START went straight on to the day line (higher priority, condition true); its script ran.
  EXPECT_EQ(ds.GetVariable("Clip"), LuaValue("Teyra_D1"));
  EXPECT_EQ(ds.GetVariable("Checkpoint"), LuaValue("Teyra_D1_CP"));
  ASSERT_TRUE(c.IsMenuOpen());
  EXPECT_EQ(c.CurrentEntry()->Id, 1);
  ASSERT_EQ(c.Responses().size(), 3u);
  // The first response needs a Brain amount of 125 and the fixture starts with 100, so it is shown
  // but locked.
  EXPECT_EQ(Interactable(), (std::vector<bool>{false, true, true}));
  EXPECT_EQ(c.Responses()[0].Text, "Go with her");
  EXPECT_EQ(c.Responses()[0].ConditionText, "(Item['Brain'].Amount >= 125)");

  // A locked index and one past the end of the three responses are both refused with false.
  // Neither may run a script or close the menu, as the next checks confirm.
  EXPECT_FALSE(c.ChooseResponse(0));
  EXPECT_FALSE(c.ChooseResponse(7));
  EXPECT_EQ(ds.GetItemField("TempBrain", "Amount"), LuaValue(0));
  EXPECT_TRUE(c.IsMenuOpen());

  ASSERT_TRUE(c.ChooseResponse(1));
  EXPECT_EQ(ds.GetActorField("Teyra", "TempRelationship"), LuaValue(5));
  EXPECT_EQ(ds.GetVariable("SaveSlot"), LuaValue(7));
  EXPECT_EQ(ds.GetVariable("TempIsDay"), LuaValue(false));
  // One choice ran entries 4 and 6 and then the end, all before ChooseResponse returned, because
  // no further menu stood in the way.
  EXPECT_FALSE(c.IsActive());
  EXPECT_EQ(events, (std::vector<std::string>{"start Teyra_Day", "entry 0", "entry 1", "chose 4", "entry 4", "entry 6",
                                              "end Teyra_Day"}));
}

TEST_F(ConversationTest, AConditionChangesTheRoadAndTheLockOpens) {
  ds.SetVariable("IsDay", false);
  // 125 is exactly the limit of the lock's ">=" condition, so it is the smallest amount that opens
  // it. It is set before the first conversation and still holds for the second.
  ds.SetItemField("Brain", "Amount", 125);
  ds.StartConversation("Teyra_Day");
  // With IsDay false the condition of entry 1 fails, and START goes on to entry 2 instead, which
  // offers a single response.
  EXPECT_EQ(ds.Conversations().CurrentEntry()->Id, 2);
  EXPECT_EQ(ds.Conversations().Responses().size(), 1u);
  ds.StopAllConversations();

  ds.SetVariable("IsDay", true);
  ds.StartConversation("Teyra_Day");
  EXPECT_EQ(Interactable(), (std::vector<bool>{true, true, true}));
  ds.Conversations().ChooseResponse(0);
  EXPECT_EQ(ds.GetItemField("TempBrain", "Amount"), LuaValue(10));
}

TEST_F(ConversationTest, TheTimeOutChoosesTheFirstSelectableResponseAndWaitsWhilePaused) {
  auto& c = ds.Conversations();
  c.SetResponseTimeout(10);
  ds.StartConversation("Teyra_Day");
  EXPECT_DOUBLE_EQ(c.RemainingResponseTime(), 10);
  ds.Update(9.5);
  EXPECT_DOUBLE_EQ(c.RemainingResponseTime(), 0.5);
  c.SetPaused(true);
  // Paused time is not counted: the 30 seconds are far more than the 0.5 left, yet the menu stays
  // open.
  ds.Update(30);
  EXPECT_TRUE(c.IsMenuOpen());
  c.SetPaused(false);
  // A change applies from the next menu only.
  c.SetResponseTimeout(0);
  // The open menu still has 0.5 seconds from its old limit of 10, so 0.6 ends it although the
  // setting is now 0.
  ds.Update(0.6);
  EXPECT_FALSE(c.IsActive());
  EXPECT_EQ(ds.GetActorField("Teyra", "TempRelationship"), LuaValue(5));  // "Stay", not the locked one
  EXPECT_NE(std::find(events.begin(), events.end(), "chose 4"), events.end());

  ds.StartConversation("Teyra_Day");
  // A timeout of 0 means no limit, not an immediate choice, so even 1000 seconds leave the menu
  // open.
  ds.Update(1000);
  EXPECT_TRUE(c.IsMenuOpen());
  EXPECT_DOUBLE_EQ(c.RemainingResponseTime(), 0);
}

TEST_F(ConversationTest, LanguageSelectsMenuTextsWithTheDefaultAsFallback) {
  // Language codes match without regard to case: "TH" here and "th" below find the same Thai
  // texts.
  ds.SetLanguage("TH");
  ds.StartConversation("Teyra_Day");
  EXPECT_EQ(ds.Conversations().Responses()[0].Text, "ไปกับเธอ");
  EXPECT_EQ(ds.Conversations().Responses()[1].Text, "Stay");
  ds.SetLanguage("en");
  // The menu was not reopened, so the texts of an open menu must follow a language change.
  EXPECT_EQ(ds.Conversations().Responses()[0].Text, "Go with her");
  EXPECT_EQ(ds.GetText("Shop", "Money"), "Money");
  ds.SetLanguage("th");
  EXPECT_EQ(ds.GetText("Shop", "Money"), "เงิน");
  // A key the table lacks comes back as its own text, with a warning naming it, so the player sees
  // something.
  EXPECT_EQ(ds.GetText("Shop", "Gold"), "Gold");
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "Gold"));
}

TEST_F(ConversationTest, InvalidResponsesCanBeLeftOut) {
  ds.Conversations().SetIncludeInvalidEntries(false);
  ds.StartConversation("Teyra_Day");
  ASSERT_EQ(ds.Conversations().Responses().size(), 2u);
  // Leaving out the locked response shifts the indexes: 0 now means entry 4, which was index 1 in
  // the full menu.
  EXPECT_EQ(ds.Conversations().Responses()[0].EntryId, 4);
}

TEST_F(ConversationTest, StopEndsAtOnceAndAStartReplacesTheActiveConversation) {
  ds.StartConversation("Teyra_Day");
  ds.StartConversation("Teyra_Day");
  // The second start ended the first conversation; the new one is still active, so there is one
  // end so far.
  EXPECT_EQ(std::count(events.begin(), events.end(), "end Teyra_Day"), 1);
  ds.StopAllConversations();
  EXPECT_FALSE(ds.Conversations().IsActive());
  EXPECT_FALSE(ds.Conversations().IsMenuOpen());
  EXPECT_EQ(events.back(), "end Teyra_Day");
  EXPECT_FALSE(ds.Conversations().ChooseResponse(1));
  EXPECT_FALSE(ds.StartConversation("Nope"));
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "Nope"));
}

// Each open is matched by one close, whether the menu ends by a choice, the time-out or a stop.
TEST_F(ConversationTest, TheMenuNoticesOpenAndCloseOncePerMenu) {
  auto& c = ds.Conversations();
  std::vector<std::string> menu;
  c.MenuOpened.Add([&](const std::vector<DialogueResponse>& responses) {
    // State changes before the notice goes out, so a handler that asks IsMenuOpen gets true on
    // opening and false on closing.
    EXPECT_TRUE(c.IsMenuOpen());
    menu.push_back("open " + std::to_string(responses.size()) + " " + responses[0].Text);
  });
  c.MenuClosed.Add([&] {
    EXPECT_FALSE(c.IsMenuOpen());
    menu.push_back("close");
  });

  ds.StartConversation("Teyra_Day");
  ASSERT_TRUE(c.ChooseResponse(1));
  EXPECT_EQ(menu, (std::vector<std::string>{"open 3 Go with her", "close"}));

  menu.clear();
  c.SetResponseTimeout(1);
  ds.StartConversation("Teyra_Day");
  ds.Update(2);
  EXPECT_EQ(menu, (std::vector<std::string>{"open 3 Go with her", "close"}));

  menu.clear();
  ds.StartConversation("Teyra_Day");
  ds.StopAllConversations();
  // The second stop finds nothing active and must not raise another close.
  ds.StopAllConversations();
  EXPECT_EQ(menu, (std::vector<std::string>{"open 3 Go with her", "close"}));
}

TEST_F(ConversationTest, ScriptsRaiseTheUpdateTrackerAfterTheyRun) {
  ds.StartConversation("Teyra_Day");
  ds.Conversations().ChooseResponse(2);
  EXPECT_EQ(ds.GetVariable("Clip"), LuaValue("Teyra_D1_Garden"));
  EXPECT_EQ(std::count(events.begin(), events.end(), "tracker"), 1);
  auto chose = std::find(events.begin(), events.end(), "chose 5");
  auto tracker = std::find(events.begin(), events.end(), "tracker");
  // The count above proves that a tracker event exists. If "chose 5" were missing, find would
  // return the end and this comparison would fail.
  EXPECT_LT(chose, tracker);
}

TEST_F(ConversationTest, AScriptThatNeverEndsIsStoppedAndTheConversationGoesOn) {
  // Start still returns true: stopping the script is logged as an error with its place, but the
  // conversation goes on to its normal end.
  EXPECT_TRUE(ds.StartConversation("Spin"));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "instruction limit"));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "conversation \"Spin\" entry 0 script"));
  EXPECT_EQ(events.back(), "end Spin");
}

TEST_F(ConversationTest, ACycleOfLinesIsEndedAsALoop) {
  ds.StartConversation("Cycle");
  EXPECT_FALSE(ds.Conversations().IsActive());
  EXPECT_TRUE(log.Contains(LogLevel::Error, "ended as a loop"));
  // The limit on entries per advance cuts the cycle. The count fits a start of 1 and one increment
  // for every two entries, so a limit of 100 would give 51.
  EXPECT_EQ(ds.GetVariable("DayCount"), LuaValue(1 + ConversationRunner::MaxEntriesPerAdvance / 2));
}

TEST_F(ConversationTest, AHandlerMayStopTheConversationItHears) {
  // ResponseSelected is raised before the chosen entry is entered, so a stop from inside the
  // handler keeps that entry's script from running; otherwise the value below would be 5.
  ds.Conversations().ResponseSelected.Add([this](const DialogueResponse&) { ds.StopAllConversations(); });
  ds.StartConversation("Teyra_Day");
  ds.Conversations().ChooseResponse(1);
  EXPECT_EQ(ds.GetActorField("Teyra", "TempRelationship"), LuaValue(0));  // the response's script never ran
  EXPECT_FALSE(ds.Conversations().IsActive());
}

TEST_F(ConversationTest, InitialisationCompletesOnceOnTheNextUpdate) {
  int raised = 0;
  ds.Initialized.Add([&] { ++raised; });
  // Start only requests initialisation; the next Update completes it and raises the notice. Later
  // updates and a second Start must not raise it again.
  ds.Start();
  EXPECT_FALSE(ds.IsInitialized());
  ds.Update(0.016);
  ds.Update(0.016);
  ds.Start();
  ds.Update(0.016);
  EXPECT_TRUE(ds.IsInitialized());
  EXPECT_EQ(raised, 1);
}

}  // namespace

namespace {

TEST(DialogueSystemLifetime, DestructionStopsTheConversationWithoutNotifying) {
  TestSupport::LogCapture log;
  // The counter is declared outside the inner scope because the handler refers to it while ds is
  // destroyed.
  int ended = 0;
  {
    DialogueSystem ds{TestSupport::LoadStoryDatabase()};
    ds.Conversations().ConversationEnded.Add([&](const std::string&) { ++ended; });
    ds.Watchers().Add("Variable['Clip']", [](const LuaValue&) {});
    // The conversation is left waiting at its menu and a watcher is registered, so destruction has
    // both to take down.
    ds.StartConversation("Teyra_Day");
  }
  EXPECT_EQ(ended, 0);
}

}  // namespace
