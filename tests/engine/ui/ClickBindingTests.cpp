/*
 * Checks how a button's onClick list, written as scene JSON, turns into listeners that call named
 * operations on components. Panel builds a small scene in which a Closer and its close button
 * refer to each other by id, and SceneData::BuildTemplate resolves those references and binds the
 * clicks. Closer counts the calls it gets, and Other offers an operation of the same name to make
 * a binding ambiguous. The component types have to be registered before a scene is built, which
 * the fixture's constructor does. One test follows good bindings through cloning, rebinding and
 * destruction; the other checks the message for each kind of bad binding.
 */
#include "tests/engine/ui/UiFixture.h"

#include "engine/kernel/SceneData.h"
#include "engine/ui/Button.h"
#include "engine/ui/UIComponents.h"

#include <nlohmann/json.hpp>

using namespace Engine;

namespace {

// A closable panel: it can tell whether its close button's click disposes of it.
class Closer : public Component {
  HALFDAY_COMPONENT(Closer, "Test.Closer")

 public:
  // The strings given here are the names that scene JSON uses: closeButton is filled from a
  // reference, and Dispose and Show are what a click binding can name. The error for an unknown
  // operation lists them as "Dispose, Show", so a new operation here changes the text expected
  // below.
  static void DescribeFields(FieldList<Closer>& f) {
    f.Add("closeButton", &Closer::closeButton);
    f.AddOperation("Dispose", &Closer::Dispose);
    f.AddOperation("Show", &Closer::Show);
  }
  // Looks for a listener that carries both the tag "Dispose" and this component as its target. A
  // binding tags its listener with the operation's name, so this works without invoking the click.
  // With no button the answer is false.
  bool ClosesItself() const { return closeButton && closeButton->onClick.HasListenerTagged("Dispose", shared_from_this()); }
  void Dispose() { ++disposed; }
  void Show() { ++shown; }

  Ref<Button> closeButton;
  int disposed = 0;
  int shown = 0;
};

// Has the same operation name as Closer. With both on one object, a binding that names no
// component type cannot tell which of the two is meant.
class Other : public Component {
  HALFDAY_COMPONENT(Other, "Test.Other")

 public:
  static void DescribeFields(FieldList<Other>& f) { f.AddOperation("Dispose", &Other::Dispose); }
  void Dispose() {}
};

class ClickBindingTest : public UiTest::UiFixture {
 protected:
  ClickBindingTest() {
    RegisterUIComponents();
    ComponentRegistry::Global().Register<Closer>();
    ComponentRegistry::Global().Register<Other>();
  }

  // A panel with a close button whose onClick is the given list; the panel's extra
  // components come from extra.
  static nlohmann::json Panel(const std::string& onClick, const std::string& extra = "") {
    // The scene is spliced together as text, so onClick has to be a complete JSON value and extra
    // has to be empty or start with a comma. The references run both ways: the panel points
    // forward to its child "close", and the button's list can point back to "panel". Resolving
    // them therefore cannot depend on the order in which objects appear.
    return nlohmann::json::parse(R"({"objects": [{"name": "Panel", "id": "panel", "components": [
        {"type": "Engine.RectTransform"},
        {"type": "Test.Closer", "fields": {"closeButton": {"ref": "close"}}})" +
                                 extra + R"(],
      "children": [{"name": "Close", "id": "close", "components": [
        {"type": "Engine.RectTransform"}, {"type": "Engine.Button", "fields": {"onClick": )" +
                                 onClick + "}}]}]}]}");
  }
};

TEST_F(ClickBindingTest, ABoundClickCallsTheOperationOfTheCloneAndItsTargetSeesTheTag) {
  // The first binding leaves the component type out and is matched by its operation alone; the
  // second names Test.Closer. Both are valid, because only one component of the panel has these
  // operations.
  auto root = SceneData::BuildTemplate(
      Panel(R"([{"target": {"ref": "panel"}, "operation": "Dispose"},
                {"target": {"ref": "panel"}, "component": "Test.Closer", "operation": "Show"}])"),
      "panel.json");
  auto clone = Instantiate(root);
  auto closer = clone->GetComponent<Closer>();
  auto original = root->GetComponent<Closer>();
  ASSERT_TRUE(closer->closeButton);
  // The clone's button has to call the clone's Closer. If the copied bindings still pointed at the
  // template, original->disposed would become 1 and closer->disposed would stay 0.
  closer->closeButton->onClick.Invoke();
  EXPECT_EQ(closer->disposed, 1);
  EXPECT_EQ(closer->shown, 1);
  EXPECT_EQ(original->disposed, 0);
  EXPECT_TRUE(closer->ClosesItself());
  EXPECT_TRUE(original->ClosesItself());
  EXPECT_EQ(closer->closeButton->ClickBindings().size(), 2u);

  // A button bound to another panel's disposal does not close this one.
  auto other = GameObject::Create("Stray")->AddComponent<Closer>();
  // The shared button does have a listener tagged "Dispose", but its target is the clone's Closer,
  // so the tag alone is not enough for a match.
  other->closeButton = closer->closeButton;
  EXPECT_FALSE(other->ClosesItself());

  // Rebinding replaces the old listeners; a click on a destroyed target is refused quietly.
  closer->closeButton->SetClickBindings({});
  EXPECT_FALSE(closer->ClosesItself());
  // These references keep the button and the original Closer readable after their objects are
  // destroyed, so the click can still be invoked and the counter checked.
  auto button = original->closeButton;
  GameObject::DestroyImmediate(root);
  button->onClick.Invoke();
  EXPECT_EQ(original->disposed, 0);
}

TEST_F(ClickBindingTest, AnUnknownTargetTypeOrOperationRefusesTheFileNamingTheElement) {
  struct Case {
    const char* name;
    std::string onClick;
    std::string extra;
    std::string expected;
  };
  // Each case breaks one part of the binding: the target, the operation, the component type or the
  // list itself. In the ambiguous case the binding is the ordinary one, and extra adds Test.Other
  // to the panel, so two components answer to "Dispose".
  const Case cases[] = {
      {"unknown target", R"([{"target": {"ref": "nobody"}, "operation": "Dispose"}])", "", "broken reference to 'nobody'"},
      {"no target", R"([{"target": null, "operation": "Dispose"}])", "", "needs a target"},
      {"unknown operation", R"([{"target": {"ref": "panel"}, "operation": "Explode"}])", "",
       "no component of 'panel' has an operation 'Explode'"},
      {"unknown operation of the type", R"([{"target": {"ref": "panel"}, "component": "Test.Closer", "operation": "Hide"}])",
       "", "Test.Closer has no operation 'Hide' (it has: Dispose, Show)"},
      {"unknown type", R"([{"target": {"ref": "panel"}, "component": "Test.Nothing", "operation": "Dispose"}])", "",
       "unknown component type 'Test.Nothing'"},
      {"type not on the target", R"([{"target": {"ref": "close"}, "component": "Test.Closer", "operation": "Dispose"}])",
       "", "'close' has no Test.Closer"},
      {"ambiguous", R"([{"target": {"ref": "panel"}, "operation": "Dispose"}])", R"(, {"type": "Test.Other"})",
       "both Test.Closer and Test.Other"},
      {"not a list", R"({"target": {"ref": "panel"}})", "", "expected a list"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      SceneData::BuildTemplate(Panel(c.onClick, c.extra), "panel.json");
      // Reached only when the bad scene was built without an exception, which is itself the
      // failure.
      ADD_FAILURE() << "accepted";
    } catch (const SceneDataError& e) {
      // Whatever the reason, the message has to lead an author to the place: the file, the
      // object's name, the component and field, and then the cause.
      const std::string what = e.what();
      EXPECT_NE(what.find("panel.json"), std::string::npos) << what;
      EXPECT_NE(what.find("Close"), std::string::npos) << what;
      EXPECT_NE(what.find("Engine.Button.onClick"), std::string::npos) << what;
      EXPECT_NE(what.find(c.expected), std::string::npos) << what;
    }
  }
}

}  // namespace
