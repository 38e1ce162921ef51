// The in-play screens' main actions through real devices and the scene's virtual mouse: the
// chat screen's Send and the overlay's play/pause by mouse, touch and gamepad, and the back
// key pressing the overlay's close button in the flowchart's replay.
#include "core/events/GamePlayEvents.h"
#include "screens/dialogue/UISendMessage.h"
#include "tests/devices/input/VirtualMouseRig.h"
#include "tests/screens/videoplayer/OverlayFixture.h"

#include <gtest/gtest.h>

#include <functional>

using namespace Engine;
using namespace Halfday;
using VirtualMouseTest::Rig;

namespace {

enum class Device { Mouse, Touch, Gamepad };

Vector2 Centre(const GameObject& object) {
  auto corners = RectTransform::Of(object)->GetWorldCorners();
  return {(corners[0].x + corners[2].x) / 2, (corners[0].y + corners[2].y) / 2};
}

void PressWith(Rig& rig, Device device, const GameObject& target) {
  const Vector2 at = Centre(target);
  switch (device) {
    case Device::Mouse:
      // With a pad plugged in the virtual mouse starts out navigating; the mouse clicks in the
      // pointer state.
      rig.vm->SetCursorState(Halfday::E_CursorState::Cursor);
      rig.MoveMouse(at);
      rig.Press(*rig.mouse, "leftButton");
      break;
    case Device::Touch:
      rig.input.SetTouch(*rig.touch, 0, true, at);
      rig.Frame();
      rig.input.SetTouch(*rig.touch, 0, false, at);
      rig.Frame();
      break;
    case Device::Gamepad:
      // The d-pad reaches the button, south presses it.
      for (int i = 0; i < 8 && rig.Focus() != target.Name(); ++i) rig.Press(*rig.pad, i < 4 ? "dpad/left" : "dpad/right");
      ASSERT_EQ(rig.Focus(), target.Name());
      rig.Press(*rig.pad, "buttonSouth");
      break;
  }
  rig.Frame();
}

struct InPlayScreenInput : ::testing::Test {
  InPlayScreenInput() {
    RegisterDialogueScreenComponents();
    rig.Frame();
  }
  // The rig's own test buttons would compete for the pad's focus.
  void DropRigButtons() {
    for (auto& button : {rig.a, rig.b, rig.c}) GameObject::Destroy(button->OwnerRef());
    rig.Frame();
  }
  Rig rig{{.Pad = true, .Runtime = OverlayTests::ShippedAssets()}};
};

TEST_F(InPlayScreenInput, EachScreensMainActionByMouseTouchAndGamepad) {
  DropRigButtons();
  OverlayTests::Overlay overlay{rig.runtime};
  GamePlayEvents::OnLockedVideoPlayer().OnNext(true);
  for (Device device : {Device::Mouse, Device::Touch, Device::Gamepad}) {
    SCOPED_TRACE(device == Device::Mouse ? "mouse" : device == Device::Touch ? "touch" : "gamepad");

    // The overlay: a press toggles play and pause.
    overlay.object->SetActive(true);
    GamePlayEvents::OnTapScreen().OnNext({});
    rig.Frame(2);
    const bool wasPlaying = overlay.controller->IsPlaying();
    PressWith(rig, device, overlay.screen->_playbackBtn->Owner());
    EXPECT_NE(overlay.controller->IsPlaying(), wasPlaying);
    EXPECT_EQ(overlay.manager->IsPaused(), wasPlaying);
    overlay.object->SetActive(false);
    rig.Frame();

    // The chat screen: Send lets the clip go on and ends the screen.
    int sent = 0;
    auto heard = GamePlayEvents::OnUISendChatMessage().Subscribe([&](Unit) { ++sent; });
    auto chat = Instantiate(LoadTemplate("UISendMessage"));
    ASSERT_TRUE(chat);
    auto screen = chat->GetComponent<UISendMessage>();
    rig.Frame(2);
    PressWith(rig, device, screen->_sendMessageBtn->Owner());
    EXPECT_EQ(sent, 1);
    EXPECT_FALSE(Alive(screen));
    heard.Dispose();
  }
}

TEST_F(InPlayScreenInput, TheBackKeyPressesTheReplaysCloseButton) {
  DropRigButtons();
  OverlayTests::Overlay overlay{rig.runtime};
  GameManager::Instance()->CurrentScene = SceneEnum::GameTimeline;
  overlay.screen->_contentRoot->SetActive(false);
  int closes = 0;
  overlay.screen->_closeButton->onClick.AddListener([&] { ++closes; });
  GamePlayEvents::OnSelectVideoTimeline().OnNext("Teyra_Event1_S1");
  rig.Frame(2);
  EXPECT_TRUE(overlay.screen->_contentRoot->ActiveSelf());
  EXPECT_EQ(UIManager::ForceFocusUI(), overlay.screen.get());
  EXPECT_EQ(overlay.PlaySprite(), overlay.playing.get());
  // Escape in the pointer state, the pad's east button in navigation.
  if (rig.vm->CursorState() == Halfday::E_CursorState::Cursor) rig.Press(*rig.keyboard, "escape");
  else rig.Press(*rig.pad, "buttonEast");
  EXPECT_EQ(closes, 1);
  UIManager::Instance()->ResetFocusPanel();
}

}  // namespace
