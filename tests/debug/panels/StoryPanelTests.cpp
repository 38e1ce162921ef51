// The debug canvas's panels on the story state as the game places it (real Lua, the real slot
// files, the virtual clock): relationship and statistic sums, Daska's flag with its saves, the
// typed slot, the panel tabs, the flag toggles and the scene jump.
#include "app/GameStartup.h"
#include "debug/flags/DebugManager.h"
#include "debug/panels/StoryPanels.h"
#include "debug/panels/UIDebugController.h"
#include "debug/panels/WholeNumber.h"
#include "engine/dialogue/StoreSaveData.h"
#include "story/state/GameState.h"
#include "tests/debug/DebugStoryFixture.h"

#include <limits>

using namespace Halfday;
using Engine::LuaValue;
using Engine::Ref;
using TestSupport::StoryRun;

namespace {

constexpr int kIntMax = std::numeric_limits<int>::max();
constexpr int kIntMin = std::numeric_limits<int>::min();

class PanelTest : public TestSupport::DebugStoryTest {
 protected:
  // Puts the component on a new active object of its own, so it may wake before the test has set
  // its fields. Tests that check what enabling shows build an inactive panel by hand instead.
  template <typename T>
  static Ref<T> Add(const std::string& name) {
    return Engine::GameObject::Create(name)->AddComponent<T>();
  }
  static Ref<Engine::InputField> Field(const std::string& text) {
    auto field = Add<Engine::InputField>("Field");
    field->SetText(text);
    return field;
  }
  static std::string Shown(const Ref<Engine::Text>& text) { return text->GetText(); }
  // Counts the log lines that contain the text. The log keeps growing during a test, so a caller
  // that wants the number of new lines takes the count before and after.
  int Lines(const std::string& part) const {
    int count = 0;
    for (const auto& line : _log.Lines()) count += line.text.find(part) != std::string::npos;
    return count;
  }

};

// Spaces around the number are accepted but not inside it, and one sign is allowed but not two.
// The limits of int are themselves valid, and one past the upper limit gives no value instead of a
// wrapped one.
TEST(WholeNumberTest, TypedTextTable) {
  struct Case {
    const char* text;
    std::optional<int> value;
  } cases[] = {{"5", 5},
               {" -12 ", -12},
               {"+7", 7},
               {"2147483647", kIntMax},
               {"-2147483648", kIntMin},
               {"", std::nullopt},
               {"x", std::nullopt},
               {"1.5", std::nullopt},
               {"2147483648", std::nullopt},
               {"++1", std::nullopt},
               {"+-1", std::nullopt},
               {"4 2", std::nullopt}};
  for (const auto& c : cases) EXPECT_EQ(ParseWholeNumber(c.text), c.value) << '"' << c.text << '"';
}

TEST_F(PanelTest, RelationshipFivePlusThreeShowsEightAndDecreaseReturnsToThree) {
  _ds->SetActorField("Volmarin", "Relationship", 3);
  _ds->SetActorField("Volmarin", "TempRelationship", 7);
  auto panel = Engine::GameObject::Create("Relationship");
  // Kept off until the fields are assigned, because enabling is what fills in the texts.
  panel->SetActive(false);
  auto rel = panel->AddComponent<DebugRelationship>();
  rel->_characterEnum = CharacterEnum::Volmarin;
  rel->_characterName = Add<Engine::Text>("Name");
  rel->_currentRelationShip = Add<Engine::Text>("Current");
  rel->_tempRelationShip = Add<Engine::Text>("Temp");
  rel->_inputField = Field("5");
  panel->SetActive(true);  // enabling shows the values
  EXPECT_TRUE(_log.Contains(Engine::LogLevel::Info, "relationship enable"));
  EXPECT_EQ(Shown(rel->_characterName), "Volmarin");
  EXPECT_EQ(Shown(rel->_currentRelationShip), "3");
  EXPECT_EQ(Shown(rel->_tempRelationShip), "7");

  // Adds the typed 5 to the stored 3 and writes 8. The field keeps its text, so the decrease that
  // follows subtracts the same 5 and returns to 3.
  rel->IncreaseRelationShip();
  EXPECT_EQ(_ds->GetActorField("Volmarin", "Relationship"), LuaValue(8));
  EXPECT_EQ(Shown(rel->_currentRelationShip), "8");
  rel->DecreaseRelationship();
  EXPECT_EQ(_ds->GetActorField("Volmarin", "Relationship"), LuaValue(3));
  EXPECT_EQ(Shown(rel->_currentRelationShip), "3");
  // Changed behind the panel's back: the text still reads 7 after the next increase, which shows
  // that only the current value is written anew.
  _ds->SetActorField("Volmarin", "TempRelationship", 9);
  rel->IncreaseRelationShip();
  EXPECT_EQ(Shown(rel->_tempRelationShip), "7");  // the temporary text is not refreshed
}

TEST_F(PanelTest, RelationshipAndStatisticRefuseNonNumbersAndSumsOutsideInt) {
  // When the text or the sum is refused, the expected value equals the start. 2147483646 + 5 is
  // too large, and 3 - (-2147483648) would be 2147483651, so the typed number cannot simply be
  // negated first. -1 - 2147483647 is exactly int's least and is accepted. The last row shows that
  // a negative amount may be added and that zero is no lower bound.
  struct Case {
    const char* what;
    int start;
    const char* typed;
    bool increase;
    int expected;
  } cases[] = {
      {"letters", 3, "x", true, 3},
      {"empty", 3, "", true, 3},
      {"a fraction", 3, "1.5", false, 3},
      {"past int", 3, "2147483648", true, 3},
      {"a sum above int", kIntMax - 1, "5", true, kIntMax - 1},
      {"a sum below int", kIntMin + 1, "5", false, kIntMin + 1},
      {"the negation of int's least", 3, "-2147483648", false, 3},
      {"int's least reached exactly", -1, "2147483647", false, kIntMin},
      {"no bound of its own", 0, "-500", true, -500},
  };
  // The relationship and the statistic go through the same table side by side, so both panels have
  // to keep the same rules for typed text and sums.
  auto rel = Add<DebugRelationship>("Relationship");
  rel->_characterEnum = CharacterEnum::Teyra;
  rel->_currentRelationShip = Add<Engine::Text>("Current");
  auto stat = Add<DebugStatus>("Status");
  stat->status = "Brain";
  stat->_currentStatus = Add<Engine::Text>("Current");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    _ds->SetActorField("Teyra", "Relationship", c.start);
    _ds->SetItemField("Brain", "Amount", c.start);
    rel->_inputField = Field(c.typed);
    stat->_inputField = Field(c.typed);
    // Shows the starting values first. A refused change writes nothing, so the texts would
    // otherwise still hold the result of the previous row.
    rel->ShowRelationShip();
    stat->ShowStatus();
    c.increase ? rel->IncreaseRelationShip() : rel->DecreaseRelationship();
    c.increase ? stat->IncreaseStatus() : stat->DecreaseStatus();
    EXPECT_EQ(_ds->GetActorField("Teyra", "Relationship"), LuaValue(c.expected));
    EXPECT_EQ(_ds->GetItemField("Brain", "Amount"), LuaValue(c.expected));
    EXPECT_EQ(Shown(rel->_currentRelationShip), std::to_string(c.expected));
    EXPECT_EQ(Shown(stat->_currentStatus), std::to_string(c.expected));
  }
  // Looks at the whole log after the loop, so it proves that at least one row was refused for its
  // sum, not which one.
  EXPECT_TRUE(_log.Contains(Engine::LogLevel::Error, "outside a whole number; nothing written"));
}

TEST_F(PanelTest, StatusShowsTheItemAndItsTempTwinAndWritesTheSum) {
  _ds->SetItemField("Body", "Amount", 10);
  // The statistic "Body" has a second item, "TempBody", whose name is the first with "Temp" in
  // front. The panel only reads it: the increase and the decrease leave its 4 alone.
  _ds->SetItemField("TempBody", "Amount", 4);
  auto panel = Engine::GameObject::Create("Status");
  panel->SetActive(false);
  auto stat = panel->AddComponent<DebugStatus>();
  stat->status = "Body";
  stat->_statusName = Add<Engine::Text>("Name");
  stat->_currentStatus = Add<Engine::Text>("Current");
  stat->_tempStatus = Add<Engine::Text>("Temp");
  stat->_inputField = Field("5");
  panel->SetActive(true);
  EXPECT_EQ(Shown(stat->_statusName), "Body");
  EXPECT_EQ(Shown(stat->_currentStatus), "10");
  EXPECT_EQ(Shown(stat->_tempStatus), "4");
  // 10 + 5 gives 15, and the decrease below takes the same typed 5 away again.
  stat->IncreaseStatus();
  EXPECT_EQ(_ds->GetItemField("Body", "Amount"), LuaValue(15));
  EXPECT_TRUE(_log.Contains(Engine::LogLevel::Info, "new status 15"));
  stat->DecreaseStatus();
  EXPECT_EQ(_ds->GetItemField("Body", "Amount"), LuaValue(10));
  EXPECT_EQ(_ds->GetItemField("TempBody", "Amount"), LuaValue(4));
}

TEST_F(PanelTest, DaskaToggleTwiceRestoresTheFlagAndSavesTheSlotEachTime) {
  // Makes slot 3 the current one and gives it a saved game, so each toggle below has a slot to
  // save into.
  _run->Save->SetSlotAndSave(3);
  // The starting flag is read and not assumed, so the test holds whichever value the story
  // database ships with.
  const bool first = _ds->GetActorField("Daska", "IsUnlocked").AsBool();
  auto monitor = Add<DebugCharacterMonitor>("Monitor");
  monitor->_daskaUnlockedTxt = Add<Engine::Text>("Daska");
  monitor->CheckStatusDaskaUnlocked();
  const Engine::Color green{0, 1, 0, 1}, red{1, 0, 0, 1};
  // Reads the flag back from the stored game of slot 3 and not from the running story, so it is
  // right only if the new value was set before the save was written.
  auto stored = [&] {
    auto game = _run->Save->Storer().Retrieve(3);
    std::string error;
    auto store = Engine::StoreSaveData::Parse(game->Find("DialogueManager2D(Clone)")->Data, &error);
    return store->Actors.at("Daska").at("IsUnlocked").AsBool();
  };
  // The first pass flips the flag and the second restores it, and each has to change the story,
  // the save, the text and its colour.
  for (bool expected : {!first, first}) {
    SCOPED_TRACE(expected);
    // Compared again after the toggle: one press must write exactly one save.
    const int saves = Lines("SAVE currenSlotIndex 3");
    monitor->DebugDaskaUnlocked();
    EXPECT_EQ(_ds->GetActorField("Daska", "IsUnlocked"), LuaValue(expected));
    EXPECT_EQ(Lines("SAVE currenSlotIndex 3"), saves + 1);
    EXPECT_EQ(stored(), expected);
    EXPECT_EQ(Shown(monitor->_daskaUnlockedTxt), std::string("Daska Unlocked : ") + (expected ? "True" : "False"));
    EXPECT_EQ(monitor->_daskaUnlockedTxt->GetColor(), expected ? green : red);
    EXPECT_TRUE(_log.Contains(Engine::LogLevel::Info,
                              std::string("SetUnlocked on slot 3 unlocked ") + (expected ? "True" : "False")));
  }
}

TEST_F(PanelTest, TypedSlotBecomesCurrentOnlyInsideTheCapacity) {
  // A capacity of 40 makes 0 to 39 the valid slots, so the table tries both ends and the first
  // number outside each.
  _run->Save->SetSlotCapacity(40);
  _run->Save->SetSlotIndex(0);
  auto slot = Add<DebugSaveSlot>("Slot");
  // The rows build on each other: a refused text leaves the slot chosen by an earlier row. After
  // "4" the next four rows all stay at 4, and the number past int's range stays at the 0 chosen
  // just before it.
  struct Case {
    const char* typed;
    int current;
  } cases[] = {{"4", 4}, {"-1", 4}, {"40", 4}, {"x", 4}, {"", 4}, {"39", 39}, {"0", 0}, {"2147483648", 0}};
  for (const auto& c : cases) {
    slot->_saveSlotInputField = Field(c.typed);
    slot->LoadSaveSlot();
    EXPECT_EQ(_run->Save->CurrentSlotIndex(), c.current) << '"' << c.typed << '"';
  }
  EXPECT_TRUE(_log.Contains(Engine::LogLevel::Error, "slot 40 is outside 0 to 39"));
  EXPECT_FALSE(_run->Save->HasSlot(4));  // nothing saved or loaded
}

class CanvasTest : public PanelTest {
 protected:
  // The pick loads the conversation's loader data through the content system; as in the game,
  // the run shuts down before the content system goes, so waiting loads unwind.
  void SetUp() override {
    PanelTest::SetUp();
    _game = std::make_unique<GameStartup>();
    auto init = _game->Content().Initialize();
    // At most 100 ticks, two seconds of virtual time, so an initialization that never ends fails
    // at the ASSERT instead of hanging the run.
    for (int i = 0; i < 100 && !init.IsDone(); ++i) _run->Runtime().Tick(0.02);
    ASSERT_TRUE(init.IsDone());
  }
  void TearDown() override {
    _run->Runtime().Shutdown();
    _game.reset();
    PanelTest::TearDown();
  }
  // Builds the debug canvas with the given number of plain panels. The root stays off until the
  // controller has its panel list. Tests about toggles or the scene jump pass 0, and assign the
  // widgets they need after this returns.
  Ref<UIDebugController> MakeController(int panels) {
    auto root = Engine::GameObject::Create("UIDebug");
    root->SetActive(false);
    root->AddComponent<Engine::Canvas>();
    root->AddComponent<Engine::CanvasGroup>();
    root->AddComponent<UIDebug>();
    auto controller = root->AddComponent<UIDebugController>();
    // The panels are objects of their own and not children of the root, so their own active flags
    // are all that Active() reports.
    for (int i = 0; i < panels; ++i)
      controller->_panelList.push_back(Engine::GameObject::Create("Panel" + std::to_string(i)));
    root->SetActive(true);
    return controller;
  }
  std::unique_ptr<GameStartup> _game;

  // Lets a pick's conversation load finish, so nothing waits on it at the end.
  void Settle() {
    // Fifty ticks of 0.05 s make 2.5 s of virtual time.
    for (int i = 0; i < 50; ++i) _run->Runtime().Tick(0.05);
  }

  // One character for each panel in list order, '1' for an active one, so a single comparison
  // checks the whole list.
  static std::string Active(const UIDebugController& c) {
    std::string out;
    for (const auto& p : c._panelList) out += p->ActiveSelf() ? '1' : '0';
    return out;
  }
};

TEST_F(CanvasTest, OpenPanelLeavesOnlyTheChosenPanelOnAlsoFromATab) {
  auto controller = MakeController(3);
  controller->OpenPanel(2);
  EXPECT_EQ(Active(*controller), "001");
  auto tab = Add<DebugPanelTab>("Tab");
  // A tab needs only its controller and the index of its panel; Open() then has the same effect as
  // calling OpenPanel with that index.
  tab->_controller = controller;
  tab->_index = 0;
  tab->Open();
  EXPECT_EQ(Active(*controller), "100");
  controller->OpenPanel(3);  // past the list: every panel off, with a warning
  EXPECT_EQ(Active(*controller), "000");
  EXPECT_TRUE(_log.Contains(Engine::LogLevel::Warning, "no panel 3 among 3"));
}

TEST_F(CanvasTest, TogglesStartFromTheFlagsAndWriteEachChangeBack) {
  auto flags = DebugManager::Instance();
  // The flags are set before the controller exists, so the toggles can only have taken their first
  // state from them.
  flags->ShowAllVideoInTimeline.SetValue(true);
  flags->EnableCanPlayPreviousScenes = true;
  auto controller = MakeController(0);
  // The toggles are assigned after the controller has woken but before its first tick, which is
  // early enough because it reads the flags into them on its first frame.
  controller->_showAllVideoToggle = Add<Engine::Toggle>("ShowAll");
  controller->_enableVideoPlayerToggle = Add<Engine::Toggle>("Player");
  controller->_canPlayPreviousScenesToggle = Add<Engine::Toggle>("Previous");
  controller->_forceEnableChoiceFeedbackToggle = Add<Engine::Toggle>("Feedback");
  // These listeners tell apart the two ways of setting a toggle: one raises its change event, the
  // other changes the state silently.
  int showAllChanges = 0;
  controller->_showAllVideoToggle->onValueChanged.AddListener([&](bool) { ++showAllChanges; });
  int previousChanges = 0;
  controller->_canPlayPreviousScenesToggle->onValueChanged.AddListener([&](bool) { ++previousChanges; });
  _run->Runtime().Tick();  // its first frame
  EXPECT_EQ(controller->_showAllVideoToggle->IsOn(), true);
  EXPECT_EQ(controller->_canPlayPreviousScenesToggle->IsOn(), true);
  EXPECT_EQ(showAllChanges, 1);   // set normally
  EXPECT_EQ(previousChanges, 0);  // set without its event
  auto* canvas = controller->Owner().GetComponent<Engine::Canvas>().get();
  EXPECT_TRUE(canvas->OverrideSorting());
  EXPECT_EQ(canvas->SortingOrder(), UIDebugController::SortingOrder);

  // Three toggles change within one frame, one of them from on to off, so the next tick has to
  // write both directions back.
  controller->_enableVideoPlayerToggle->SetIsOn(true);
  controller->_showAllVideoToggle->SetIsOn(false);
  controller->_forceEnableChoiceFeedbackToggle->SetIsOn(true);
  EXPECT_FALSE(flags->EnableVideoPlayer);  // read once a frame
  _run->Runtime().Tick();
  EXPECT_TRUE(flags->EnableVideoPlayer);
  EXPECT_FALSE(flags->ShowAllVideoInTimeline.Value());
  EXPECT_TRUE(flags->ForceEnableChoiceFeedback);
  EXPECT_TRUE(flags->EnableCanPlayPreviousScenes);
  // No toggle was assigned for this flag, so it must keep its value.
  EXPECT_FALSE(flags->ForceLowRelationship);
  EXPECT_TRUE(_log.Contains(Engine::LogLevel::Info, "EnableVideoPlayer True"));
  EXPECT_TRUE(_log.Contains(Engine::LogLevel::Info, "ForceEnableChoiceFeedback True"));

  // The reference held here keeps the destroyed controller's fields reachable. The toggle sits on
  // an object of its own and outlives the controller, so it can still be switched below.
  Engine::GameObject::Destroy(controller->OwnerRef());
  _run->Runtime().Tick();
  controller->_enableVideoPlayerToggle->SetIsOn(false);
  _run->Runtime().Tick();
  EXPECT_TRUE(flags->EnableVideoPlayer);  // watched only for the component's life
}

TEST_F(CanvasTest, MoveSceneWritesTheTypedSceneAsTextAndPicksTheActor) {
  auto controller = MakeController(0);
  controller->_isDayToggle = Add<Engine::Toggle>("IsDay");
  controller->_characterDropdown = Add<Engine::Dropdown>("Character");
  controller->_characterDropdown->options = {"Teyra", "Volmarin"};
  // The value is an index into the options, so 1 stands for "Volmarin". It is set without raising
  // the dropdown's change event.
  controller->_characterDropdown->SetValueWithoutNotify(1);
  controller->_inputMoveScene = Add<Engine::InputField>("Scene");

  // The scene field has no text yet, so the move must stop before it picks an actor.
  controller->MoveScene();  // empty field: nothing
  EXPECT_EQ(_ds->GetVariable("CurrentActor").AsText(), "");

  // Lua-looking text stays text: it is written as a string, never run.
  const std::string typed = "X'] Variable['Hacked'] = true --";
  controller->_inputMoveScene->SetText(typed);
  // The day toggle decides which field of the actor receives the scene: off writes NightNode, and
  // on, as in the second move, writes DayNode.
  controller->_isDayToggle->SetIsOn(false);
  controller->MoveScene();
  // The pick starts a conversation load, which is given time to finish before the story state is
  // read.
  Settle();
  EXPECT_EQ(_ds->GetVariable("IsDay"), LuaValue(false));
  EXPECT_EQ(_ds->GetActorField("Volmarin", "NightNode"), LuaValue(typed));
  // A variable never set reads as an empty LuaValue. Had the typed text been run as Lua, this
  // would be true.
  EXPECT_EQ(_ds->GetVariable("Hacked"), LuaValue());
  EXPECT_EQ(_ds->GetVariable("CurrentActor"), LuaValue("Volmarin"));
  EXPECT_TRUE(_log.Contains(Engine::LogLevel::Info, "scenename " + typed));
  EXPECT_TRUE(_log.Contains(Engine::LogLevel::Info, "name Volmarin"));

  controller->_isDayToggle->SetIsOn(true);
  controller->_characterDropdown->SetValueWithoutNotify(0);
  controller->_inputMoveScene->SetText("Teyra_Event1_S1");
  controller->MoveScene();
  Settle();
  EXPECT_EQ(_ds->GetActorField("Teyra", "DayNode"), LuaValue("Teyra_Event1_S1"));
  EXPECT_EQ(_ds->GetVariable("Clip"), LuaValue("Teyra_Event1_S1"));  // the pick played it
  EXPECT_EQ(_ds->GetVariable("IsDay"), LuaValue(true));
  EXPECT_EQ(_ds->GetVariable("CurrentActor"), LuaValue("Teyra"));
  // Carried over from the first move, so the second pick has to keep the old actor before it
  // writes the new one.
  EXPECT_EQ(_ds->GetVariable("PreviousActor"), LuaValue("Volmarin"));

  // Without a running dialogue system nothing is written.
  _run->StopDialogue();
  // This scene name is used nowhere else in the test, so its absence from the log concerns this
  // last move alone.
  controller->_inputMoveScene->SetText("Elsewhere");
  controller->MoveScene();
  EXPECT_FALSE(_log.Contains(Engine::LogLevel::Info, "scenename Elsewhere"));
}

}  // namespace
