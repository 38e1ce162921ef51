// The main action of the result and game-end screens by mouse, touch and gamepad, and cancel on
// the game-end screen, through the virtual mouse and the UI input module over the shipped
// templates. Next is not pressable before the screen enables it.
#include "core/events/GamePlayEvents.h"
#include "core/ui/BaseUI.h"
#include "engine/dialogue/DialogueDatabase.h"
#include "engine/dialogue/DialogueManager.h"
#include "screens/gameend/UIGameEnd.h"
#include "screens/result/GameResultController.h"
#include "story/flow/UIObserverEvent.h"
#include "story/state/GameDelegate.h"
#include "story/state/GameState.h"
#include "tests/devices/input/VirtualMouseRig.h"
#include "tests/screens/popups/PooledTemplates.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

using namespace Engine;
using namespace Halfday;
using VirtualMouseTest::Rig;

namespace {

enum class Device { Mouse, Touch, Pad };

// The rig with the shipped UI pools, the screen opener and a story over the fixture database.
class PlayRig {
 public:
  explicit PlayRig(bool pad) : rig({.Pad = pad, .Runtime = PopupTests::ShippedAssets()}), templates(rig.runtime) {
    for (auto& button : {rig.a, rig.b, rig.c}) GameObject::Destroy(button->OwnerRef());
    std::string error;
    auto database = DialogueDatabase::LoadFile(
        std::filesystem::path(std::getenv("HALFDAY_TEST_FIXTURES")) / "story" / "gameplay" / "story.json", &error);
    EXPECT_TRUE(database) << error;
    GameObject::Create("DialogueManager2D(Clone)")->AddComponent<DialogueManager>()->Open(std::move(*database));
    DialogueManager::Instance()->Start();
    rig.Frame();
    GameDelegate::InvokeOnDialogueInit();
    auto scene = GameObject::Create("GamePlay");
    scene->AddComponent<GamePlayManager>();
    scene->AddComponent<UIObserverEvent>();
    rig.Frame();
    maps = GamePlayEvents::OnOpenDaySelector().Subscribe([this](Unit) { ++mapCount; });
    playAgain = GamePlayEvents::OnPlayAgain().Subscribe([this](Unit) { ++playAgainCount; });
    menu = GamePlayEvents::OnToMainMenu().Subscribe([this](Unit) { ++menuCount; });
  }
  ~PlayRig() {
    maps.Dispose();
    playAgain.Dispose();
    menu.Dispose();
  }

  template <typename T>
  Ref<T> Opened(const std::string& name) {
    for (auto& child : ObjectPoolManager::Instance()->Root(RootName::UI)->Children())
      if (child->Name() == name && !child->IsDestroyed() && child->ActiveSelf()) return child->GetComponent<T>();
    return nullptr;
  }
  void For(double seconds) { rig.Frame(static_cast<int>(seconds * 60) + 1); }

  static Vector2 Centre(const Button& button) {
    Canvas::ForceUpdateCanvases();
    auto corners = button.Owner().GetComponent<RectTransform>()->GetWorldCorners();
    return {(corners[0].x + corners[2].x) / 2, (corners[0].y + corners[2].y) / 2};
  }
  // A press and release at the point: the second of two lands where the first did.
  void Tap(Device device, Vector2 at) {
    if (device == Device::Mouse) {
      rig.MoveMouse(at);
      rig.Press(*rig.mouse, "leftButton");
    } else {
      rig.input.SetTouch(*rig.touch, 0, true, at);
      rig.Frame();
      rig.input.SetTouch(*rig.touch, 0, false, at);
      rig.Frame();
    }
    rig.Frame();
  }

  Rig rig;
  PopupTests::PooledTemplates templates;
  int mapCount = 0, playAgainCount = 0, menuCount = 0;
  Disposable maps, playAgain, menu;
};

const char* Name(Device d) { return d == Device::Mouse ? "mouse" : d == Device::Touch ? "touch" : "pad"; }

TEST(ScreenInputTest, EachDevicePressesTheMainActionOnce) {
  for (Device device : {Device::Mouse, Device::Touch, Device::Pad}) {
    SCOPED_TRACE(Name(device));
    PlayRig play(device == Device::Pad);

    // Result: Next does nothing until it is enabled, then leaves once.
    GamePlayEvents::OnOpenGameResult().OnNext({});
    auto result = play.Opened<UIGameResult>("GameResultCanvas");
    ASSERT_TRUE(result);
    auto& next = *result->_nextButton;
    play.For(0.5);
    if (device == Device::Pad) play.rig.Press(*play.rig.pad, "buttonSouth");
    else play.Tap(device, PlayRig::Centre(next));
    play.For(3.0);
    EXPECT_EQ(play.mapCount, 0) << "Next is pressable only once enabled";
    ASSERT_TRUE(next.Interactable());
    if (device == Device::Pad) {
      EXPECT_EQ(play.rig.Focus(), "NextButton");
      play.rig.Press(*play.rig.pad, "buttonSouth");
      play.rig.Press(*play.rig.pad, "buttonSouth");
    } else {
      play.Tap(device, PlayRig::Centre(next));
      play.Tap(device, PlayRig::Centre(next));
    }
    play.For(1.0);
    EXPECT_EQ(play.mapCount, 1);
    EXPECT_FALSE(play.Opened<UIGameResult>("GameResultCanvas"));
    // A pick closes the map before any clip can end the game.
    if (auto map = play.Opened<BaseUI>("UIDaySelector")) map->Dispose();
    play.rig.Frame();

    // Game end: Play again.
    GamePlayEvents::OnGameEnd().OnNext("");
    auto end = play.Opened<UIGameEnd>("UIGameEnd");
    ASSERT_TRUE(end);
    play.For(3.2);
    auto playAgainButton = end->_choiceObject->Children()[0]->GetComponent<Button>();
    if (device == Device::Pad) {
      EXPECT_EQ(play.rig.Focus(), "MainMenuButton");  // the back button takes the focus
      play.rig.Press(*play.rig.pad, "dpad/left");
      EXPECT_EQ(play.rig.Focus(), "PlayAgainButton");
      play.rig.Press(*play.rig.pad, "buttonSouth");
      play.rig.Press(*play.rig.pad, "buttonSouth");
    } else {
      auto at = PlayRig::Centre(*playAgainButton);
      play.Tap(device, at);
      play.Tap(device, at);
    }
    play.rig.Frame();
    EXPECT_EQ(play.playAgainCount, 1);
    EXPECT_EQ(play.menuCount, 0);
    EXPECT_FALSE(play.Opened<UIGameEnd>("UIGameEnd"));
  }
}

// Cancel presses the newest back button: the game-over screen's Main menu, once it shows.
TEST(ScreenInputTest, CancelOnTheGameOverScreenGoesToTheMainMenu) {
  for (const char* cancel : {"buttonEast", "escape"}) {
    SCOPED_TRACE(cancel);
    bool escape = std::string(cancel) == "escape";
    PlayRig play(!escape);
    auto& device = escape ? *play.rig.keyboard : *play.rig.pad;
    if (escape) play.rig.MoveMouse({10, 10});  // escape cancels in the pointer state
    GamePlayEvents::OnGameOver().OnNext("");
    ASSERT_TRUE(play.Opened<UIGameEnd>("UIGameOver"));
    play.For(1.0);
    play.rig.Press(device, cancel);
    EXPECT_EQ(play.menuCount, 0) << "the choices are not reachable yet";
    play.For(2.5);
    play.rig.Press(device, cancel);
    play.rig.Press(device, cancel);
    play.rig.Frame();
    EXPECT_EQ(play.menuCount, 1);
    EXPECT_EQ(play.playAgainCount, 0);
    EXPECT_FALSE(play.Opened<UIGameEnd>("UIGameOver"));
  }
}

}  // namespace
