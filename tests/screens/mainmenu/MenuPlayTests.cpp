// The menu's buttons into play over real records and slots: Continue, New Game with and
// without the overwrite warning, New Game Plus; the first run's picture pair; the labels in
// Thai and Chinese after a language change; and a second move into play ignored.
#include "core/game/GameManager.h"
#include "core/persistence/PersistentDataCenter.h"
#include "core/ui/UIManager.h"
#include "engine/localization/Localization.h"
#include "engine/ui/EventSystem.h"
#include "screens/mainmenu/MainMenuController.h"
#include "screens/mainmenu/UIMainMenu.h"
#include "story/state/GameSave.h"
#include "story/state/GameplayRecords.h"
#include "tests/screens/mainmenu/MenuRun.h"

namespace MenuTests {
namespace {

using Halfday::GameSave;
using Halfday::MainMenuController;

// The menu runs over the whole game, and each outcome is read back from the count of completed
// scene loads, the save and record singletons, the live screens and the captured log. A test calls
// StartAtMenu first, which boots the game and leaves completions at 1, so a test that enters play
// waits for 2. State is prepared in the beforeMenu hook, or changed later and followed by
// RetakeMenu, since the buttons and pictures are set up when the menu is switched on. The log
// index helpers turn captured lines into positions, so that the order of two events can be
// compared.
class MenuPlayTest : public MenuRun {
 protected:
  // No pack server: the menu comes at once (with its notice) and the buttons are what is tried.
  void StartAtMenu(const std::function<void()>& beforeMenu = nullptr) {
    // SetUp has just put the test server's address here, so it is cleared after SetUp and before
    // Start boots the game.
    DownloadVideoHandle::DefaultManifestUrl.clear();
    Start();
    // The hook needs the running game's singletons, so it comes after Start. A menu already on
    // screen by then has read the old state, hence the retake.
    if (beforeMenu) {
      beforeMenu();
      RetakeMenu();
    }
    RunUntil([&] { return Open("MainMenu2") == 1; });
  }
  // The menu screen set up again, as each time it is taken.
  void RetakeMenu() {
    // Screen finds only shown objects, so the reference is kept across the switch-off; a second
    // lookup between the two calls would return null. With no menu shown, nothing happens and no
    // frame runs.
    if (auto menu = Screen("MainMenu2")) {
      menu->SetActive(false);
      menu->SetActive(true);
      Frame();
    }
  }
  Engine::Ref<MainMenuController> Controller() {
    auto menu = Screen("MainMenu2");
    // Null when no menu is shown, so tests assert it before use.
    return menu ? menu->GetComponent<MainMenuController>() : nullptr;
  }
  Engine::Ref<Halfday::GameplayData> Record() { return Halfday::PersistentDataCenter::Instance()->GameplayData(); }
  bool Visible(const std::string& button) {
    auto b = ButtonOf("MainMenu2", button);
    // A missing screen or button counts as not visible, so an EXPECT_FALSE on this says something
    // only beside a check that another button is visible.
    return b && b->Owner().ActiveInHierarchy();
  }
  int IndexOf(const std::string& line) const {
    // The whole line must match, including a trailing space as in "Reset timeline ". The first
    // match wins.
    for (int i = 0; i < static_cast<int>(log.Lines().size()); ++i)
      if (log.Lines()[i].text == line) return i;
    return -1;
  }
  int LastIndexOfBefore(const std::string& line, int before) const {
    int found = -1;
    // The line at before itself is left out, and before may not exceed the number of captured
    // lines. With "Dispose" at 0 and 2 and before at 3, the result is 2.
    for (int i = 0; i < before; ++i)
      if (log.Lines()[i].text == line) found = i;
    return found;
  }
};

TEST_F(MenuPlayTest, WithoutASaveNewGameStartsAtOnceInSlotZero) {
  StartAtMenu();
  EXPECT_TRUE(Visible("NewGameBtn"));
  EXPECT_FALSE(Visible("LoadBtn"));
  EXPECT_FALSE(Visible("TimelineBtn"));
  EXPECT_FALSE(Visible("NewGamePlusBtn"));
  Click("MainMenu2", "NewGameBtn");
  // Click has already run a frame, so a warning opened by the press would be counted here.
  EXPECT_EQ(Open("Popup_WarningNewGame"), 0);
  // Start-up accounts for the first completion, so the second is the move into play.
  RunUntil([&] { return completions == 2; });
  EXPECT_TRUE(Active("Gameplay2D"));
  EXPECT_EQ(GameSave::Instance()->CurrentSlotIndex(), 0);
  EXPECT_TRUE(GameSave::Instance()->HasSlot(0));
}

TEST_F(MenuPlayTest, OverASaveNewGameWarnsAndOnlyConfirmStartsIt) {
  // An ASSERT inside the lambda leaves only the lambda: the failure is recorded, but StartAtMenu
  // goes on to the menu.
  StartAtMenu([] { ASSERT_TRUE(GameSave::Instance()->NewGame()); });
  EXPECT_TRUE(Visible("LoadBtn"));
  EXPECT_TRUE(Visible("TimelineBtn"));

  Click("MainMenu2", "NewGameBtn");
  ASSERT_EQ(Open("Popup_WarningNewGame"), 1);
  EXPECT_EQ(TextOf("Popup_WarningNewGame", "Message"), "Start a new game? Your current progress will be replaced.");
  // The selection may be null, so it is asserted before its name is read.
  ASSERT_TRUE(Engine::EventSystem::Current()->CurrentSelectedGameObject());
  EXPECT_EQ(Engine::EventSystem::Current()->CurrentSelectedGameObject()->Name(), "Button_Cancel");
  // The back press presses Cancel: the warning closes, nothing else happens.
  PressEscape();
  Frames(3);
  EXPECT_EQ(Open("Popup_WarningNewGame"), 0);
  // Still the start-up completion alone: cancelling must not start a move into play.
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(Halfday::UIManager::ForceFocusUI(), nullptr);

  Click("MainMenu2", "NewGameBtn");
  ASSERT_EQ(Open("Popup_WarningNewGame"), 1);
  // The cancelled warning has left its own lines in the log. Without clearing them, an old
  // "Dispose" could satisfy the order check below.
  log.Clear();
  Click("Popup_WarningNewGame", "Button_Confirm");
  RunUntil([&] { return completions == 2; });
  EXPECT_TRUE(Active("Gameplay2D"));
  // The popup closed (focus given back, disposed) before the new game reset anything.
  const int reset = IndexOf("Reset timeline ");
  // An index of -1 would give LastIndexOfBefore nothing to search, so the reset line has to be
  // found first.
  ASSERT_GE(reset, 0);
  EXPECT_GE(LastIndexOfBefore("Dispose", reset), 0);
  EXPECT_EQ(GameSave::Instance()->CurrentSlotIndex(), 0);
}

TEST_F(MenuPlayTest, ContinueEntersPlayOnTheSavedSlot) {
  StartAtMenu([] { ASSERT_TRUE(GameSave::Instance()->NewGame()); });
  Click("MainMenu2", "LoadBtn");
  RunUntil([&] { return completions == 2; });
  EXPECT_TRUE(Active("Gameplay2D"));
}

TEST_F(MenuPlayTest, NewGamePlusShowsBothButtonsAndStartsInSlotZero) {
  StartAtMenu([&] {
    Record()->Data->HasNewGamePlus = true;
    // A slot other than 0, so that finding 0 after the click proves the button changed it.
    GameSave::Instance()->SetSlotIndex(3);
  });
  EXPECT_TRUE(Visible("NewGameBtn"));
  EXPECT_TRUE(Visible("NewGamePlusBtn"));
  EXPECT_FALSE(Halfday::GameManager::Instance()->RequestNewGamePlus);
  Click("MainMenu2", "NewGamePlusBtn");
  // The request and the slot are read straight after the click's one frame, ahead of the wait for
  // play.
  EXPECT_TRUE(Halfday::GameManager::Instance()->RequestNewGamePlus);
  EXPECT_EQ(GameSave::Instance()->CurrentSlotIndex(), 0);
  EXPECT_EQ(Record()->Data->SlotIndex, 0);
  RunUntil([&] { return completions == 2; });
  EXPECT_TRUE(Active("Gameplay2D"));
}

TEST_F(MenuPlayTest, ASecondMoveIntoPlayDuringOneIsIgnored) {
  StartAtMenu();
  auto controller = Controller();
  ASSERT_TRUE(controller);
  controller->MoveToGameplayScene();
  // No frame runs between the two calls, so the first move is still under way when the second
  // arrives.
  controller->MoveToGameplayScene();
  RunUntil([&] { return completions == 2; });
  // Thirty frames are up to 3 virtual seconds, time for a wrongly started second move to raise the
  // count.
  Frames(30);
  EXPECT_EQ(completions, 2);
  EXPECT_EQ(IndexOf("MainMenuController: already on the way into play") >= 0, true);
}

TEST_F(MenuPlayTest, TheFirstRunShowsPairZeroAndLaterRunsAPairOfTheShorterList) {
  StartAtMenu();
  auto controller = Controller();
  ASSERT_TRUE(controller);
  auto sprite = [] { return std::make_shared<Engine::Sprite>(); };
  // Lists of unequal length: with 3 backgrounds and 2 characters only indexes 0 and 1 make a pair,
  // and 2 would run past the shorter list.
  controller->_bgSprites = {sprite(), sprite(), sprite()};
  controller->_charSprites = {sprite(), sprite()};
  // The flag is true going in; the retake shows pair 0 and clears it, so later retakes count as
  // later runs.
  Record()->Data->FirstPlayed = true;
  RetakeMenu();
  EXPECT_EQ(controller->PictureIndex(), 0);
  EXPECT_FALSE(Record()->Data->FirstPlayed);
  auto menu = Screen("MainMenu2")->GetComponent<Halfday::UIMainMenu>();
  EXPECT_EQ(menu->BG->GetSprite(), controller->_bgSprites[0]);
  EXPECT_EQ(menu->CharacterImage->GetSprite(), controller->_charSprites[0]);
  // Later runs promise only a range, not a particular pair, so the retake is repeated and the
  // bounds are checked each time.
  for (int i = 0; i < 20; ++i) {
    RetakeMenu();
    EXPECT_GE(controller->PictureIndex(), 0);
    EXPECT_LT(controller->PictureIndex(), 2);
  }
  // With one list empty the shorter length is 0, no pair exists and the index becomes -1.
  controller->_charSprites.clear();
  RetakeMenu();
  EXPECT_EQ(controller->PictureIndex(), -1);
}

TEST_F(MenuPlayTest, TheMenuReadsThaiAndChineseInTheirFontsAfterALanguageChange) {
  StartAtMenu();
  // The label is looked up again for each check, so a text object replaced by a language change
  // would still be found.
  auto label = [&] {
    auto object = Find(Screen("MainMenu2"), "NewGameBtn");
    return object->GetComponentInChildren<Engine::Text>(true);
  };
  EXPECT_EQ(label()->GetText(), "New Game");
  struct Case {
    Halfday::LanguageEnum language;
    const char* text;
    const char* code;
  };
  // English comes last, so the way back to the starting language is tried as well.
  for (const auto& c : {Case{Halfday::LanguageEnum::TH, "เริ่มเกมใหม่", "th"}, Case{Halfday::LanguageEnum::ZHHANS, "新游戏", "zh-Hans"},
                        Case{Halfday::LanguageEnum::EN, "New Game", "en"}}) {
    Halfday::GameManager::Instance()->SwitchLanguage(c.language);
    Frame();
    EXPECT_EQ(label()->GetText(), c.text);
    EXPECT_EQ(label()->Language(), c.code);
  }
}

TEST_F(MenuPlayTest, TheVersionLineAndTheFirstButtonSelection) {
  StartAtMenu();
  Frames(2);
  // Adjacent literals are joined at compile time, so the macro has to be a string literal; "1.2"
  // would give "V.1.2".
  EXPECT_EQ(TextOf("MainMenu2", "BuildNumberTxt"), "V." HALFDAY_TEST_VERSION);
  auto* selected = Engine::EventSystem::Current()->CurrentSelectedGameObject();
  ASSERT_TRUE(selected);
  EXPECT_EQ(selected->Name(), "NewGameBtn");
  EXPECT_EQ(IndexOf("Selected button: NewGameBtn") >= 0, true);
}

}  // namespace
}  // namespace MenuTests
