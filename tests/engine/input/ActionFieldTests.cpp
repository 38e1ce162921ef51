/*
 * Tests an input action held in a component field, from scene JSON to a working action. Scene()
 * wraps one JSON value as the toggle field of a single object, and SceneData::Build turns that
 * into game objects. One test queues control changes on two devices and ticks the runtime to see
 * when a cloned component's action performs. The other feeds bad values and reads the error the
 * build throws. The fixture must register the component type first, because scene data refers to
 * it by name.
 */
#include "engine/input/InputActionField.h"
#include "engine/input/InputSystem.h"
#include "engine/kernel/Runtime.h"
#include "engine/kernel/SceneData.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace Engine;
using Input::DeviceKind;

namespace {

class Toggler : public Component {
  HALFDAY_COMPONENT(Toggler, "Test.Toggler")

 public:
  static void DescribeFields(FieldList<Toggler>& f) { f.Add("toggle", &Toggler::toggle); }
  Input::InputActionField toggle;
};

// The argument is pasted in as raw JSON, so it has to be one complete value: a string needs its
// own quotes, as in "f1" with the quotes included.
nlohmann::json Scene(const std::string& toggle) {
  return nlohmann::json::parse(R"({"objects": [{"name": "Debug", "components": [
      {"type": "Test.Toggler", "fields": {"toggle": )" + toggle + "}}]}]}");
}

class ActionFieldTest : public ::testing::Test {
 protected:
  ActionFieldTest() {
    ComponentRegistry::Global().Register<Toggler>();
    keyboard = &input.AddDevice(DeviceKind::Keyboard);
    pad = &input.AddDevice(DeviceKind::Gamepad);
    input.AttachTo(runtime);
  }
  // Declared before the input system, so it is destroyed after the system that attaches to it.
  Runtime runtime;
  Input::InputSystem input;
  Input::InputDevice* keyboard = nullptr;
  Input::InputDevice* pad = nullptr;
};

TEST_F(ActionFieldTest, AnActionReadFromSceneDataActsOnceEnabledAndEachCloneHasItsOwn) {
  auto roots = SceneData::Build(Scene(R"j({"name": "Toggle", "type": "Button", "bindings": [
      {"path": "<Keyboard>/f1"}, {"path": "<Gamepad>/leftTrigger", "interactions": "Press(pressPoint=0.8)"}]})j"),
                                "debug.json");
  ASSERT_EQ(roots.size(), 1u);
  auto original = roots[0]->GetComponent<Toggler>();
  auto clone = Instantiate(roots[0])->GetComponent<Toggler>();
  Input::InputAction* action = clone->toggle.Action();
  ASSERT_NE(action, nullptr);
  EXPECT_EQ(action->FullName(), "Toggle/Toggle");
  ASSERT_EQ(action->Bindings.size(), 2u);
  // Has to be an ASSERT, because the next line dereferences Press.
  ASSERT_TRUE(action->Bindings[1].Press);
  EXPECT_FLOAT_EQ(action->Bindings[1].Press->PressPoint, 0.8f);
  EXPECT_NE(action, original->toggle.Action());

  int performed = 0;
  action->Performed.Add([&](const Input::ActionContext&) { ++performed; });
  // Disabled until enabled, like any action.
  input.SetButton(*keyboard, "f1", true);
  runtime.Tick();
  EXPECT_FALSE(clone->toggle.Enabled());
  EXPECT_EQ(performed, 0);

  clone->toggle.Enable();
  // The key was held since before enabling, so it is let go first; the later press is then a real
  // change.
  input.SetButton(*keyboard, "f1", false);
  runtime.Tick();
  // The trigger below its own press point does nothing; the key does.
  input.SetAxis(*pad, "leftTrigger", 0.7f);
  runtime.Tick();
  EXPECT_EQ(performed, 0);
  input.SetButton(*keyboard, "f1", true);
  runtime.Tick();
  EXPECT_EQ(performed, 1);
  EXPECT_TRUE(clone->toggle.Enabled());
  // Only the clone was enabled, so only its asset is known to the input system; the original stays
  // out.
  EXPECT_TRUE(input.HasAsset(clone->toggle.Asset()));
  EXPECT_FALSE(original->toggle.Enabled());
  EXPECT_FALSE(input.HasAsset(original->toggle.Asset()));

  // Enabling again changes nothing.
  clone->toggle.Enable();
  input.SetButton(*keyboard, "f1", false);
  input.SetAxis(*pad, "leftTrigger", 0);
  runtime.Tick();
  input.SetButton(*keyboard, "f1", true);
  runtime.Tick();
  // Two presses, two calls. Had the second Enable() registered the action twice, this press would
  // have counted double and given 3.
  EXPECT_EQ(performed, 2);
  GameObject::DestroyImmediate(roots[0]);
}

TEST_F(ActionFieldTest, BadActionContentRefusesTheFileNamingTheElement) {
  struct Case {
    const char* toggle;
    const char* expected;
  };
  // Each expected text is a fragment of the message; the path in it runs from component type to
  // field to element.
  const Case cases[] = {
      {R"("f1")", "Test.Toggler.toggle: expected an object"},
      {R"({"type": "Toggle"})", "Test.Toggler.toggle.type: unknown action type \"Toggle\""},
      {R"({"type": "Button", "bindings": [{"path": "<Keyboard>/f1", "action": "Other"}]})",
       "Test.Toggler.toggle.bindings[0].action: the map has no action \"Other\""},
      {R"({"type": "Button", "bindings": [{"path": 3}]})", "Test.Toggler.toggle.bindings[0].path: expected a string"},
      {R"j({"type": "Button", "processors": "StickDeadzone(min=0.9,max=0.1)"})j", "StickDeadzone needs 0 <= min < max"},
      {R"({"type": "Button", "bindings": [{"name": "up", "path": "<Keyboard>/w", "isPartOfComposite": true}]})",
       "a composite part without its composite"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.toggle);
    try {
      SceneData::Build(Scene(c.toggle), "debug.json");
      // Reached only when Build returns without throwing.
      ADD_FAILURE() << "accepted";
    } catch (const SceneDataError& e) {
      const std::string what = e.what();
      EXPECT_NE(what.find("debug.json"), std::string::npos) << what;
      EXPECT_NE(what.find("Debug"), std::string::npos) << what;
      EXPECT_NE(what.find(c.expected), std::string::npos) << what;
    }
  }
}

}  // namespace
