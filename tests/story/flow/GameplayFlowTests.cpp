// Picks, the game start and the dialogue component on real Lua and real content (the fixture
// database and assets of tests/fixtures/story/gameplay), on the virtual clock.
#include "core/keys/CanvasKeys.h"
#include "engine/input/InputSystem.h"
#include "story/flow/GameDialog.h"

#include "tests/story/flow/GameplayFixture.h"

#include <algorithm>
#include <string>
#include <vector>

using namespace Halfday;
using Engine::LuaValue;
using Engine::Unit;
using TestSupport::GameplayScene;
using TestSupport::StoryValue;

namespace {

// What the gameplay streams said, in order, each with the game time and the story's Clip then.
struct Heard {
  // Only what is published after construction gets recorded, so tests build a Heard once their
  // setup is done. The handlers capture this, so the object must stay where it was built, and the
  // scene has to outlive it.
  explicit Heard(GameplayScene& scene) : _scene(scene) {
    Add(GamePlayEvents::OnLoadActorPlayableComplete(), "loaded");
    Add(SoundEvents::OnMusicStop(), "music stop");
    Add(GamePlayEvents::OnOpenDaySelector(), "map");
    Add(GamePlayEvents::OnStopVideo(), "stop video");
    Add(GamePlayEvents::OnOpenGameResult(), "result");
    Add(GamePlayEvents::OnEndOfDay(), "end of day");
    GameDialog::OnSelectTimeline()
        .Subscribe([this](const std::string& clip) { Note("timeline " + clip); })
        .AddTo(_subscriptions);
    GamePlayEvents::OnClipUpdated()
        .Subscribe([this](const std::string& clip) { Note("clip updated " + clip); })
        .AddTo(_subscriptions);
  }
  template <typename S>
  void Add(S& stream, std::string name) {
    // The name is captured by value because the parameter is gone once Add returns, while the
    // handler stays on the stream.
    stream.Subscribe([this, name](Unit) { Note(name); }).AddTo(_subscriptions);
  }
  // One call appends to the three lists, so the same index in Events, Times and Clips means the
  // same event. Clip is read at the moment of the event, which lets a test tell whether the
  // story's clip was written before or after it.
  void Note(const std::string& what) {
    Events.push_back(what);
    Times.push_back(_scene.Run.Runtime().Time().Time);
    Clips.push_back(_scene.Ds().GetVariable("Clip").AsText());
  }
  int Count(const std::string& what) const { return static_cast<int>(std::count(Events.begin(), Events.end(), what)); }
  int Index(const std::string& what) const {
    auto at = std::find(Events.begin(), Events.end(), what);
    return at == Events.end() ? -1 : static_cast<int>(at - Events.begin());
  }

  std::vector<std::string> Events;
  // Game time in seconds, taken from the runtime's clock. The scene end test subtracts two of
  // these to measure its wait.
  std::vector<double> Times;
  std::vector<std::string> Clips;

 private:
  GameplayScene& _scene;
  Engine::DisposableList _subscriptions;
};

// The day and night stacks of Teyra, Volmarin and Daska start at 1, so a stack that a pick should
// clear shows up as a change to 0. Daska as the current actor gives PreviousActor a value to take
// over.
const std::vector<StoryValue> kEveryStackSet = {
    {"Teyra", "DayStack", 1},  {"Teyra", "NightStack", 1},  {"Volmarin", "DayStack", 1}, {"Volmarin", "NightStack", 1},
    {"Daska", "DayStack", 1},  {"Daska", "NightStack", 1},  {"", "SelectedStack", 1},    {"", "CurrentActor", "Daska"},
    {"", "IsContinueScene", false}};

class GameplayFlowTest : public TestSupport::StoryTest {};

// Each row makes one pick in a scene of its own and checks it twice: right after the call, while
// the pick still waits for the loader, and again once it is done.
TEST_F(GameplayFlowTest, PicksTable) {
  struct Row {
    const char* Name;
    const char* Actor;
    // Written after kEveryStackSet, so these values win over the common ones.
    std::vector<StoryValue> Given;
    const char* Clip;  // the node clip played
    std::vector<StoryValue> Then;
    int Slot;  // the slot saved into
  };
  // Teyra by day keeps the day stacks at 1, clears the night stacks and raises SelectedStack from
  // 1 to 2. With Teyra_Case1_N3_S1 as her night node the same pick turns IsDay false and clears
  // the day stacks instead. The row that starts at night leaves SelectedStack at 1.
  const std::vector<Row> rows = {
      {"Teyra by day", "Teyra", {{"", "IsDay", true}}, "Teyra_Event4_S1",
       {{"Teyra", "DayStack", 1}, {"Volmarin", "DayStack", 1}, {"Teyra", "NightStack", 0}, {"Daska", "NightStack", 0},
        {"", "SelectedStack", 2}, {"", "IsDay", true}},
       0},
      {"Teyra's last case by day is her night", "Teyra", {{"", "IsDay", true}, {"Teyra", "NightNode", "Teyra_Case1_N3_S1"}},
       "Teyra_Case1_N3_S1",
       {{"Teyra", "NightStack", 1}, {"Volmarin", "NightStack", 1}, {"Teyra", "DayStack", 0}, {"Daska", "DayStack", 0},
        {"", "SelectedStack", 2}, {"", "IsDay", false}},
       0},
      {"Volmarin at night", "Volmarin", {{"", "IsDay", false}}, "Volmarin_N1_S1",
       {{"Volmarin", "NightStack", 1}, {"Teyra", "NightStack", 1}, {"Volmarin", "DayStack", 0}, {"Teyra", "DayStack", 0},
        {"", "SelectedStack", 1}, {"", "IsDay", false}},
       0},
      {"a node clip with a slot saves there", "Volmarin", {{"", "IsDay", true}}, "Volmarin_D1_S1",
       {{"Volmarin", "DayStack", 1}, {"", "SaveSlot", 7}, {"", "SelectedStack", 2}}, 7},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.Name);
    // A data folder for each row keeps files written by one row from satisfying the save check of
    // another.
    GameplayScene scene(_data / row.Name);
    // The slot is looked up by node clip: Volmarin_D1_S1 moves the save to slot 7. Volmarin_N1_S1
    // and Teyra's clips in this table have no entry, so those rows stay in slot 0, which the
    // fixture selected.
    scene.Variables->_nodeClipSaveSlots = {{"Teyra_Prologue_S1", 1}, {"Volmarin_D1_S1", 7}};
    scene.Write(kEveryStackSet);
    scene.Write(row.Given);
    Heard heard(scene);

    auto pick = scene.Manager->SelectActor(row.Actor);
    // Everything up to the loader wait is done, and saved, before the call returns.
    EXPECT_FALSE(pick.IsDone());
    // The actor that was current, Daska, moves to PreviousActor as the new pick takes its place.
    scene.Expect({{"", "CurrentActor", row.Actor}, {"", "PreviousActor", "Daska"}, {"", "IsContinueScene", true}}, row.Name);
    EXPECT_EQ(scene.Run.Save->CurrentSlotIndex(), row.Slot);
    // Read before a frame has run, so the save found here was made inside the call and not after
    // the load.
    auto saved = scene.SavedStore();
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->Variables.at("CurrentActor"), LuaValue(row.Actor));
    EXPECT_TRUE(heard.Events.empty());

    // The predicate is tested before each frame, for at most 400 frames of 1/60 s, or about 6.7 s
    // of virtual time.
    ASSERT_TRUE(scene.TickUntil([&] { return pick.IsDone(); }));
    // The value is dropped; the call is there so that an exception held by the pick fails the test
    // before the story values are compared.
    pick.Result();
    EXPECT_EQ(scene.Ds().GetVariable("Clip"), LuaValue(row.Clip));
    scene.Expect(row.Then, row.Name);
    // The conversation's assets are loaded, then the music stops, then Clip is written.
    EXPECT_EQ(heard.Events, (std::vector<std::string>{"loaded", "music stop"}));
    // Clip was still empty at both events although it holds the row's clip by now, which places
    // the write after the music stop.
    EXPECT_EQ(heard.Clips, (std::vector<std::string>{"", ""}));
  }
}

// The same pick as Teyra's row above, but with GameDialog already bound, so its own reactions to
// the load join the list.
TEST_F(GameplayFlowTest, PicksSelectTheClipOnceBoundAndWriteItAfterTheMusicStops) {
  GameplayScene scene(_data);
  // 40 frames of 1/60 s make about 0.67 s, enough for the binding to finish. The assertion below
  // stops the test if it did not.
  scene.Settle();
  ASSERT_TRUE(scene.Dialog->IsBound());
  // Built after the binding, so the component is on the load stream before this listener. The
  // expected order, with its two notes ahead of "loaded", relies on that.
  Heard heard(scene);
  auto pick = scene.Manager->SelectActor("Teyra");
  ASSERT_TRUE(scene.TickUntil([&] { return pick.IsDone(); }));
  // The dialogue component hears the load first; the Clip write comes after the music stop.
  EXPECT_EQ(heard.Events, (std::vector<std::string>{"clip updated Teyra_Event4_S1", "timeline Teyra_Event4_S1", "loaded",
                                                    "music stop"}));
  EXPECT_EQ(heard.Clips, (std::vector<std::string>{"", "", "", ""}));
  EXPECT_EQ(scene.Ds().GetVariable("Clip"), LuaValue("Teyra_Event4_S1"));
}

// A pick that ends early must still complete without throwing, leave Clip empty and keep the music
// running. A failed load reopens the map and logs an error; disabling the manager logs a warning
// and leaves the map closed.
TEST_F(GameplayFlowTest, FailedPicksWriteNoClipAndBringTheMapBack) {
  struct Row {
    const char* Name;
    const char* Actor;
    const char* Step;        // named in the error; null: no error
    const char* LoaderData;  // named in the log
    bool DisableDuringWait;
    // How often the map is expected to open: once after a failed load, not at all when the manager
    // was disabled.
    int Maps;
  };
  const std::vector<Row> rows = {
      {"no loader data", "Ossic", "load the conversation", "OssicDay2DLoader", false, 1},
      {"its assets cannot be read", "Mireva", "load the conversation", "MirevaDay2DLoader", false, 1},
      {"manager disabled during the wait", "Teyra", nullptr, "TeyraDay2DLoader", true, 0},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.Name);
    GameplayScene scene(_data / row.Name);
    scene.Settle();
    Heard heard(scene);
    // Drops the lines logged during setup, so that the searches below match what this pick logged.
    _log.Clear();
    auto pick = scene.Manager->SelectActor(row.Actor);
    // The pick is still waiting for the loader when SelectActor returns, so disabling here, before
    // the next frame, falls inside that wait.
    if (row.DisableDuringWait) scene.Manager->SetEnabled(false);
    ASSERT_TRUE(scene.TickUntil([&] { return pick.IsDone(); }));
    EXPECT_NO_THROW(pick.Result());
    // Five more frames give a late Clip write, music stop or second map opening the chance to show
    // before the checks.
    scene.Run.Runtime().TickFrames(5);

    EXPECT_EQ(scene.Ds().GetVariable("Clip"), LuaValue(""));
    EXPECT_EQ(heard.Count("map"), row.Maps);
    EXPECT_EQ(heard.Count("music stop"), 0);
    if (row.Step) {
      // Actor, step and loader data have to appear in the same error line. Separate searches could
      // be satisfied by three unrelated lines.
      bool named = std::any_of(_log.Lines().begin(), _log.Lines().end(), [&](const Engine::LogLine& l) {
        return l.level == Engine::LogLevel::Error && l.text.find(row.Actor) != std::string::npos &&
               l.text.find(row.Step) != std::string::npos && l.text.find(row.LoaderData) != std::string::npos;
      });
      EXPECT_TRUE(named);
    } else {
      EXPECT_TRUE(_log.Contains(Engine::LogLevel::Warning, row.LoaderData));
    }
  }
}

TEST_F(GameplayFlowTest, ActorNamesByIdAndTheCursorOnDisable) {
  GameplayScene scene(_data);
  scene.Manager->ActorDictionary = {{2, "Teyra"}, {3, "Volmarin"}};
  EXPECT_EQ(scene.Manager->GetActorName(3), "Volmarin");
  // An unknown id gives an empty name and an error in the log instead of throwing.
  EXPECT_EQ(scene.Manager->GetActorName(9), "");
  EXPECT_TRUE(_log.Contains(Engine::LogLevel::Error, "Actor ID 9 not found"));

  // Headless, the input system's cursor keeps what it was told.
  Engine::Input::InputSystem input;
  input.AttachTo(scene.Run.Runtime());
  // Hidden and locked is the opposite of what the disable should leave, so the checks below can't
  // pass on the starting state.
  input.Cursor().SetVisible(false);
  input.Cursor().SetLockMode(Engine::Input::CursorLockMode::Locked);
  // Gives the game state something to lose: disabling the manager has to empty ActiveStates as
  // well as free the cursor.
  scene.Manager->GameState->AddState(ActiveStateEnum::Map);
  scene.Manager->SetEnabled(false);
  EXPECT_TRUE(input.Cursor().Visible());
  EXPECT_EQ(input.Cursor().LockMode(), Engine::Input::CursorLockMode::None);
  // The input system is declared after the scene and so is destroyed before it; it leaves the
  // runtime first.
  input.Detach();
  EXPECT_TRUE(scene.Manager->GameState->ActiveStates.empty());
}

TEST_F(GameplayFlowTest, GameStartResumesTheSceneOrOpensTheMap) {
  struct Row {
    const char* Name;
    bool ContinueScene;
    bool Overlay;
    const char* Clip;
    int Maps;
  };
  // Both rows have Teyra as the current actor, so IsContinueScene alone decides between replaying
  // her pick and opening the map.
  const std::vector<Row> rows = {
      {"continue: the overlay and the current actor's scene", true, true, "Teyra_Event4_S1", 0},
      {"new: the map", false, false, "", 1},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.Name);
    GameplayScene scene(_data / row.Name);
    // The overlay goes into the pool inactive, so an active child under the UI root later means
    // that the game start showed it.
    auto overlay = Engine::GameObject::Create(std::string(CanvasKeys::UI_SHOWALLUI_DEBUG));
    overlay->SetActive(false);
    scene.Pools->CreateAssetToPool(overlay, "UI/UIShowAllUIDebug");
    scene.Write({{"", "CurrentActor", "Teyra"}, {"", "IsContinueScene", row.ContinueScene}, {"", "SelectedStack", 0}});
    Heard heard(scene);

    GamePlayEvents::GameStart();
    // In the new game row Clip already equals the expected empty string. The load condition keeps
    // the wait from ending at once there, so the frames can run out, up to 200 or about 3.3 s. The
    // result is ignored because the checks below decide.
    scene.TickUntil([&] { return scene.Ds().GetVariable("Clip") == LuaValue(row.Clip) && heard.Count("loaded") > 0; }, 200);
    scene.Run.Runtime().TickFrames(5);

    EXPECT_EQ(scene.Ds().GetVariable("Clip"), LuaValue(row.Clip));
    EXPECT_EQ(heard.Count("map"), row.Maps);
    auto& uiRoot = scene.Pools->Root(RootName::UI);
    bool shown = false;
    // Looks for an active child rather than for a child at all, since a pooled object may sit
    // under the root while hidden.
    for (const auto& child : uiRoot->Children()) shown |= child->ActiveSelf();
    EXPECT_EQ(shown, row.Overlay);
    if (row.ContinueScene) {
      // The pick is replayed whole: stacks and the save.
      scene.Expect({{"Teyra", "DayStack", 1}, {"", "SelectedStack", 1}}, row.Name);
      ASSERT_TRUE(scene.SavedStore());
      EXPECT_EQ(scene.SavedStore()->Variables.at("SelectedStack"), LuaValue(1));
    } else {
      // The current actor is set here too, so stacks left at 0 show that no pick was replayed.
      scene.Expect({{"Teyra", "DayStack", 0}, {"", "SelectedStack", 0}}, row.Name);
    }
  }
}

}  // namespace

namespace {

class GameDialogTest : public TestSupport::StoryTest {};

TEST_F(GameDialogTest, AClipWriteSelectsTheCurrentActorsNodeClip) {
  GameplayScene scene(_data);
  scene.Write({{"", "CurrentActor", "Teyra"}});
  // Published before the binding has run; the component still has to pick the start up, and
  // Settle() gives it the time.
  GamePlayEvents::GameStart();
  scene.Settle();
  Heard heard(scene);

  struct Row {
    const char* Written;
    std::vector<std::string> Then;
  };
  // The rows share one scene and depend on their order. The first leaves Teyra_Event4_S1 playing,
  // so writing that name does nothing. Teyra_Other differs from the playing clip and so selects
  // the node again, though the node is the same: the comparison is with the written name.
  const std::vector<Row> rows = {
      // Any new name plays the actor's node, whatever it says.
      {"Teyra_Anything", {"clip updated Teyra_Event4_S1", "timeline Teyra_Event4_S1"}},
      // The clip playing already: nothing.
      {"Teyra_Event4_S1", {}},
      {"Teyra_Other", {"clip updated Teyra_Event4_S1", "timeline Teyra_Event4_S1"}},
  };
  for (const auto& row : rows) {
    // Clears the events alone; Times and Clips keep growing, so their indexes no longer match and
    // are not read in this test.
    heard.Events.clear();
    scene.Write({{"", "Clip", row.Written}});
    scene.Run.Runtime().Tick();
    EXPECT_EQ(heard.Events, row.Then) << row.Written;
  }
  EXPECT_EQ(scene.Dialog->CurrentClip(), "Teyra_Event4_S1");

  // Disabled: the watchers are gone and the clip is forgotten.
  scene.Dialog->SetEnabled(false);
  EXPECT_EQ(scene.Dialog->CurrentClip(), "");
  heard.Events.clear();
  // The name differs from the forgotten clip, so the silence comes from the missing watchers and
  // not from the check for a clip already playing.
  scene.Write({{"", "Clip", "Teyra_Again"}});
  scene.Run.Runtime().TickFrames(3);
  EXPECT_TRUE(heard.Events.empty());
}

// Tries both orders of binding and game start, with and without a second enable, and expects one
// binding and four watchers in each case.
TEST_F(GameDialogTest, OneEnableGivesOneSubscriptionSet) {
  struct Row {
    const char* Name;
    bool StartBeforeBinding;  // the game start is published before the binding subscribes
    bool DisableEarly;        // disabled (and enabled again) before the binding subscribes
  };
  const std::vector<Row> rows = {
      {"game start after the binding", false, false},
      {"game start before the binding", true, false},
      {"enabled twice, game start before", true, true},
      {"enabled twice, game start after", false, true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.Name);
    GameplayScene scene(_data / row.Name);
    // Other parts may hold watchers as well, so the component's share is measured as the
    // difference: four.
    const std::size_t before = scene.Ds().Watchers().Count();
    scene.Write({{"", "CurrentActor", "Teyra"}});
    _log.Clear();
    if (row.DisableEarly) {
      // Ten frames put the disable inside the first enable's wait. If that wait survived, it would
      // bind a second time next to the new one.
      scene.Run.Runtime().TickFrames(10);
      scene.Dialog->SetEnabled(false);
      scene.Dialog->SetEnabled(true);
    }
    if (row.StartBeforeBinding) GamePlayEvents::GameStart();
    scene.Settle();
    ASSERT_TRUE(scene.Dialog->IsBound());
    if (!row.StartBeforeBinding) GamePlayEvents::GameStart();
    // Long enough for a leftover binding to finish and log its own line, which would raise the
    // count to 2.
    scene.Run.Runtime().TickFrames(60);

    EXPECT_EQ(static_cast<int>(std::count_if(_log.Lines().begin(), _log.Lines().end(),
                                             [](auto& l) { return l.text == "AddEventListers Gamedialog"; })),
              1);
    EXPECT_EQ(scene.Ds().Watchers().Count(), before + 4);
    Heard heard(scene);
    // Publishes the load by hand. Two subscriptions would select the timeline twice, so a count of
    // 1 proves a single set.
    GamePlayEvents::OnLoadActorPlayableComplete().OnNext(Unit{});
    EXPECT_EQ(heard.Count("timeline Teyra_Event4_S1"), 1);
    // A second game start replaces the watchers.
    GamePlayEvents::GameStart();
    // Still four more than before, not eight: the second start removes the old watchers before
    // adding new ones.
    EXPECT_EQ(scene.Ds().Watchers().Count(), before + 4);
  }
}

TEST_F(GameDialogTest, ADisableBeforeTheBindingEndsIt) {
  GameplayScene scene(_data);
  const std::size_t before = scene.Ds().Watchers().Count();
  // With a current actor set, a surviving subscription would have a clip to select, so the zero
  // count at the end means something.
  scene.Write({{"", "CurrentActor", "Teyra"}});
  scene.Run.Runtime().TickFrames(10);
  scene.Dialog->SetEnabled(false);
  GamePlayEvents::GameStart();
  // Runs far past the point where the binding would have subscribed.
  scene.Run.Runtime().TickFrames(120);
  EXPECT_FALSE(scene.Dialog->IsBound());
  EXPECT_FALSE(_log.Contains(Engine::LogLevel::Info, "AddEventListers Gamedialog"));
  EXPECT_EQ(scene.Ds().Watchers().Count(), before);
  Heard heard(scene);
  GamePlayEvents::OnLoadActorPlayableComplete().OnNext(Unit{});
  EXPECT_EQ(heard.Count("timeline Teyra_Event4_S1"), 0);
}

TEST_F(GameDialogTest, SwitchLanguageTakesNamesAndCodes) {
  struct Row {
    const char* Given;
    const char* Language;  // of the dialogue afterwards
  };
  const std::vector<Row> rows = {
      {"ZHHANS", "zh-hans"}, {"TH", "th"}, {"ZHANT", "zh-hant"}, {"EN", "en"}, {"zh-Hans", "zh-hans"},
      {"XX", "zh-hans"},  // refused: unchanged
  };
  GameplayScene scene(_data);
  for (const auto& row : rows) {
    // Sets a known language first, so that "unchanged" has a definite value and the refused row
    // does not depend on the one before it.
    if (std::string(row.Given) == "XX") scene.Dialog->SwitchLanguage("ZHHANS");
    scene.Dialog->SwitchLanguage(row.Given);
    EXPECT_EQ(scene.Ds().Language(), row.Language) << row.Given;
  }
  EXPECT_TRUE(_log.Contains(Engine::LogLevel::Warning, "XX"));
}

TEST_F(GameDialogTest, OpenAndCloseDialogueRunTheCurrentConversation) {
  GameplayScene scene(_data);
  scene.Write({{"", "CurrentActor", "Teyra"}});
  int hidden = 0;
  Engine::DisposableList subscriptions;
  // Counts the true notifications only, so a later false from closing leaves the count as it is.
  GamePlayEvents::OnHideLock().Subscribe([&](bool on) { hidden += on ? 1 : 0; }).AddTo(subscriptions);
  scene.Dialog->OpenDialogue();
  EXPECT_EQ(hidden, 1);
  EXPECT_TRUE(scene.Ds().Conversations().IsActive());
  EXPECT_EQ(scene.Ds().Conversations().ActiveTitle(), "TeyraDay");
  EXPECT_EQ(scene.Ds().GetVariable("Checkpoint"), LuaValue("Checkpoint_Teyra_Day"));  // its start ran at once
  scene.Dialog->CloseDialogue();
  EXPECT_FALSE(scene.Ds().Conversations().IsActive());

  // Without a dialogue system nothing opens and a scene's end does nothing.
  scene.Run.StopDialogue();
  Heard heard(scene);
  scene.Dialog->OpenDialogue();
  EXPECT_TRUE(_log.Contains(Engine::LogLevel::Warning, "Dialoguemanager is null"));
  scene.Dialog->EndDialogue();
  // 200 frames of 0.05 s are 10 s, well beyond the 2 s after which a scene's end would finish the
  // day.
  scene.Run.Runtime().TickFrames(200, 0.05);
  EXPECT_TRUE(heard.Events.empty());
  EXPECT_EQ(hidden, 1);
}

// The end of a scene on the virtual clock, with the player status model committing the gains.
TEST_F(GameDialogTest, SceneEndOpensTheResultAndEndsTheDayTwoSecondsLater) {
  struct Row {
    const char* Name;
    double ResetAt;      // seconds after the result opened; negative: no early reset
    bool DestroyDialog;  // the component goes right after the end
  };
  const std::vector<Row> rows = {
      {"plain", -1, false},
      {"the result screen resets at 1.72 s", 1.72, false},
      {"the component is gone", -1, true},
  };
  const double step = 0.02;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.Name);
    GameplayScene scene(_data / row.Name);
    // IsDay and TempIsDay differ, so ending the scene turns day into night and saves, with
    // SaveSlot sending the save to slot 3.
    scene.Write({{"", "CurrentActor", "Teyra"}, {"", "DayCount", 5}, {"", "IsDay", true}, {"", "TempIsDay", false},
                 {"", "SaveSlot", 3}});
    GamePlayEvents::GameStart();
    scene.Settle();
    // The scene's gains, as its responses would leave them.
    scene.Ds().SetItemField("TempBrain", "Amount", 10);
    scene.Ds().SetActorField("Teyra", "TempRelationship", 5);
    ASSERT_TRUE(scene.Ds().StartConversation("TeyraDay"));
    scene.Run.Runtime().Tick(step);

    Heard heard(scene);
    // Starts as true so that the check fails if the result never opens. The handler then records
    // whether the conversation had already stopped.
    bool talkingAtResult = true;
    Engine::DisposableList subscriptions;
    GamePlayEvents::OnOpenGameResult()
        .Subscribe([&](Unit) { talkingAtResult = scene.Ds().Conversations().IsActive(); })
        .AddTo(subscriptions);
    scene.Dialog->EndDialogue();
    // Everything up to the wait happened inside the call.
    EXPECT_EQ(heard.Events, (std::vector<std::string>{"stop video", "music stop", "result"}));
    EXPECT_FALSE(talkingAtResult);
    EXPECT_EQ(scene.Run.Save->CurrentSlotIndex(), 3);
    ASSERT_TRUE(scene.SavedStore());
    EXPECT_EQ(scene.SavedStore()->Variables.at("IsDay"), LuaValue(false));
    const double opened = heard.Times.back();
    // Destroyed right after the call, with the day's end still pending, so the wait must not
    // depend on the component being alive.
    if (row.DestroyDialog) Engine::GameObject::Destroy(scene.Dialog->OwnerRef());

    bool reset = false;
    for (int frame = 0; frame < 200 && heard.Count("end of day") == 0; ++frame) {
      scene.Run.Runtime().Tick(step);
      // Fires once, on the first frame at or past 1.72 s, which is shortly before the day ends at
      // 2 s and brings the second occasion to commit.
      if (row.ResetAt >= 0 && !reset && scene.Run.Runtime().Time().Time - opened >= row.ResetAt) {
        GamePlayEvents::OnResetTempData().OnNext(Unit{});
        reset = true;
      }
    }
    ASSERT_EQ(heard.Count("end of day"), 1);
    // Frames are 0.02 s long, so the end can land a frame late; the tolerance is one and a half
    // frames, 0.03 s.
    EXPECT_NEAR(heard.Times.back() - opened, 2.0, step * 1.5);
    scene.Run.Runtime().TickFrames(10, step);
    EXPECT_EQ(scene.Manager->GameState->CurrentGameState, GameStateEnum::End);
    // The gains are committed once, whichever came first.
    EXPECT_EQ(scene.Ds().GetItemField("Brain", "Amount"), LuaValue(10));
    EXPECT_EQ(scene.Ds().GetActorField("Teyra", "Relationship"), LuaValue(15));
  }
}

}  // namespace
