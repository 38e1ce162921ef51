// The requirement display of a locked response on the demo database's store: lock, box, rows
// and texts for the authored condition shapes, a reused button, and the size cap.
#include "story/conditions/ConditionDialogueResponse.h"
#include "tests/story/state/StoryFixture.h"

#include <map>

using namespace Halfday;
using Engine::GameObject;
using Engine::Ref;
using TestSupport::StoryRun;

namespace {

// Tests start a story run so that HasNewGamePlus can be set, build a button with MakeButton, feed
// it a condition text and compare the lock, the box and the rows with what is expected.
class ConditionDisplayTest : public TestSupport::StoryTest {
 protected:
  // A response button as the template has it: the lock, the box and its three rows.
  struct Button {
    Ref<ConditionDialogueResponse> Condition;

    bool Lock() const { return Condition->_lockImage->Enabled(); }
    bool Box() const { return Condition->_conditionObj->ActiveSelf(); }
    // The rows switched on, with their texts.
    std::map<std::string, std::string> Rows() const {
      std::map<std::string, std::string> rows;
      auto row = [&](const char* name, const Ref<GameObject>& object, const Ref<Engine::Text>& text) {
        // Looks at the row's own switch and not at its parents, so a row left on inside a closed
        // box still turns up here. An empty map therefore means that the rows themselves are off.
        if (object->ActiveSelf()) rows[name] = text->GetText();
      };
      row("relationship", Condition->_relationshipObj, Condition->_relationshipTxt);
      row("brain", Condition->_brainObj, Condition->_brainTxt);
      row("sense", Condition->_senseObj, Condition->_senseTxt);
      return rows;
    }
  };

  static Button MakeButton() {
    auto button = GameObject::Create("ResponseButton");
    Button b;
    b.Condition = button->AddComponent<ConditionDialogueResponse>();
    b.Condition->_lockImage = GameObject::Create("Lock", button)->AddComponent<Engine::Image>();
    b.Condition->_conditionObj = GameObject::Create("Condition", button);
    // Creates one row under the box with its text below it, and stores both through the references
    // passed in, which are the component's own fields.
    auto row = [&](const char* name, Ref<GameObject>& object, Ref<Engine::Text>& text) {
      object = GameObject::Create(name, b.Condition->_conditionObj);
      text = GameObject::Create("Percent", object)->AddComponent<Engine::Text>();
    };
    row("Relationship", b.Condition->_relationshipObj, b.Condition->_relationshipTxt);
    row("Brain", b.Condition->_brainObj, b.Condition->_brainTxt);
    row("Sense", b.Condition->_senseObj, b.Condition->_senseTxt);
    // Starts the button in the closed state the menu gives it, so whatever is on later was
    // switched on by the condition text.
    b.Condition->CloseConditionDialogue();
    return b;
  }
};

TEST_F(ConditionDisplayTest, EachConditionTextGivesItsLockBoxAndRows) {
  using Rows = std::map<std::string, std::string>;
  struct Case {
    const char* what;
    // While this is false the requirement is kept from the player: even a valid condition shows
    // only the lock.
    bool newGamePlus;
    std::string text;
    // Exactly one of the two is set in each case: the box when at least one row has something to
    // show, the lock when none has.
    bool lock, box;
    // Percentages are the target over a scale, cut to a whole number. Brain and Sense use 250,
    // Daska 60 and Teyra 150, so Brain 145 gives 58%, Daska 30 gives 50% and Teyra 30 gives 20%. A
    // target that rounds down to 0% still shows its row, as Sense 1 does, while a target of zero
    // does not. The text 1e40 is read as 1, and a 41-digit number ends at the largest int.
    Rows rows;
  } cases[] = {
      {"a first play-through shows only the lock", false, "(Item['Brain'].Amount >= 125)", true, false, {}},
      {"Brain 125", true, "(Item['Brain'].Amount >= 125)", false, true, {{"brain", "50%"}}},
      {"Daska 30, by a lower-case test",
       true,
       "(Actor['Daska'].Relationship >= 30)",
       false,
       true,
       {{"relationship", "50%"}}},
      {"Teyra 30", true, "(Actor['Teyra'].Relationship >= 30)", false, true, {{"relationship", "20%"}}},
      {"only the first name picks the scale",
       true,
       "(Actor['Teyra'].Relationship + Actor['Daska'].Relationship >= 30)",
       false,
       true,
       {{"relationship", "20%"}}},
      {"Sense 1 truncates to 0%", true, "(Item['Sense'].Amount >= 1)", false, true, {{"sense", "0%"}}},
      {"Brain 100 and Sense 50",
       true,
       "(Item['Brain'].Amount >= 100) and (Item['Sense'].Amount >= 50)",
       false,
       true,
       {{"brain", "40%"}, {"sense", "20%"}}},
      {"the riddle with less Brain",
       true,
       "(Variable['HasNewGamePlus'] == true) and (Item['Brain'].Amount >= 25)",
       false,
       true,
       {{"brain", "10%"}}},
      {"no parts", true, "Item['Brain'].Amount >= 125", true, false, {}},
      {"a part without operator, then a valid one",
       true,
       "(Item['Sense'].Amount) and (Item['Brain'].Amount > 145)",
       false,
       true,
       {{"brain", "58%"}}},
      {"a valid part, then one without operator",
       true,
       "(Item['Brain'].Amount > 145) and (Item['Sense'].Amount)",
       false,
       true,
       {{"brain", "58%"}}},
      {"a zero target shows nothing", true, "(Item['Brain'].Amount >= 0)", true, false, {}},
      {"nested parentheses", true, "((Item['Brain'].Amount) >= 125)", true, false, {}},
      {"unbalanced parentheses", true, "(((Item['Brain'].Amount >= 125)", false, true, {{"brain", "50%"}}},
      {"Thai digits", true, "(Item['Brain'].Amount >= \xE0\xB9\x91\xE0\xB9\x92\xE0\xB9\x95)", true, false, {}},
      {"1e40", true, "(Item['Brain'].Amount >= 1e40)", false, true, {{"brain", "0%"}}},
      {"beyond float range",
       true,
       "(Actor['Daska'].Relationship >= 1" + std::string(40, '0') + ")",
       false,
       true,
       {{"relationship", "2147483647%"}}},
  };
  StoryRun run(_data);
  auto& ds = run.StartDialogue();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // One run serves all cases, so the variable is written each time, and a new button keeps the
    // rows of one case out of the next.
    ds.SetVariable("HasNewGamePlus", c.newGamePlus);
    auto button = MakeButton();
    button.Condition->SetUIFromConditionString(c.text);
    EXPECT_EQ(button.Lock(), c.lock);
    EXPECT_EQ(button.Box(), c.box);
    EXPECT_EQ(button.Rows(), c.rows);
  }
}

TEST_F(ConditionDisplayTest, AReusedButtonShowsOnlyTheNewResponsesRows) {
  StoryRun run(_data);
  run.StartDialogue().SetVariable("HasNewGamePlus", true);
  auto button = MakeButton();
  button.Condition->SetUIFromConditionString("(Item['Brain'].Amount >= 100) and (Item['Sense'].Amount >= 50)");
  // Two rows must be on before the reuse, or the checks below could not tell a cleared row from
  // one that was never shown.
  ASSERT_EQ(button.Rows().size(), 2u);
  // The menu closes the display of every button it sets up.
  button.Condition->CloseConditionDialogue();
  EXPECT_FALSE(button.Lock());
  EXPECT_FALSE(button.Box());
  EXPECT_TRUE(button.Rows().empty());
  button.Condition->SetUIFromConditionString("(Actor['Daska'].Relationship >= 30)");
  // The whole map is compared, so a Brain or Sense row left from the first text would fail it.
  EXPECT_EQ(button.Rows(), (std::map<std::string, std::string>{{"relationship", "50%"}}));
}

TEST_F(ConditionDisplayTest, ATextOver4KiBShowsOnlyTheLockWithAWarningNamingItsEntry) {
  StoryRun run(_data);
  run.StartDialogue().SetVariable("HasNewGamePlus", true);
  std::string text = "(Item['Brain'].Amount >= 125)";
  // Pads the text to exactly the cap. The blanks fall after the closing parenthesis, outside any
  // part, so the condition still reads as Brain 125 and gives 50%.
  text.resize(ConditionDialogueResponse::MaxConditionBytes, ' ');

  auto atCap = MakeButton();
  // The second argument names the conversation and the entry; the warning for a text over the cap
  // repeats both.
  atCap.Condition->SetUIFromConditionString(text, {"Teyra_Day2", 7});
  EXPECT_FALSE(atCap.Lock());
  EXPECT_EQ(atCap.Rows(), (std::map<std::string, std::string>{{"brain", "50%"}}));
  // The cap itself is still accepted, so no warning may name this entry.
  EXPECT_FALSE(_log.Contains(Engine::LogLevel::Warning, "Teyra_Day2"));

  auto over = MakeButton();
  // One more blank takes the text from 4096 to 4097 bytes. It is then not read at all: the lock
  // comes on although the condition in it is valid.
  over.Condition->SetUIFromConditionString(text + " ", {"Teyra_Day2", 7});
  EXPECT_TRUE(over.Lock());
  EXPECT_FALSE(over.Box());
  EXPECT_TRUE(over.Rows().empty());
  EXPECT_TRUE(_log.Contains(Engine::LogLevel::Warning, "conversation \"Teyra_Day2\" entry 7 is 4097 bytes"));
}

}  // namespace
