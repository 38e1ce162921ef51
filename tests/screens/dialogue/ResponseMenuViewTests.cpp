// The response menu in play: the shipped dialogue manager template, its database replaced by
// the small one of tests/fixtures/screens/dialogue/responses.json on real Lua, with the UI input module and the virtual mouse as the
// game places them, on the virtual clock.
#include "app/GameStartup.h"
#include "core/events/LanguageEvents.h"
#include "core/game/GameManager.h"
#include "devices/input/VirtualMouse.h"
#include "engine/dialogue/DialogueManager.h"
#include "engine/input/InputSystem.h"
#include "engine/kernel/Runtime.h"
#include "engine/kernel/SceneData.h"
#include "engine/render/NullRenderer.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputSystemUIInputModule.h"
#include "engine/ui/Screen.h"
#include "engine/ui/Text.h"
#include "engine/ui/UISystem.h"
#include "screens/dialogue/DialogueLayoutResizer.h"
#include "screens/dialogue/ResponseMenuView.h"
#include "story/conditions/ConditionDialogueResponse.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace Engine;
using namespace Halfday;
using Engine::Input::DeviceKind;

namespace {

RuntimeOptions ShippedAssets() {
  RuntimeOptions options;
  options.Application.AssetsDir = HALFDAY_TEST_ASSETS_DIR;
  return options;
}

Ref<GameObject> Find(const Ref<GameObject>& root, const std::string& name) {
  if (root->Name() == name) return root;
  for (auto& child : root->Children())
    if (auto found = Find(child, name)) return found;
  return nullptr;
}

// The dialogue manager as play makes it, with the scene's event system and virtual mouse.
class ResponseMenuViewTest : public ::testing::Test {
 public:  // the device table's presses drive it
  ResponseMenuViewTest() : ui(runtime, &renderer) {
    RegisterGameComponentTypes();
    Screen::SetSize({1280, 720});
    mouse = &input.AddDevice(DeviceKind::Mouse);
    touch = &input.AddDevice(DeviceKind::Touchscreen);
    input.AttachTo(runtime);
    auto eventObject = GameObject::Create("EventSystem");
    events = eventObject->AddComponent<EventSystem>();
    eventObject->AddComponent<InputSystemUIInputModule>();
    auto cursorObject = GameObject::Create("Cursor");
    cursorObject->SetActive(false);
    cursorObject->AddComponent<RectTransform>();
    auto cursor = cursorObject->AddComponent<Image>();
    auto mouseObject = GameObject::Create("VirtualMouse");
    mouseObject->SetActive(false);
    vm = mouseObject->AddComponent<VirtualMouse>();
    vm->virtualCursor = cursor;
    mouseObject->SetActive(true);

    manager = Instantiate(LoadTemplate("DialogueManager2D"));
    view = Find(manager, "MenuPanel")->GetComponent<ResponseMenuView>();
    panel = Find(manager, "ResponseMenu");
    slider = Find(manager, "TimerSlider");
    // The manager opens another database after the view is up: the view follows the new system.
    std::string error;
    auto database = DialogueDatabase::LoadFile(
        std::filesystem::path(HALFDAY_TEST_FIXTURES_DIR) / "screens" / "dialogue" / "responses.json", &error);
    EXPECT_TRUE(database) << error;
    if (database) manager->GetComponent<DialogueManager>()->Open(std::move(*database));
    Ds().Start();
    Tick();
  }
  ~ResponseMenuViewTest() override { runtime.Shutdown(); }

  DialogueSystem& Ds() { return *DialogueManager::Instance(); }
  ConversationRunner& Runner() { return Ds().Conversations(); }
  std::string Picked() { return Ds().GetVariable("Picked").AsText(); }
  void Tick(double dt = 1.0 / 60) { runtime.Tick(dt); }
  void Seconds(double s) {
    for (int i = 0; i < static_cast<int>(s * 60 + 0.5); ++i) Tick();
  }
  void Open() {
    ASSERT_TRUE(Ds().StartConversation("Choices"));
    ASSERT_TRUE(Runner().IsMenuOpen());
    Tick();
  }

  std::vector<std::string> Texts() const {
    std::vector<std::string> texts;
    for (auto& button : view->Buttons()) texts.push_back(button->Owner().GetComponentInChildren<Text>(true)->GetText());
    return texts;
  }
  // Response buttons in the hierarchy that are alive and shown, the prototype aside.
  int ShownButtons() const { return CountShown(panel); }
  static int CountShown(const Ref<GameObject>& object) {
    int n = 0;
    for (auto& child : object->Children()) {
      if (child->IsDestroyed() || !child->ActiveSelf()) continue;
      if (child->GetComponent<Button>()) ++n;
      n += CountShown(child);
    }
    return n;
  }
  // The errors logged, for a failure's message.
  std::string Errors() const {
    std::string all;
    for (auto& line : log.Lines())
      if (line.level == LogLevel::Error) all += line.text + "\n";
    return all;
  }
  static Vector2 Centre(const Button& button) {
    auto corners = RectTransform::Of(button.Owner())->GetWorldCorners();
    return {(corners[0].x + corners[2].x) / 2, (corners[0].y + corners[2].y) / 2};
  }

  TestSupport::LogCapture log;
  Runtime runtime{ShippedAssets()};
  NullRenderer renderer{1280, 720};
  UISystem ui;
  Input::InputSystem input;
  Input::InputDevice *mouse = nullptr, *touch = nullptr, *pad = nullptr;
  Ref<EventSystem> events;
  Ref<VirtualMouse> vm;
  Ref<GameObject> manager, panel, slider;
  Ref<ResponseMenuView> view;
};

TEST_F(ResponseMenuViewTest, AMenuOfThreeShowsItsButtonsInOrderWithTheLockedOneGreyed) {
  EXPECT_FALSE(panel->ActiveSelf());
  Open();
  EXPECT_TRUE(panel->ActiveSelf());
  ASSERT_EQ(view->Buttons().size(), 3u);
  // A locked response shows its requirement display instead of its text.
  EXPECT_EQ(Texts(), (std::vector<std::string>{"", "Ask", "Stay"}));
  EXPECT_EQ(ShownButtons(), 3);  // the prototype stays hidden
  EXPECT_FALSE(Find(manager, "ResponseButton")->ActiveSelf());
  EXPECT_FALSE(view->Buttons()[0]->Interactable());
  EXPECT_TRUE(view->Buttons()[1]->Interactable());
  EXPECT_TRUE(view->Buttons()[2]->Interactable());

  // The rows hold them in response order, and the gamepad starts on the first that can be picked.
  auto& rows = Find(manager, "ResponseMenu")->GetComponent<DialogueLayoutResizer>()->Rows();
  ASSERT_EQ(rows.size(), 1u);
  std::vector<std::string> inRow;
  for (auto& child : rows[0]->Children()) inRow.push_back(child->Name());
  EXPECT_EQ(inRow, (std::vector<std::string>{"Response1", "Response2", "Response3"}));
  EXPECT_EQ(events->CurrentSelectedGameObject(), &view->Buttons()[1]->Owner());
  EXPECT_EQ(Errors(), "");
}

TEST_F(ResponseMenuViewTest, APressChoosesItsResponseOnceAndTheNextMenuTakesOver) {
  Open();
  auto stay = view->Buttons()[2];
  stay->onClick.Invoke();
  EXPECT_EQ(Picked(), "stay, then");
  // The next entry's menu has its own buttons; the first menu's are gone.
  ASSERT_TRUE(Runner().IsMenuOpen());
  EXPECT_EQ(Texts(), (std::vector<std::string>{"Again", "Done"}));
  Tick();
  EXPECT_FALSE(Alive(stay));
  EXPECT_EQ(ShownButtons(), 2);

  // A second press of the first menu's button does not choose in the menu now open.
  stay->onClick.Invoke();
  EXPECT_EQ(Picked(), "stay, then");
  EXPECT_TRUE(Runner().IsMenuOpen());

  auto done = view->Buttons()[1];
  done->onClick.Invoke();
  done->onClick.Invoke();
  EXPECT_EQ(Picked(), "stay, then, done");
  EXPECT_FALSE(Runner().IsActive());
  EXPECT_FALSE(panel->ActiveSelf());
  EXPECT_FALSE(log.Contains(LogLevel::Warning, "cannot be chosen"));
}

TEST_F(ResponseMenuViewTest, TheMenuClosesItsButtonsHowEverItEnds) {
  struct Case {
    const char* name;
    std::function<void(ResponseMenuViewTest&)> end;
    const char* picked;
  };
  const Case cases[] = {
      // The first response that can be picked, as the runner chooses it.
      {"time-out", [](ResponseMenuViewTest& t) { t.Seconds(10.1); }, "ask"},
      {"conversation stopped", [](ResponseMenuViewTest& t) { t.Ds().StopAllConversations(); }, ""},
      {"another conversation", [](ResponseMenuViewTest& t) { t.Ds().StartConversation("Choices"); }, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Ds().SetVariable("Picked", LuaValue(std::string()));
    Runner().SetResponseTimeout(10);
    Open();
    auto buttons = view->Buttons();
    ASSERT_EQ(buttons.size(), 3u);
    c.end(*this);
    Tick();
    EXPECT_EQ(Picked(), c.picked);
    for (auto& button : buttons) EXPECT_FALSE(Alive(button));
    // A press after the close does nothing.
    buttons[2]->onClick.Invoke();
    EXPECT_EQ(Picked(), c.picked);
    if (Runner().IsMenuOpen()) {
      EXPECT_EQ(ShownButtons(), 3);
      Ds().StopAllConversations();
      Tick();
    }
    EXPECT_FALSE(panel->ActiveSelf());
    EXPECT_FALSE(slider->ActiveSelf());
    EXPECT_EQ(ShownButtons(), 0);
  }
}

TEST_F(ResponseMenuViewTest, TheTimerShowsTheFractionLeftAndHidesWithoutATimeOut) {
  Runner().SetResponseTimeout(10);
  Open();
  EXPECT_TRUE(slider->ActiveSelf());
  auto timer = slider->GetComponent<Slider>();
  EXPECT_NEAR(timer->Value(), 1.0f, 0.01f);
  Seconds(4);
  EXPECT_NEAR(timer->Value(), 0.6f, 0.01f);
  // A new setting applies from the next menu: this one keeps its own time-out.
  Runner().SetResponseTimeout(0);
  Seconds(1);
  EXPECT_NEAR(timer->Value(), 0.5f, 0.01f);

  view->Buttons()[2]->onClick.Invoke();  // the next menu, without a time-out
  Tick();
  EXPECT_TRUE(Runner().IsMenuOpen());
  EXPECT_FALSE(slider->ActiveSelf());
  Seconds(20);
  EXPECT_TRUE(Runner().IsMenuOpen());
}

// The press by each device as the other screens' tests make it: through the UI input module,
// the virtual mouse keeping the focus.
using Press = std::function<void(ResponseMenuViewTest&, const Ref<Button>&)>;

TEST_F(ResponseMenuViewTest, EachDevicePressesAResponse) {
  const std::vector<std::pair<std::string, Press>> devices = {
      {"mouse",
       [](ResponseMenuViewTest& t, const Ref<Button>& b) {
         t.input.SetVector(*t.mouse, "position", Centre(*b));
         t.Tick();
         t.input.SetButton(*t.mouse, "leftButton", true);
         t.Tick();
         t.input.SetButton(*t.mouse, "leftButton", false);
         t.Tick();
       }},
      {"touch",
       [](ResponseMenuViewTest& t, const Ref<Button>& b) {
         t.input.SetTouch(*t.touch, 0, true, Centre(*b));
         t.Tick();
         t.input.SetTouch(*t.touch, 0, false, Centre(*b));
         t.Tick();
       }},
      // The pad presses what the menu selected: the first response that can be picked.
      {"gamepad",
       [](ResponseMenuViewTest& t, const Ref<Button>&) {
         if (!t.pad) t.pad = &t.input.AddDevice(DeviceKind::Gamepad);
         t.input.SetVector(*t.pad, "dpad", {0, 1});
         t.Tick();
         t.input.SetVector(*t.pad, "dpad", {0, 0});
         t.Tick();
         t.input.SetButton(*t.pad, "buttonSouth", true);
         t.Tick();
         t.input.SetButton(*t.pad, "buttonSouth", false);
         t.Tick();
       }},
  };
  for (const auto& [device, press] : devices) {
    SCOPED_TRACE(device);
    Ds().SetVariable("Picked", LuaValue(std::string()));
    Open();
    // The locked one takes no press.
    if (device != "gamepad") {
      press(*this, view->Buttons()[0]);
      EXPECT_EQ(Picked(), "");
      EXPECT_TRUE(Runner().IsMenuOpen());
    }
    press(*this, view->Buttons()[1]);
    EXPECT_EQ(Picked(), "ask");
    EXPECT_FALSE(Runner().IsActive());
    EXPECT_FALSE(panel->ActiveSelf());
  }
}

TEST_F(ResponseMenuViewTest, TheOpenMenuFollowsALanguageChangeWhicheverListenerHearsItFirst) {
  struct Case {
    const char* name;
    std::function<void(ResponseMenuViewTest&)> change;
  };
  const Case cases[] = {
      // The subtitle's event may reach this menu before the dialogue takes the language.
      {"selected language, then the dialogue",
       [](ResponseMenuViewTest& t) {
         LanguageEvents::OnSelectedLanguage().OnNext(LanguageEnum::TH);
         t.Ds().SetLanguage("th");
       }},
      {"the dialogue, then the game manager's notice",
       [](ResponseMenuViewTest& t) {
         t.Ds().SetLanguage("th");
         GameManager::Instance()->OnLanguageChanged.OnNext();
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Ds().SetLanguage("en");
    Open();
    EXPECT_EQ(Texts(), (std::vector<std::string>{"", "Ask", "Stay"}));
    c.change(*this);
    Tick();
    EXPECT_EQ(Texts(), (std::vector<std::string>{"", "ถาม", "อยู่"}));
    EXPECT_FALSE(view->Buttons()[0]->Interactable());
    Ds().StopAllConversations();
    Tick();
  }
}

TEST_F(ResponseMenuViewTest, ALockedResponseShowsItsLockOrWhatItNeedsOnEveryButton) {
  struct Case {
    const char* what;
    bool newGamePlus;
    bool lock, box;
    std::string brain;
  } cases[] = {
      {"a first play-through", false, true, false, ""},
      {"a new game plus: Brain 125 of 250", true, false, true, "50%"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Ds().SetVariable("HasNewGamePlus", c.newGamePlus);
    Open();
    for (auto& button : view->Buttons()) {
      auto condition = button->GetComponent<ConditionDialogueResponse>();
      ASSERT_TRUE(condition);
      const bool locked = !button->Interactable();
      EXPECT_EQ(condition->_lockImage->Enabled(), locked && c.lock) << button->Owner().Name();
      EXPECT_EQ(condition->_conditionObj->ActiveSelf(), locked && c.box) << button->Owner().Name();
    }
    auto condition = view->Buttons()[0]->GetComponent<ConditionDialogueResponse>();
    EXPECT_EQ(condition->_brainObj->ActiveSelf(), !c.brain.empty());
    if (!c.brain.empty()) {
      EXPECT_EQ(condition->_brainTxt->GetText(), c.brain);
    }
    EXPECT_FALSE(condition->_senseObj->ActiveSelf());
    EXPECT_FALSE(condition->_relationshipObj->ActiveSelf());
    Ds().StopAllConversations();
    Tick();
  }
  EXPECT_EQ(Errors(), "");
}

TEST_F(ResponseMenuViewTest, NothingIsTouchedOnceTheViewOrTheDialogueIsGone) {
  // The dialogue manager destroyed with its menu open: the view drops the menu and never
  // reaches the runner again.
  Open();
  auto buttons = view->Buttons();
  GameObject::Destroy(manager->GetComponent<DialogueManager>());
  Tick();
  Tick();
  for (auto& button : buttons) EXPECT_FALSE(Alive(button));
  EXPECT_FALSE(panel->ActiveSelf());
  buttons[1]->onClick.Invoke();
  EXPECT_EQ(Errors(), "");
}

TEST_F(ResponseMenuViewTest, ADestroyedViewMakesNoButtonsAndIgnoresItsOldOnes) {
  Open();
  auto ask = view->Buttons()[1];
  GameObject::Destroy(view);
  Tick();
  EXPECT_FALSE(Alive(ask));
  ask->onClick.Invoke();
  EXPECT_TRUE(Runner().IsMenuOpen());
  Runner().ChooseResponse(2);  // the next menu opens with no view to show it
  EXPECT_TRUE(Runner().IsMenuOpen());
  Tick();
  EXPECT_EQ(ShownButtons(), 0);
  EXPECT_EQ(Picked(), "stay, then");
}

TEST_F(ResponseMenuViewTest, TheWholeManagerUnloadedWithItsMenuOpen) {
  Open();
  auto ask = view->Buttons()[1];
  GameObject::Destroy(manager);
  Tick();
  EXPECT_FALSE(DialogueManager::HasInstance());
  ask->onClick.Invoke();
  Tick();
  EXPECT_EQ(Errors(), "");
}

}  // namespace
