// The popup family on the null renderer, each popup built in code in its template's shape.
#include "core/events/GamePlayEvents.h"
#include "core/pools/ObjectPoolManager.h"
#include "core/ui/UIManager.h"
#include "engine/kernel/Runtime.h"
#include "engine/kernel/SceneData.h"
#include "engine/render/NullRenderer.h"
#include "engine/ui/UIComponents.h"
#include "engine/ui/UISystem.h"
#include "screens/popups/MessagePopup.h"
#include "screens/popups/RelationshipPopup.h"
#include "screens/popups/UIWarningPopup.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace Engine;
using namespace Halfday;

namespace {

// A screen that is not a popup: the one that must get its input back.
class PlainScreen : public BaseUI {
  HALFDAY_COMPONENT(PlainScreen, "Tests.PlainScreen")
};

// Makes a child that already has a sized RectTransform; the caller adds whatever is drawn or
// clicked in it.
Ref<GameObject> Node(const std::string& name, const Ref<GameObject>& parent, Vector2 size = {100, 40}) {
  auto object = GameObject::Create(name, parent);
  RectTransform::Ensure(*object)->SetSizeDelta(size);
  return object;
}

// The root is returned inactive: the caller either activates it or hands it to a pool as a
// template.
Ref<GameObject> ScreenObject(const std::string& name) {
  auto root = GameObject::Create(name);
  root->SetActive(false);  // fields are set before it wakes
  RectTransform::Ensure(*root)->Stretch();
  root->AddComponent<Canvas>();
  root->AddComponent<CanvasGroup>();
  return root;
}

// closable only sets the popup's flag, while the other two decide whether the object exists at
// all; when false, that field of the popup stays null. The cases fill this by position, so {true,
// false, true} means closable, no close button, with backdrop.
struct Parts {
  bool closable = true;
  bool closeButton = true;
  bool backdrop = true;
};

// Built as a template (inactive, so nothing wakes), pooled and taken from the pool as the game
// takes its popups; configure sets fields before the instance wakes.
template <typename P>
Ref<P> MakePopup(const std::string& name, Parts parts = {}, std::function<void(P&)> configure = {}) {
  auto root = ScreenObject(name);
  root->GetComponent<CanvasGroup>()->SetAlpha(0);  // as the templates start
  auto popup = root->AddComponent<P>();
  popup->_isClosable = parts.closable;
  if (parts.backdrop) {
    auto bg = Node("FullScreenBG", root);
    RectTransform::Ensure(*bg)->Stretch();
    popup->_fullScreenBG = bg->template AddComponent<Image>();
  }
  auto panel = Node("Panel", root, {300, 160});
  popup->_popupMessageText = Node("Message", panel)->template AddComponent<Text>();
  auto buttons = Node("Buttons", panel, {280, 40});
  popup->_buttonParent = buttons;
  // CreateButton clones this object, so it has the three things a clone is expected to carry: an
  // image, a Button and a child with a Text.
  auto templ = Node("ButtonTemplate", buttons);
  templ->template AddComponent<Image>();
  templ->template AddComponent<Button>();
  Node("Label", templ)->template AddComponent<Text>();
  popup->_buttonTemplate = templ;
  if (parts.closeButton) {
    auto close = Node("CloseButton", panel, {30, 30});
    close->template AddComponent<Image>();
    popup->_closeButton = close->template AddComponent<Button>();
  }
  // Runs on the template while it is still inactive. After Get the instance is awake, and a field
  // that is read on waking would be set too late.
  if (configure) configure(*popup);
  auto pools = ObjectPoolManager::Instance();
  // The name is also the pool's key, so a test that makes several popups gives each its own name.
  pools->CreateAssetToPool(root, name);
  auto instance = pools->Get(name);
  return instance ? instance->template GetComponent<P>() : nullptr;
}

// Not pooled: the object wakes as soon as it is activated, with its component already in place.
Ref<PlainScreen> MakeScreen(const std::string& name) {
  auto root = ScreenObject(name);
  auto screen = root->AddComponent<PlainScreen>();
  root->SetActive(true);
  return screen;
}

// Calls the button's handler directly with default event data. No raycast is involved, so this
// does not show that a real pointer could reach the button.
void Click(const Ref<Button>& button) {
  PointerEventData data;
  button->OnPointerClick(data);
}

// Both flags are needed for input, so a false result means at least one of them is off.
bool HasInput(const Ref<BaseUI>& screen) {
  return screen->CanvasGroup()->BlocksRaycasts() && screen->CanvasGroup()->Interactable();
}

struct PopupTest : ::testing::Test {
  // The body runs after the runtime and the UI system are built and before a test makes its first
  // popup, so the component types are known by the time templates are cloned.
  PopupTest() {
    RegisterUIComponents();
    RegisterPopupComponents();
    ComponentRegistry::Global().Register<PlainScreen>();
  }
  TestSupport::LogCapture log;
  Runtime runtime;
  NullRenderer renderer{400, 300};
  UISystem ui{runtime, &renderer};

  void Seconds(double s) { runtime.TickFrames(static_cast<int>(s * 100 + 0.5), 0.01); }
  // One vertex of exactly this colour, alpha included, is enough.
  bool Draws(Color32 colour) const {
    auto& v = ui.LastDrawList().Vertices();
    return std::any_of(v.begin(), v.end(), [&](const RenderVertex& r) { return r.color == colour; });
  }
};

TEST_F(PopupTest, CreateButtonClonesTheTemplateInOrderAndLeavesItInactive) {
  auto popup = MakePopup<Popup>("UIWarningPopupBase");
  auto confirm = popup->CreateButton("Confirm");
  auto cancel = popup->CreateButton("Cancel");
  auto& children = popup->_buttonParent->Children();
  ASSERT_EQ(children.size(), 3u);  // the template first, then the clones
  EXPECT_EQ(children[1], confirm);
  EXPECT_EQ(children[2], cancel);
  EXPECT_EQ(confirm->Name(), "Button_Confirm");
  EXPECT_EQ(cancel->Name(), "Button_Cancel");
  // The template is only a pattern; left active it would show as an extra, unlabelled button.
  EXPECT_FALSE(popup->_buttonTemplate->ActiveSelf());
  EXPECT_TRUE(confirm->ActiveSelf() && cancel->ActiveSelf());
  ASSERT_EQ(popup->popupButtons.size(), 2u);
  EXPECT_EQ(popup->popupButtons[0], confirm->GetComponent<Button>());
  EXPECT_EQ(popup->popupButtons[1], cancel->GetComponent<Button>());
  EXPECT_EQ(cancel->Children()[0]->GetComponent<Text>()->GetText(), "Cancel");
  // The template's own label is untouched, so a third clone starts from it again.
  EXPECT_EQ(popup->_buttonTemplate->Children()[0]->GetComponent<Text>()->GetText(), "");
}

TEST_F(PopupTest, ATemplateWithoutTextOrButtonStillGivesANamedClone) {
  auto popup = MakePopup<Popup>("UIWarningPopupBase");
  // A node with neither Button nor Text: there is nothing to label and nothing to add to
  // popupButtons, yet the caller must still get its clone, without an error in the log.
  auto bare = Node("Bare", popup->_buttonParent);
  popup->_buttonTemplate = bare;
  auto clone = popup->CreateButton("Later");
  ASSERT_TRUE(clone);
  EXPECT_EQ(clone->Name(), "Button_Later");
  EXPECT_TRUE(popup->popupButtons.empty());
  EXPECT_EQ(log.Count(LogLevel::Error), 0);
}

TEST_F(PopupTest, TheCloseButtonIsShownAndWiredOnlyWhenClosable) {
  struct Case {
    const char* name;
    Parts parts;
    bool shown;
    std::size_t listeners;
  };
  // A popup that is not closable hides the button and also leaves it without a handler.
  for (Case c : {Case{"closable", {true, true, true}, true, 1}, Case{"not closable", {false, true, true}, false, 0},
                 Case{"no close button", {true, false, true}, false, 0}}) {
    SCOPED_TRACE(c.name);
    auto popup = MakePopup<Popup>(c.name, c.parts);
    // There is no button to inspect in this case; that the popup woke without one is the check,
    // and the row's last two values are not used.
    if (!c.parts.closeButton) continue;
    EXPECT_EQ(popup->_closeButton->Owner().ActiveSelf(), c.shown);
    EXPECT_EQ(popup->_closeButton->onClick.ListenerCount(), c.listeners);
  }
}

// Scene data that already binds the close button to this popup's Dispose gets no second
// handler: one click disposes once.
TEST_F(PopupTest, ACloseButtonBoundInSceneDataDisposesOncePerClick) {
  for (bool bound : {false, true}) {
    SCOPED_TRACE(bound ? "bound in scene data" : "wired by the popup");
    auto popup = MakePopup<Popup>(bound ? "Bound" : "Wired", {}, [bound](Popup& p) {
      if (!bound) return;
      ClickBinding binding;
      // At this point p is the template's popup. The click below disposes of the instance only if
      // cloning redirected the target to it.
      binding.Target = p.shared_from_this();
      binding.Operation = "Dispose";
      binding.Invoke = [](Component& c) { static_cast<Popup&>(c).Dispose(); };
      p._closeButton->SetClickBindings({binding});
    });
    // One listener either way: the scene data's own if it is bound, otherwise the one the popup
    // adds.
    EXPECT_EQ(popup->_closeButton->onClick.ListenerCount(), 1u);
    runtime.Tick(0.01);
    // The log is shared by both turns of the loop, so the first turn's line is still in it during
    // the second. Only the difference across the click counts.
    int before = 0;
    for (auto& l : log.Lines()) before += l.text == "Dispose";
    Click(popup->_closeButton);
    int after = 0;
    for (auto& l : log.Lines()) after += l.text == "Dispose";
    EXPECT_EQ(after - before, 1);
    // Disposal takes effect with the frame, so the popup is tested for being gone only after this
    // tick.
    runtime.Tick(0.01);
    EXPECT_FALSE(Alive(popup));
    EXPECT_EQ(UIManager::ForceFocusUI(), nullptr);
  }
  EXPECT_EQ(log.Count(LogLevel::Error), 0);
}

TEST_F(PopupTest, TheBackdropFollowsItsSwitchInItsColour) {
  auto shown = MakePopup<Popup>("Shown");
  runtime.TickFrames(2);
  EXPECT_TRUE(shown->_fullScreenBG->Owner().ActiveSelf());
  EXPECT_TRUE(Draws(Color32{0, 0, 0, 239}));
  // The first popup has to be gone before the second half, or its backdrop would still be found in
  // the draw list.
  shown->Dispose();
  runtime.Tick();

  auto hidden = MakePopup<Popup>("Hidden", {}, [](Popup& p) { p._showFullscreenBG = false; });
  runtime.TickFrames(2);
  EXPECT_FALSE(hidden->_fullScreenBG->Owner().ActiveSelf());
  EXPECT_FALSE(Draws(Color32{0, 0, 0, 239}));
}

TEST_F(PopupTest, SetRelationshipShowsTheMarkAndTheAmountInItsColour) {
  auto popup = MakePopup<RelationshipPopup>("CharacerRelationshipPopup", {}, [](RelationshipPopup& p) {
    // MakePopup builds only the parts all popups share, so the portrait, the marks and the amount
    // are added here, beside the message in the panel.
    auto panel = p._popupMessageText->Owner().ParentRef();
    p._characterImg = Node("Portrait", panel)->AddComponent<Image>();
    p._increasedImg = Node("Increased", panel)->AddComponent<Image>();
    p._decreasedImg = Node("Decreased", panel)->AddComponent<Image>();
    p._messageTxt = Node("Amount", panel)->AddComponent<Text>();
  });
  auto sprite = std::make_shared<Sprite>();
  struct Case {
    int amount;
    bool increased;
    const char* text;
  };
  // Zero counts as not increased: it gets the decreased mark and colour with the text "0". 5 is
  // shown without a plus sign, and -3 keeps its minus.
  for (Case c : {Case{0, false, "0"}, Case{5, true, "5"}, Case{-3, false, "-3"}}) {
    SCOPED_TRACE(c.amount);
    popup->SetRelationship(sprite, c.amount);
    EXPECT_EQ(popup->_characterImg->GetSprite(), sprite);
    EXPECT_EQ(popup->_increasedImg->Enabled(), c.increased);
    EXPECT_EQ(popup->_decreasedImg->Enabled(), !c.increased);
    EXPECT_EQ(popup->_messageTxt->GetText(), c.text);
    EXPECT_EQ(popup->_messageTxt->GetColor(), c.increased ? popup->_increasedColor : popup->_decreasedColor);
  }
}

TEST_F(PopupTest, AMessagePopupWritesBothTextsAndFadesInOverItsDelay) {
  auto popup = MakePopup<MessagePopup>("MessagePopup", {true, true, false}, [](MessagePopup& p) {
    p._messageTxt = Node("Amount", p._popupMessageText->Owner().ParentRef())->AddComponent<Text>();
    // A negative value turns self-closing off, so the popup is still there to be checked after its
    // fade.
    p._closeAfterShown = -1;
  });
  popup->SetMessage("+500");
  EXPECT_EQ(popup->_popupMessageText->GetText(), "+500");
  EXPECT_EQ(popup->_messageTxt->GetText(), "+500");
  runtime.Tick(0.01);  // first frame: shown at once, then the slow fade replaces it
  EXPECT_LT(popup->CanvasGroup()->Alpha(), 0.05f);
  // The checks lie on both sides of the fade's end: 1.51 s in, the alpha is still on its way, and
  // after 3.11 s it must be full.
  Seconds(1.5);
  EXPECT_GT(popup->CanvasGroup()->Alpha(), 0.05f);
  EXPECT_LT(popup->CanvasGroup()->Alpha(), 1.0f);
  Seconds(1.6);
  EXPECT_FLOAT_EQ(popup->CanvasGroup()->Alpha(), 1.0f);
  EXPECT_EQ(UIManager::ForceFocusUI(), popup.get());
}

TEST_F(PopupTest, AcceptPublishesTheStoredSlotAndReturnsTheWarningToItsPool) {
  // Built by hand because MakePopup fills the fields of a Popup, which this screen does not have.
  auto templ = ScreenObject("UIWarningPopup");
  templ->AddComponent<UIWarningPopup>();
  ObjectPoolManager::Instance()->CreateAssetToPool(templ, "UIWarningPopup");
  auto root = ObjectPoolManager::Instance()->Get("UIWarningPopup");
  auto warning = root->GetComponent<UIWarningPopup>();
  std::vector<SaveSlotMappingData> published;
  auto sub = GamePlayEvents::OnLoadGameSlot().Subscribe([&](const SaveSlotMappingData& d) { published.push_back(d); });
  // This only stores the slot; the single entry expected below must come from Accept.
  warning->SetGameSlot({"Teyra_Prologue_S1", 4});
  EXPECT_TRUE(log.Contains(LogLevel::Info, "UIWarningPopup 4"));
  warning->Accept();
  // The handler writes to a local vector, so it is taken off the shared event before the results
  // are checked.
  sub.Dispose();
  ASSERT_EQ(published.size(), 1u);
  EXPECT_EQ(published[0], (SaveSlotMappingData{"Teyra_Prologue_S1", 4}));
  EXPECT_FALSE(root->ActiveSelf());  // released, not destroyed
  EXPECT_TRUE(Alive(root));
}

// Every way a popup closes gives the other screens their input back; a caller that resets
// first (the confirmation pattern) is not reset twice.
TEST_F(PopupTest, EveryClosingPathGivesTheInputBack) {
  enum class Path { CloseButton, CallerResetsThenDisposes, Close, SelfClose };
  struct Case {
    const char* name;
    Path path;
  };
  for (Case c : {Case{"close button", Path::CloseButton}, Case{"caller resets, then disposes", Path::CallerResetsThenDisposes},
                 Case{"close", Path::Close}, Case{"self-close after the fade and the hold", Path::SelfClose}}) {
    SCOPED_TRACE(c.name);
    auto overlay = MakeScreen("Overlay");
    // An older modal screen under the popup keeps its force focus after the popup goes.
    auto settings = MakeScreen("Settings");
    runtime.Tick(0.01);
    // Settings takes the force focus before the popup exists, so there is an older holder to go
    // back to and not just an empty state.
    UIManager::Instance()->ForceFocusPanel(*settings);
    auto popup = MakePopup<MessagePopup>(c.name, {true, true, false}, [&](MessagePopup& p) {
      // Short times for the self-closing case: 0.5 s of fade and 1 s of hold. The other cases pass
      // -1, so that only the path under test can close the popup.
      p.delay = 0.5f;
      p._closeAfterShown = c.path == Path::SelfClose ? 1.0f : -1.0f;
    });
    // The popup takes the force focus in its first frame, so this tick has to come before the
    // check.
    runtime.Tick(0.01);
    ASSERT_EQ(UIManager::ForceFocusUI(), popup.get());
    EXPECT_FALSE(HasInput(settings));
    switch (c.path) {
      case Path::CloseButton:
        Click(popup->_closeButton);
        Click(popup->_closeButton);  // a second click on the dying popup does nothing
        break;
      case Path::CallerResetsThenDisposes:
        // This already gives the focus back to Settings. If Dispose reset it once more, Settings
        // would lose its own force focus and the check after the switch would fail.
        UIManager::Instance()->ResetFocusPanel();
        popup->Dispose();
        break;
      case Path::Close:
        popup->Close();
        break;
      case Path::SelfClose:
        // With the earlier tick this is 1.41 s, just short of the 1.5 s at which the fade-out
        // starts.
        Seconds(1.4);  // fade in 0.5 s, hold 1 s: still there
        EXPECT_TRUE(popup->Owner().ActiveSelf());
        EXPECT_EQ(UIManager::ForceFocusUI(), popup.get());
        // Now 2.11 s have passed, beyond the end at 0.5 + 1 + 0.5 = 2 s.
        Seconds(0.7);  // the fade-out of 0.5 s ends in the disposal
        break;
    }
    runtime.Tick(0.01);
    // Some paths destroy the popup and others may return it to its pool inactive; both count as
    // closed.
    EXPECT_TRUE(!Alive(popup) || !popup->Owner().ActiveSelf());
    EXPECT_EQ(UIManager::ForceFocusUI(), settings.get());
    EXPECT_TRUE(HasInput(settings));
    // Settings is still modal, so the overlay must stay blocked until the reset below releases it.
    EXPECT_FALSE(HasInput(overlay));
    UIManager::Instance()->ResetFocusPanel();
    EXPECT_TRUE(HasInput(overlay));
    // The next case makes its own Overlay and Settings; old ones left alive would take part in its
    // focus changes.
    GameObject::Destroy(overlay->OwnerRef());
    GameObject::Destroy(settings->OwnerRef());
    runtime.Tick(0.01);
  }
  EXPECT_EQ(log.Count(LogLevel::Error), 0);
}

TEST_F(PopupTest, NestedPopupsCloseNewestFirstAndEachGivesBackWhatItTook) {
  auto overlay = MakeScreen("Overlay");
  runtime.Tick(0.01);
  auto first = MakePopup<Popup>("First");
  // Each popup gets a frame before the next is made, because they take the force focus in their
  // first frame and this fixes the order of the nesting.
  runtime.Tick(0.01);
  auto second = MakePopup<Popup>("Second");
  runtime.Tick(0.01);
  EXPECT_EQ(UIManager::ForceFocusUI(), second.get());
  EXPECT_FALSE(HasInput(first));
  Click(second->_closeButton);
  runtime.Tick(0.01);
  EXPECT_FALSE(Alive(second));
  EXPECT_EQ(UIManager::ForceFocusUI(), first.get());
  EXPECT_TRUE(HasInput(first));
  // Only one layer has been given back: the overlay stays blocked until the first popup closes as
  // well.
  EXPECT_FALSE(HasInput(overlay));
  Click(first->_closeButton);
  runtime.Tick(0.01);
  EXPECT_EQ(UIManager::ForceFocusUI(), nullptr);
  EXPECT_TRUE(HasInput(overlay));
}

}  // namespace
