// The shipped popup templates, pooled by the "UI" loader data, on the null renderer.
#include "core/ui/UIManager.h"
#include "devices/input/RegisterBackButton.h"
#include "engine/render/NullRenderer.h"
#include "engine/ui/UISystem.h"
#include "screens/popups/ChangeLanguagePopup.h"
#include "screens/popups/MessagePopup.h"
#include "screens/popups/RelationshipPopup.h"
#include "screens/popups/UIWarningPopup.h"
#include "tests/screens/popups/PooledTemplates.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

using namespace Engine;
using namespace Halfday;

namespace {

// Takes each shipped popup from its pool and checks what its template data must provide: the
// screen type, the close and cancel bindings, the timing of self-closing and the interfaces used
// by the inventory. The fixture's members are built in order, so the log capture already listens
// while the runtime starts and the templates load, and an error from loading fails ExpectNoErrors
// too. Time moves only through Seconds and TickFrames, in steps of 0.01 s. The loops dispose of a
// popup, or let it close itself, before they take the next, because the force focus and the draw
// list are shared.
struct PopupTemplateTest : ::testing::Test {
  TestSupport::LogCapture log;
  Runtime runtime{PopupTests::ShippedAssets()};
  NullRenderer renderer{480, 320};
  UISystem ui{runtime, &renderer};
  PopupTests::PooledTemplates templates{runtime};

  Ref<BaseUI> Take(const std::string& name) {
    auto object = ObjectPoolManager::Instance()->Get(name, RootName::UI);
    return object ? object->GetComponent<BaseUI>() : nullptr;
  }
  // The added half rounds to the nearest frame. 5.2 - 4.9 comes out slightly below 0.3, so plain
  // truncation would run 29 frames where 30 are meant.
  void Seconds(double s) { runtime.TickFrames(static_cast<int>(s * 100 + 0.5), 0.01); }
  void ExpectNoErrors() {
    for (auto& l : log.Lines()) EXPECT_NE(l.level, LogLevel::Error) << l.text;
  }
};

TEST_F(PopupTemplateTest, EveryTemplateIsPooledWakesAsItsScreenAndDraws) {
  struct Case {
    std::string name;
    std::string type;
    bool modal;     // a Popup: modal from its first frame
    bool closable;  // a working close button
    double shownAfter;  // the money and HP popups fade in slowly
  };
  const std::vector<Case> cases = {
      {"UIWarningPopupBase", "Halfday::Popup", true, false, 0.1},
      {"MessagePopup", "Halfday::MessagePopup", true, true, 3.1},
      {"HPPopup", "Halfday::MessagePopup", true, true, 3.1},
      {"CharacerRelationshipPopup", "Halfday::RelationshipPopup", true, true, 0.1},
      {"UIWarningPopup", "Halfday::UIWarningPopup", false, false, 0.1},
      {"ChangeLanguagePopup", "Halfday::ChangeLanguagePopup", false, false, 0.1},
  };
  // A template added to TemplateNames without a row here fails the test.
  ASSERT_EQ(cases.size(), PopupTests::TemplateNames.size());
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(ObjectPoolManager::Instance()->HasPool(c.name));
    auto screen = Take(c.name);
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->TypeName(), c.type);
    EXPECT_EQ(screen->Owner().Parent()->Name(), "UI");
    Seconds(c.shownAfter);
    EXPECT_FLOAT_EQ(screen->CanvasGroup()->Alpha(), 1.0f);
    EXPECT_FALSE(ui.LastDrawList().Vertices().empty());
    // Compared with the flag, so it checks both ways: a modal popup must hold the force focus, and
    // the two screens that are not Popups must not have taken it.
    EXPECT_EQ(UIManager::ForceFocusUI() == screen.get(), c.modal);
    // UIWarningPopup and ChangeLanguagePopup fail this cast and skip the close button checks.
    if (auto popup = std::dynamic_pointer_cast<Popup>(screen)) {
      ASSERT_TRUE(popup->CloseButton());
      EXPECT_EQ(popup->CloseButton()->Owner().ActiveSelf(), c.closable);
      // The scene-data binding to Dispose only: the popup adds no second handler.
      EXPECT_EQ(popup->CloseButton()->onClick.ListenerCount(), 1u);
    }
    screen->Dispose();
    runtime.TickFrames(2, 0.01);  // destroyed at the end of the first, not drawn in the second
    EXPECT_FALSE(Alive(screen));
    EXPECT_EQ(UIManager::ForceFocusUI(), nullptr);
    EXPECT_TRUE(ui.LastDrawList().Vertices().empty());
  }
  ExpectNoErrors();
}

// Searches depth first and returns the first match, so an earlier child's whole subtree comes
// before a later sibling. The root's own name is not tested, and null means no such child.
Ref<GameObject> FindChild(GameObject& root, const std::string& name) {
  for (auto& child : root.Children()) {
    if (child->Name() == name) return child;
    if (auto found = FindChild(*child, name)) return found;
  }
  return nullptr;
}

TEST_F(PopupTemplateTest, EveryCancelOrCloseButtonCarriesTheBackButtonAndItsBinding) {
  struct Case {
    std::string name;
    std::string button;
    std::string operation;
  };
  const std::vector<Case> cases = {
      {"UIWarningPopupBase", "CloseButton", "Dispose"},    {"MessagePopup", "CloseButton", "Dispose"},
      {"HPPopup", "CloseButton", "Dispose"},               {"CharacerRelationshipPopup", "CloseButton", "Dispose"},
      {"UIWarningPopup", "CancelButton", "Close"},          {"ChangeLanguagePopup", "CancelButton", "Dispose"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto screen = Take(c.name);
    ASSERT_TRUE(screen);
    auto object = FindChild(screen->Owner(), c.button);
    ASSERT_TRUE(object);
    EXPECT_TRUE(object->GetComponent<RegisterBackButton>());
    auto button = object->GetComponent<Button>();
    ASSERT_TRUE(button);
    ASSERT_EQ(button->ClickBindings().size(), 1u);
    EXPECT_EQ(button->ClickBindings()[0].Operation, c.operation);
    // The target must be this very instance; a binding still aimed at the template it was cloned
    // from would close the wrong object.
    EXPECT_EQ(button->ClickBindings()[0].Target.lock(), screen);
    // The binding is data; the tagged listener shows that it was also turned into a live handler.
    EXPECT_TRUE(button->onClick.HasListenerTagged(c.operation, screen));
    screen->Dispose();
    runtime.TickFrames(2, 0.01);
  }
  // The accepting buttons of the two scene-data popups.
  for (auto [name, operation] : {std::pair{"UIWarningPopup", "Accept"}, std::pair{"ChangeLanguagePopup", "ChangeLanguage"}}) {
    auto screen = Take(name);
    auto accept = FindChild(screen->Owner(), "AcceptButton")->GetComponent<Button>();
    EXPECT_TRUE(accept->onClick.HasListenerTagged(operation, screen)) << name;
    // With a back button on it, the back key would accept instead of cancel.
    EXPECT_FALSE(accept->GetComponent<RegisterBackButton>()) << name;
    screen->Dispose();
    runtime.TickFrames(2, 0.01);
  }
}

// Each popup is checked shortly before and after its end. Money and HP end at 3 + 1.5 + 0.5 = 5 s,
// between 4.9 and 5.2; the relationship popup ends at 1.5 + 0.5 = 2 s, between 1.9 and 2.2.
// Nothing calls Dispose here, so the popup must also release the force focus by itself.
TEST_F(PopupTemplateTest, TheMoneyHpAndRelationshipPopupsCloseThemselvesAndGiveTheInputBack) {
  struct Case {
    std::string name;
    double stillThereAt;  // seconds after it was taken
    double goneBy;
  };
  // Money and HP: a 3 s fade, a 1.5 s hold and a 0.5 s fade-out; the relationship: shown at
  // once, then the same hold and fade-out.
  for (Case c : {Case{"MessagePopup", 4.9, 5.2}, Case{"HPPopup", 4.9, 5.2}, Case{"CharacerRelationshipPopup", 1.9, 2.2}}) {
    SCOPED_TRACE(c.name);
    auto popup = Take(c.name);
    ASSERT_TRUE(popup);
    Seconds(c.stillThereAt);
    EXPECT_TRUE(Alive(popup));
    EXPECT_EQ(UIManager::ForceFocusUI(), popup.get());
    Seconds(c.goneBy - c.stillThereAt);
    EXPECT_FALSE(Alive(popup));
    EXPECT_EQ(UIManager::ForceFocusUI(), nullptr);
  }
  ExpectNoErrors();
}

// The inventory drives these templates through its own interfaces (it never sees screens/).
TEST_F(PopupTemplateTest, TheInventoryReachesTheShippedMoneyHpAndRelationshipPopups) {
  for (std::string name : {"MessagePopup", "HPPopup"}) {
    SCOPED_TRACE(name);
    auto object = ObjectPoolManager::Instance()->Get(name, RootName::GameObject);
    ASSERT_TRUE(object);
    // Looked up by interface, then read back through the concrete popup below: both lookups have
    // to reach the same component.
    auto target = object->GetComponent<MessagePopupTarget>();
    ASSERT_TRUE(target);
    target->SetMessage("-30");
    EXPECT_EQ(object->GetComponent<MessagePopup>()->_messageTxt->GetText(), "-30");
  }
  auto object = ObjectPoolManager::Instance()->Get("CharacerRelationshipPopup", RootName::GameObject);
  ASSERT_TRUE(object);
  auto target = object->GetComponent<RelationshipPopupTarget>();
  ASSERT_TRUE(target);
  // A positive amount turns on the increased mark only, and the text is the bare number without a
  // plus sign.
  target->SetRelationship("Portrait_Teyra", 5);
  auto popup = object->GetComponent<RelationshipPopup>();
  EXPECT_EQ(popup->_messageTxt->GetText(), "5");
  EXPECT_TRUE(popup->_increasedImg->Enabled());
  EXPECT_FALSE(popup->_decreasedImg->Enabled());
  ExpectNoErrors();
}

}  // namespace
