// The back-button stack: registration through RegisterBackButton, the newest button pressed by
// cancel, and the focus kept usable around it.
#include "VirtualMouseRig.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace {

using namespace VirtualMouseTest;
using Halfday::RegisterBackButton;

// Each test starts from its own rig and an empty record. The listeners append names to pressed in
// the order they run, so comparing one string checks both which buttons were pressed and in what
// order.
struct BackButtonTest : ::testing::Test {
  Rig rig;
  std::string pressed;

  // A button that notes its presses, on the stack through its own RegisterBackButton.
  Ref<Button> BackButton(const std::string& name) {
    Ref<Button> button = rig.MakeButton(name, nullptr);
    button->onClick.AddListener([this, name] { pressed += name; });
    // The Button has to be on the object already, because RegisterBackButton looks for one there
    // and only warns when it finds none.
    button->Owner().AddComponent<RegisterBackButton>();
    return button;
  }
  std::string Stack() {
    std::string out;
    // The stack holds weak entries. One whose button is gone prints as "?", so a dead entry left
    // behind would fail a comparison with the expected names.
    for (auto& entry : rig.vm->BackButtons()) out += entry.lock() ? entry.lock()->Owner().Name() : "?";
    return out;
  }
  // Escape in the pointer state; in navigation only the pad's east button cancels.
  void Cancel() {
    // The state decides the device. A rig made without a gamepad starts in the pointer state, so
    // the pad is added on first need and kept in rig.pad for later calls.
    if (rig.vm->CursorState() == E_CursorState::Cursor) return rig.Press(*rig.keyboard, "escape");
    if (!rig.pad) rig.pad = &rig.input.AddDevice(Input::DeviceKind::Gamepad);
    rig.Press(*rig.pad, "buttonEast");
  }
};

TEST_F(BackButtonTest, CancelPressesTheNewestFirst) {
  BackButton("X");
  BackButton("Y");
  rig.Frame();
  EXPECT_EQ(Stack(), "XY");
  Cancel();
  EXPECT_EQ(pressed, "Y");
  Cancel();
  EXPECT_EQ(pressed, "YX");
  // Each cancel also took its button off the stack: "XY", then "X", then nothing.
  EXPECT_EQ(Stack(), "");
}

TEST_F(BackButtonTest, ANewButtonIsFocusedAfterTheFrameUnlessDeactivatedMeanwhile) {
  Ref<Button> x = BackButton("X");
  // Registration alone does not move the focus; the frame that follows does.
  EXPECT_EQ(rig.Focus(), "none");
  rig.Frame();
  EXPECT_EQ(rig.Focus(), "X");
  EXPECT_EQ(rig.Selected(), "X");

  // A second one whose object goes inactive in the same frame is neither kept nor focused.
  auto holder = GameObject::Create("Holder");
  Ref<Button> y = rig.MakeButton("Y", holder);
  y->Owner().AddComponent<RegisterBackButton>();
  // Deactivated before the frame runs, so Y is registered and gone again by the time the focus
  // would move. X keeps both the focus and its place.
  holder->SetActive(false);
  rig.Frame();
  EXPECT_EQ(rig.Focus(), "X");
  EXPECT_EQ(Stack(), "X");
}

TEST_F(BackButtonTest, RegisteringAButtonAlreadyThereMovesItToTheTopWithoutFocusingIt) {
  Ref<Button> x = BackButton("X");
  BackButton("Y");
  rig.Frame();
  // The focus is moved to A first, so a registration that focused its button again would show up
  // as X.
  rig.vm->SetCurrentSelectedSelectable(rig.a);
  x->GetComponent<RegisterBackButton>()->RegisterCacheBackButton();
  rig.Frame();
  EXPECT_EQ(Stack(), "YX");
  EXPECT_EQ(rig.Focus(), "A");
}

TEST_F(BackButtonTest, CancelOnAnEmptyStackOnlyEnsuresASelection) {
  rig.vm->SetCursorState(E_CursorState::Navigate);
  // With the focus cleared beforehand, the A expected below can only come from the cancel.
  rig.vm->SetCurrentSelectedSelectable(nullptr);
  Cancel();
  EXPECT_EQ(pressed, "");
  EXPECT_EQ(rig.Focus(), "A");
}

TEST_F(BackButtonTest, ADestroyedNewestEntryIsSkippedAndTheNextPressed) {
  // Entries put on by hand can outlive their buttons.
  Ref<Button> x = rig.MakeButton("X", nullptr);
  Ref<Button> y = rig.MakeButton("Y", nullptr);
  x->onClick.AddListener([this] { pressed += "X"; });
  y->onClick.AddListener([this] { pressed += "Y"; });
  rig.vm->BackButtons().push_back(x);
  rig.vm->BackButtons().push_back(y);
  GameObject::Destroy(y->OwnerRef());
  // The test's own reference has to go too, or the weak entry on the stack could still be locked.
  y.reset();
  rig.Frame();
  Cancel();
  EXPECT_EQ(pressed, "X");
  EXPECT_EQ(Stack(), "");
}

TEST_F(BackButtonTest, ListenersRunOnAButtonThatIsNotInteractableAndAThrowingOneIsLogged) {
  Ref<Button> x = BackButton("X");
  x->SetInteractable(false);
  // The listeners run in the order added: the fixture's notes "X", this one throws, and the next
  // still notes "closed". Hence "Xclosed".
  x->onClick.AddListener([] { throw std::runtime_error("close failed"); });
  x->onClick.AddListener([this, x] {
    pressed += "closed";
    x->Owner().SetActive(false);
  });
  rig.Frame();
  rig.vm->SetCursorState(E_CursorState::Navigate);
  ASSERT_EQ(rig.Focus(), "X");
  Cancel();
  EXPECT_EQ(pressed, "Xclosed");
  EXPECT_TRUE(rig.log.Contains(LogLevel::Error, "close failed"));
  EXPECT_EQ(rig.Focus(), "A");  // the press still ends with a usable focus
}

TEST_F(BackButtonTest, UnregisteringTheFocusedButtonInNavigateMovesTheFocus) {
  Ref<Button> x = BackButton("X");
  rig.Frame();
  rig.vm->SetCursorState(E_CursorState::Navigate);
  // C is usable under its group at alpha 0.17. Remembering it as the last element tells a return
  // to the last focus from a plain search, which would give A.
  rig.vm->SetLastSelectedSelectable(rig.c);
  rig.vm->SetCurrentSelectedSelectable(x);
  x->GetComponent<RegisterBackButton>()->SetEnabled(false);
  EXPECT_EQ(Stack(), "");
  EXPECT_EQ(rig.Focus(), "C");
}

TEST_F(BackButtonTest, WithoutAButtonOrAVirtualMouseOnlyAWarning) {
  auto lone = GameObject::Create("Lone");
  lone->AddComponent<RegisterBackButton>();
  EXPECT_TRUE(rig.log.Contains(LogLevel::Warning, "RegisterBackButton on Lone requires a Button component or a reference to one."));

  // The virtual mouse has to be gone at once, since Z registers on the next line with no frame
  // between. Z has a Button, so the missing virtual mouse is what it warns about.
  GameObject::DestroyImmediate(rig.vm->OwnerRef());
  rig.MakeButton("Z", nullptr)->Owner().AddComponent<RegisterBackButton>();
  EXPECT_TRUE(rig.log.Contains(LogLevel::Warning, "RegisterBackButton could not find an instance of VirtualMouse in the scene."));
}

}  // namespace
