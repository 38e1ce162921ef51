// Movement controls: pointer deltas that add up within one update and rest at zero after it, the
// gyroscope's 3D readings, and a look-around action over them all.
#include "engine/input/InputActionField.h"
#include "engine/input/InputSystem.h"
#include "engine/kernel/Runtime.h"
#include "engine/kernel/SceneData.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>
#include <limits>
#include <string>
#include <vector>

using namespace Engine;
using Input::DeviceKind;

namespace {

// Feeds a mouse, a touchscreen, a gamepad and a gyroscope by hand and checks what their controls,
// and actions bound to them, hold after each frame. A test sets controls on the input system,
// ticks the runtime and only then reads values. Actions are reached by way of scene data: JSON is
// built into a game object whose component carries an action field, and the fixture enables that
// field and records its events. State carries over from frame to frame within a test, so the order
// of sets and ticks is part of what is tested.
class Looker : public Component {
  HALFDAY_COMPONENT(Looker, "Test.Looker")

 public:
  static void DescribeFields(FieldList<Looker>& f) { f.Add("look", &Looker::look); }
  Input::InputActionField look;
};

// The look-around's drag action as scene data gives it.
constexpr const char* kDragAction = R"j({"name": "TouchDelta", "type": "Value", "expectedControlType": "Vector2",
  "bindings": [
    {"path": "<Touchscreen>/delta"},
    {"name": "MouseDrag", "path": "OneModifier", "isComposite": true},
    {"name": "modifier", "path": "<Mouse>/leftButton", "isPartOfComposite": true},
    {"name": "binding", "path": "<Mouse>/delta", "isPartOfComposite": true},
    {"path": "<Gamepad>/rightStick", "processors": "StickDeadzone,InvertVector2,ScaleVector2(x=20,y=10)"}]})j";

class MotionInputTest : public ::testing::Test {
 protected:
  MotionInputTest() {
    // Place builds the component from its type name "Test.Looker", so the type has to be
    // registered before that. The constructor runs for each test, so the registration is repeated.
    ComponentRegistry::Global().Register<Looker>();
    mouse = &input.AddDevice(DeviceKind::Mouse);
    touch = &input.AddDevice(DeviceKind::Touchscreen);
    pad = &input.AddDevice(DeviceKind::Gamepad);
    gyroscope = &input.AddDevice(DeviceKind::Gyroscope);
    input.AttachTo(runtime);
  }
  // This body runs before the members are destroyed, so the objects go while the runtime and the
  // input system are still alive, and before the members that their actions' callbacks write to.
  ~MotionInputTest() override {
    for (auto& root : roots) GameObject::DestroyImmediate(root);
  }
  // Pastes the action's JSON unchanged into the "look" field of a one-object scene, so it must be
  // a complete JSON object. The reference returned points at the component's own action, which the
  // object held in roots keeps alive.
  Input::InputAction& Place(const std::string& action) {
    roots = SceneData::Build(nlohmann::json::parse(R"({"objects": [{"name": "Camera", "components": [
        {"type": "Test.Looker", "fields": {"look": )" +
                                                   action + "}}]}]}"),
                             "look.json");
    auto looker = roots[0]->GetComponent<Looker>();
    looker->look.Enable();
    Input::InputAction* a = looker->look.Action();
    // Listening starts before the first tick, so canceled counts from the action's first frame on.
    a->Performed.Add([this](const Input::ActionContext& c) { performed.push_back(c.Value); });
    a->Canceled.Add([this](const Input::ActionContext&) { ++canceled; });
    runtime.Tick();
    return *a;
  }
  // Reads the device's control directly, with no action in between. The index is cast unchecked,
  // so the name must be one the device has.
  const Input::InputValue& Value(const Input::InputDevice& device, const char* control) {
    return device.ControlAt(static_cast<std::size_t>(device.FindControl(control))).Value;
  }

  // Members are destroyed in reverse order, so the input system goes before the runtime it is
  // attached to.
  Runtime runtime;
  Input::InputSystem input;
  Input::InputDevice *mouse = nullptr, *touch = nullptr, *pad = nullptr, *gyroscope = nullptr;
  std::vector<Ref<GameObject>> roots;
  std::vector<Input::InputValue> performed;
  int canceled = 0;
};

TEST_F(MotionInputTest, DeltasAddUpWithinAnUpdateAndRestAtZeroAfterIt) {
  input.SetVector(*mouse, "delta", {3, 1});
  // A second set within the same update adds to the first: x is 3 + 2 = 5 and y is 1 - 4 = -3.
  input.SetVector(*mouse, "delta", {2, -4});
  runtime.Tick();
  EXPECT_EQ(Value(*mouse, "delta").AsVector2(), (Vector2{5, -3}));
  input.SetVector(*mouse, "delta", {1, 1});  // a new update's movement replaces the last one's
  runtime.Tick();
  EXPECT_EQ(Value(*mouse, "delta").AsVector2(), (Vector2{1, 1}));
  // Nothing was set for this frame, so the delta falls to zero instead of repeating {1, 1}.
  runtime.Tick();
  EXPECT_EQ(Value(*mouse, "delta").AsVector2(), (Vector2{0, 0}));
  // A position is no movement: it stays where it was set.
  input.SetVector(*mouse, "position", {40, 50});
  // Two ticks are needed: the second is a frame without a set, the kind that returns a delta to
  // zero.
  runtime.Tick();
  runtime.Tick();
  EXPECT_EQ(Value(*mouse, "position").AsVector2(), (Vector2{40, 50}));
}

TEST_F(MotionInputTest, TheDragActionTakesAFingerAMouseDragAndTheRightStickScaled) {
  Input::InputAction& drag = Place(kDragAction);
  struct Step {
    const char* Name;
    std::function<void()> Do;
    Vector2 Value;  // the action's value after the frame
  };
  // The steps share state and must run in this order. The button pressed in the fourth step stays
  // down until the seventh releases it. Movement made before the press is not kept: the {30, 0} is
  // gone by the time the button goes down.
  const std::vector<Step> steps = {
      {"a finger moves",
       [&] {
         input.SetVector(*touch, "delta", {12, -6});
       },
       {12, -6}},
      {"the finger holds still", [] {}, {0, 0}},
      {"the mouse moves without its button",
       [&] {
         input.SetVector(*mouse, "delta", {30, 0});
       },
       {0, 0}},
      {"the left button held", [&] { input.SetButton(*mouse, "leftButton", true); }, {0, 0}},
      {"the mouse drags",
       [&] {
         input.SetVector(*mouse, "delta", {-8, 4});
       },
       {-8, 4}},
      {"the drag stops", [] {}, {0, 0}},
      {"the right stick pushed right, inverted and scaled",
       [&] {
         // With the button up the mouse no longer feeds the action, which leaves the stick alone.
         // Full tilt {1, 0} passes the dead zone as 1, is inverted to -1 and scaled by 20 to give
         // -20.
         input.SetButton(*mouse, "leftButton", false);
         input.SetVector(*pad, "rightStick", {1, 0});
       },
       {-20, 0}},
      {"the right stick held: the same each frame", [] {}, {-20, 0}},
      {"the right stick let go",
       [&] {
         input.SetVector(*pad, "rightStick", {0, 0});
       },
       {0, 0}},
  };
  // One frame per step, so an empty step shows what the action does when no new input comes.
  for (const Step& step : steps) {
    step.Do();
    runtime.Tick();
    EXPECT_EQ(drag.Value().AsVector2(), step.Value) << step.Name;
  }
  // The mouse movement without the button adds no fourth cancel, because the action never left
  // zero for it.
  EXPECT_EQ(canceled, 3);  // the finger, the drag and the stick each let go once
}

TEST_F(MotionInputTest, TheGyroscopeGivesItsThreeAxesAndDropsNonFiniteReadings) {
  Input::InputAction& rotation = Place(R"({"name": "Rotation", "type": "Value", "expectedControlType": "Vector3",
      "bindings": [{"path": "<Gyroscope>/angularVelocity"}]})");
  input.SetVector3(*gyroscope, "angularVelocity", {0.5f, -1.25f, 2});
  runtime.Tick();
  EXPECT_EQ(rotation.Value().AsVector3(), (Vector3{0.5f, -1.25f, 2}));
  EXPECT_EQ(rotation.Phase(), Input::ActionPhase::Performed);
  EXPECT_EQ(rotation.ActiveDevice(), gyroscope);
  // A reading is held until the next one (it is a rate, not a movement).
  runtime.Tick();
  EXPECT_EQ(rotation.Value().AsVector3(), (Vector3{0.5f, -1.25f, 2}));
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  // One bad component discards the whole reading. If the finite parts were taken, x would become 0
  // here instead of staying at 0.5.
  input.SetVector3(*gyroscope, "angularVelocity", {0, 0, nan});
  input.SetVector3(*gyroscope, "angularVelocity", {inf, 0, 0});
  runtime.Tick();
  EXPECT_EQ(rotation.Value().AsVector3(), (Vector3{0.5f, -1.25f, 2}));
  // Only z moving is a change too; at rest the action cancels.
  input.SetVector3(*gyroscope, "angularVelocity", {0.5f, -1.25f, 3});
  runtime.Tick();
  // The recorded event is checked, not just the value: z going from 2 to 3 must raise Performed
  // although x and y are unchanged.
  EXPECT_EQ(performed.back().AsVector3(), (Vector3{0.5f, -1.25f, 3}));
  input.SetVector3(*gyroscope, "angularVelocity", {0, 0, 0});
  runtime.Tick();
  // A count of one also shows that neither the held frame nor the dropped readings canceled the
  // action.
  EXPECT_EQ(canceled, 1);
  EXPECT_EQ(rotation.Value().AsVector3(), (Vector3{0, 0, 0}));
}

}  // namespace
