// Each of the menu's buttons reached by the mouse, by a touch and by the gamepad alone (the
// d-pad walks the button group from the selected first button, south presses), through the
// scene's virtual mouse and the UI input module. The buttons' own operations are tried by
// their own tests; here each press is counted.
#include "core/persistence/PersistentDataCenter.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Screen.h"
#include "story/state/GameSave.h"
#include "story/state/GameplayRecords.h"
#include "tests/screens/mainmenu/MenuRun.h"

#include <map>

namespace MenuTests {
namespace {

const std::vector<std::string> kButtons = {"NewGameBtn", "NewGamePlusBtn", "LoadBtn", "TimelineBtn", "SettingBtn", "QuitBtn"};

class MenuInputTest : public MenuRun {
 protected:
  void SetUp() override {
    MenuRun::SetUp();
    Engine::Screen::SetSize({1280, 720});
    DownloadVideoHandle::DefaultManifestUrl.clear();
    Start();
    auto& input = backend->Input();
    mouse = &input.AddDevice(Engine::Input::DeviceKind::Mouse);
    touch = &input.AddDevice(Engine::Input::DeviceKind::Touchscreen);
    pad = &input.AddDevice(Engine::Input::DeviceKind::Gamepad);
    // Every button shows: a save in the slot and new game plus.
    ASSERT_TRUE(Halfday::GameSave::Instance()->NewGame());
    Halfday::PersistentDataCenter::Instance()->GameplayData()->Data->HasNewGamePlus = true;
    RunUntil([&] { return Open("MainMenu2") == 1; });
    auto menu = Screen("MainMenu2");
    menu->SetActive(false);
    menu->SetActive(true);
    Frames(3);
    for (const auto& name : kButtons) {
      auto button = ButtonOf("MainMenu2", name);
      ASSERT_TRUE(button && button->Owner().ActiveInHierarchy()) << name;
      button->onClick.RemoveAllListeners();
      button->onClick.AddListener([this, name] { ++presses[name]; });
    }
  }
  Engine::Vector2 Centre(const std::string& name) {
    auto rect = Find(Screen("MainMenu2"), name)->GetComponent<Engine::RectTransform>();
    const auto corners = rect->GetWorldCorners();
    return {(corners[0].x + corners[2].x) / 2, (corners[0].y + corners[2].y) / 2};
  }
  void Press(Engine::Input::InputDevice& device, const char* control) {
    backend->Input().SetButton(device, control, true);
    Frames(2);
    backend->Input().SetButton(device, control, false);
    Frames(2);
  }

  Engine::Input::InputDevice *mouse = nullptr, *touch = nullptr, *pad = nullptr;
  std::map<std::string, int> presses;
};

TEST_F(MenuInputTest, EachButtonAnswersTheMouse) {
  for (const auto& name : kButtons) {
    backend->Input().SetVector(*mouse, "position", Centre(name));
    Frames(2);
    Press(*mouse, "leftButton");
    EXPECT_EQ(presses[name], 1) << name;
  }
}

TEST_F(MenuInputTest, EachButtonAnswersATouch) {
  for (const auto& name : kButtons) {
    backend->Input().SetTouch(*touch, 0, true, Centre(name));
    Frames(2);
    backend->Input().SetTouch(*touch, 0, false, Centre(name));
    Frames(2);
    EXPECT_EQ(presses[name], 1) << name;
  }
}

TEST_F(MenuInputTest, TheGamepadWalksTheGroupFromTheFirstButton) {
  auto selected = [] {
    auto* object = Engine::EventSystem::Current()->CurrentSelectedGameObject();
    return object ? object->Name() : std::string("none");
  };
  EXPECT_EQ(selected(), kButtons.front());
  // The pad's first press turns the pointer into navigation; the selection stays.
  Press(*pad, "dpad/up");
  EXPECT_EQ(selected(), kButtons.front());
  for (const auto& name : kButtons) {
    EXPECT_EQ(selected(), name);
    Press(*pad, "buttonSouth");
    EXPECT_EQ(presses[name], 1) << name;
    Press(*pad, "dpad/down");
  }
  int total = 0;
  for (auto& [name, n] : presses) total += n;
  EXPECT_EQ(total, static_cast<int>(kButtons.size()));
}

}  // namespace
}  // namespace MenuTests
