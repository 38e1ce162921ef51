// The response rows over the fixture menu: rows, order, spacing and the timer for 1 to 7
// responses; a menu shown again or with other responses; a language change; the faults.
#include "app/GameStartup.h"
#include "core/game/GameManager.h"
#include "engine/ui/Button.h"
#include "engine/ui/UIComponents.h"
#include "screens/dialogue/UISendMessage.h"
#include "tests/screens/dialogue/ResponseMenuFixture.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

using namespace Engine;
using namespace Halfday;
using DialogueTests::ResponseMenu;
using Rows = std::vector<std::vector<int>>;

namespace {

// Fills a response menu with numbered buttons and checks how DialogueLayoutResizer deals them into
// rows. ResponseMenu::Fill lists the buttons on the panel and activates it, which lays them out;
// Rows and Spacings then read the result back as response numbers and gaps. Changes to the
// resizer's settings therefore have to come before Fill. SetUp registers the component types
// before a test loads the menu's template. The last test checks the dialogue manager's shipped
// template in the same way, with a runtime of its own.
class DialogueLayoutResizerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterUIComponents();
    RegisterDialogueScreenComponents();
  }
  // Declared before the runtime, so it is destroyed after it and outlives its teardown.
  TestSupport::LogCapture log;
  Runtime runtime{DialogueTests::FixtureAssets()};
};

// Seven buttons at three per row would leave 7 alone, so it takes 6 from the row before: {4, 5}
// and {7, 6}. Spacing goes by the final count in a row, 96 for three and 384 for two, which gives
// 96, 384, 384. Three rows put the timer at 128 + 3 * 64 = 320.
TEST_F(DialogueLayoutResizerTest, RowsOrderSpacingAndTimerForOneToSevenResponses) {
  struct Case {
    int buttons;
    Rows rows;
    std::vector<float> spacings;
  };
  // A lonely last row takes the last button of the row before it, after its own.
  const Case cases[] = {
      {1, {{1}}, {0}},
      {2, {{1, 2}}, {384}},
      {3, {{1, 2, 3}}, {96}},
      {4, {{1, 2}, {4, 3}}, {384, 384}},
      {5, {{1, 2, 3}, {4, 5}}, {96, 384}},
      {6, {{1, 2, 3}, {4, 5, 6}}, {96, 96}},
      {7, {{1, 2, 3}, {4, 5}, {7, 6}}, {96, 384, 384}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.buttons) + " responses");
    ResponseMenu menu;
    menu.Fill(c.buttons);
    EXPECT_EQ(menu.Rows(), c.rows);
    EXPECT_EQ(menu.Spacings(), c.spacings);
    for (auto& row : menu.resizer->Rows()) {
      EXPECT_TRUE(row->ActiveSelf());
      EXPECT_EQ(row->Parent(), menu.holder.get());
    }
    // 64-pixel buttons: the timer sits 128 + 64 per row above its anchor.
    EXPECT_EQ(menu.timer->AnchoredPosition(), (Vector2{0, 128 + 64.0f * static_cast<float>(c.rows.size())}));
    // Removed at once, so the next case does not run beside this menu.
    GameObject::DestroyImmediate(menu.root);
  }
  EXPECT_EQ(log.Count(LogLevel::Error), 0);
}

TEST_F(DialogueLayoutResizerTest, AMenuShownAgainKeepsTheResponseOrderAndLeavesNoStaleRows) {
  ResponseMenu menu;
  menu.Fill(4);
  // The rows must be rebuilt from the panel's response list. Taking the buttons as they stood on
  // screen, 1, 2, 4, 3, would give {1, 2} and {3, 4} the second time.
  menu.panel->SetActive(false);
  menu.panel->SetActive(true);
  EXPECT_EQ(menu.Rows(), (Rows{{1, 2}, {4, 3}}));

  // The next menu: the old buttons go, five new ones come.
  for (auto& button : menu.menu->ResponseButtons()) GameObject::Destroy(button);
  menu.panel->SetActive(false);
  // Destroy takes effect with the tick, so the old buttons are gone before the new ones are made.
  runtime.Tick();
  menu.Fill(5);
  EXPECT_EQ(menu.Rows(), (Rows{{1, 2, 3}, {4, 5}}));
  runtime.Tick();
  // Counts row objects under the holder itself, because the resizer's own list would not reveal an
  // old row left active there.
  int rowsUnderHolder = 0;
  for (auto& child : menu.holder->Children())
    if (child->GetComponent<HorizontalLayoutGroup>() && child->ActiveSelf()) ++rowsUnderHolder;
  EXPECT_EQ(rowsUnderHolder, 2);
  EXPECT_EQ(menu.menu->ResponseButtons().size(), 5u);
}

TEST_F(DialogueLayoutResizerTest, ALanguageChangeLaysTheRowsOutAgainButLeavesTheTimer) {
  ResponseMenu menu;
  menu.Fill(7);
  // A position that the layout would not produce, so a timer moved by the language change would be
  // noticed.
  menu.timer->SetAnchoredPosition({5, 5});
  GameManager::Instance()->OnLanguageChanged.OnNext({});
  EXPECT_EQ(menu.Rows(), (Rows{{1, 2, 3}, {4, 5}, {7, 6}}));
  EXPECT_EQ(menu.timer->AnchoredPosition(), (Vector2{5, 5}));

  // Hidden, the menu no longer follows the language.
  menu.panel->SetActive(false);
  // A copy of the list, so the comparison below is with the rows as they were before the event.
  auto before = menu.resizer->Rows();
  GameManager::Instance()->OnLanguageChanged.OnNext({});
  EXPECT_EQ(menu.resizer->Rows(), before);
}

// With no row there is no height to place the timer by, so it must keep the position set here.
TEST_F(DialogueLayoutResizerTest, AnEmptyMenuMakesNoRowAndLeavesTheTimer) {
  ResponseMenu menu;
  menu.timer->SetAnchoredPosition({3, 40});
  menu.Fill(0);
  EXPECT_TRUE(menu.resizer->Rows().empty());
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "Row Layout not found"));
  EXPECT_EQ(menu.timer->AnchoredPosition(), (Vector2{3, 40}));
}

// The result is the one for three per row: {1, 2, 3} and {4}, with the lonely 4 then taking 3.
TEST_F(DialogueLayoutResizerTest, ZeroButtonsPerRowIsRefusedAndThreeUsed) {
  ResponseMenu menu;
  menu.resizer->_maxButtonPerRow = 0;
  menu.Fill(4);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "_maxButtonPerRow 0 refused, 3 used"));
  EXPECT_EQ(menu.Rows(), (Rows{{1, 2}, {4, 3}}));
}

// Seven buttons at four per row give rows of four and three. Neither count is in this table, so
// both rows get 10. The last row is not alone, so no button moves.
TEST_F(DialogueLayoutResizerTest, ACountMissingFromTheTableTakesTheDefaultSpacing) {
  ResponseMenu menu;
  menu.resizer->_maxButtonPerRow = 4;
  menu.resizer->_buttonCountSpacing = {{1, 0}, {2, 384}};
  menu.Fill(7);
  EXPECT_EQ(menu.Rows(), (Rows{{1, 2, 3, 4}, {5, 6, 7}}));
  EXPECT_EQ(menu.Spacings(), (std::vector<float>{10, 10}));
}

// A broken menu names what is missing and leaves the buttons where they can still be pressed.
TEST_F(DialogueLayoutResizerTest, AMissingPieceIsNamedAndTheButtonsStay) {
  struct Case {
    std::string name;
    std::function<void(ResponseMenu&)> breakIt;
    std::string error;
  };
  const Case cases[] = {
      {"no row template", [](ResponseMenu& m) { m.resizer->_layoutGroupTemplate = nullptr; }, "_layoutGroupTemplate"},
      {"no panel", [](ResponseMenu& m) { m.resizer->_buttonOwner = nullptr; }, "_buttonOwner"},
      {"no timer", [](ResponseMenu& m) { m.resizer->_timeResponse = nullptr; }, "_timeResponse"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears the messages of the previous case, so each expected error has to come from its own
    // broken menu.
    log.Clear();
    ResponseMenu menu;
    c.breakIt(menu);
    menu.Fill(2);
    EXPECT_TRUE(log.Contains(LogLevel::Error, c.error));
    // Checks the whole chain of parents: a button that is active itself under a hidden parent
    // could not be pressed.
    for (auto& button : menu.menu->ResponseButtons()) EXPECT_TRUE(button->ActiveInHierarchy());
    GameObject::DestroyImmediate(menu.root);
  }
}

}  // namespace

namespace {

// The dialogue manager's shipped template carries the row layout on its response menu.
TEST(ShippedResponseMenu, TheDialogueManagersResponseMenuLaysOutItsButtonsInRows) {
  TestSupport::LogCapture log;
  RegisterGameComponentTypes();
  RuntimeOptions options;
  options.Application.AssetsDir = HALFDAY_TEST_ASSETS_DIR;
  Runtime runtime(options);
  auto original = LoadTemplate("DialogueManager2D");
  ASSERT_TRUE(original);
  auto manager = Instantiate(original);
  auto menu = DialogueTests::Find(manager, "ResponseMenu");
  ASSERT_TRUE(menu);
  auto resizer = menu->GetComponent<DialogueLayoutResizer>();
  auto panel = menu->GetComponent<ResponseMenuPanel>();
  ASSERT_TRUE(resizer && panel && resizer->_timeResponse);
  std::vector<Ref<GameObject>> buttons;
  // The buttons are made by hand, 64 high like the fixture's, so that two rows put the timer at
  // 128 + 2 * 64 = 256.
  for (int i = 0; i < 4; ++i) {
    auto button = GameObject::Create("Response" + std::to_string(i + 1), menu);
    RectTransform::Ensure(*button)->SetSizeDelta({240, 64});
    button->AddComponent<Button>();
    buttons.push_back(button);
  }
  panel->SetResponseButtons(buttons);
  menu->SetActive(true);
  ASSERT_EQ(resizer->Rows().size(), 2u);
  // Four buttons end in the row {4, 3}, so its last child is the third response.
  EXPECT_EQ(resizer->Rows()[1]->Children().back()->Name(), "Response3");
  EXPECT_EQ(resizer->_timeResponse->AnchoredPosition(), (Vector2{0, 256}));
  // Runs two frames before counting, so that errors logged during later updates are caught as
  // well.
  runtime.TickFrames(2);
  EXPECT_EQ(log.Count(LogLevel::Error), 0);
}

}  // namespace
