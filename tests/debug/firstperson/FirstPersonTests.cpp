// The first-person prototype on the virtual clock: the walk relative to a tilted, a level and a
// straight-down camera driven by a gamepad stick, the main camera's ray over a collider fixture
// on the "NPC" layer, layer 7 and others, and an interactable's scene-bound handler.
#include "debug/firstperson/CharacterMovement.h"
#include "debug/firstperson/FirstPersonComponents.h"
#include "debug/firstperson/Interactable.h"
#include "debug/firstperson/RaycastObject.h"
#include "engine/input/InputSystem.h"
#include "engine/kernel/Runtime.h"
#include "engine/kernel/SceneData.h"
#include "engine/physics/Colliders.h"
#include "engine/physics/LayerMask.h"
#include "engine/ui/Camera.h"
#include "engine/ui/UIComponents.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>

using Engine::LogLevel;
using Engine::Vector3;

namespace {

constexpr double kFrame = 0.02;
constexpr const char* kMove = R"({"name": "Move", "type": "Value", "expectedControlType": "Vector2",
  "bindings": [{"path": "<Gamepad>/leftStick"}]})";

float Yaw(Engine::Quaternion q) {  // of the facing on the ground, degrees
  const Vector3 f = q.Rotate({0, 0, 1});
  // x comes first so that +z is 0 degrees and +x is 90. The result lies between -180 and 180, so a
  // comparison has to wrap it first.
  return std::atan2(f.x, f.z) * 180.0f / 3.14159265f;
}

struct FirstPersonTest : ::testing::Test {
  TestSupport::LogCapture log;
  Engine::Runtime runtime;
  Engine::Input::InputSystem input;
  Engine::Input::InputDevice* pad = nullptr;

  void SetUp() override {
    input.AttachTo(runtime);
    pad = &input.AddDevice(Engine::Input::DeviceKind::Gamepad);
  }
  // Undoes AttachTo while the runtime and the input system are both still alive.
  void TearDown() override { input.Detach(); }

  Engine::Ref<Engine::Camera> CameraAt(Vector3 position, Vector3 euler) {
    auto object = Engine::GameObject::Create("Main Camera");
    object->SetTag("MainCamera");
    object->LocalTransform().LocalPosition = position;
    auto camera = object->AddComponent<Engine::Camera>();
    camera->SetEulerAngles(euler);
    return camera;
  }
  Engine::Ref<Halfday::CharacterMovement> Walker(const Engine::Ref<Engine::Camera>& camera) {
    auto movement = Engine::GameObject::Create("Player")->AddComponent<Halfday::CharacterMovement>();
    movement->SetCamera(camera);
    const auto action = nlohmann::json::parse(kMove);
    // The cursor reads from the parsed action, so the JSON is kept in a local that outlives the
    // call.
    movement->MovementInput().Read(Engine::Json::Cursor(action));
    // This tick passes with the stick at rest, so it adds nothing to the distance measured
    // afterwards.
    runtime.Tick(kFrame);
    return movement;
  }
  // The stick keeps its value until it is set again, so frames ticked later without a call here
  // still see it.
  void Stick(Engine::Vector2 value, int frames) {
    input.SetVector(*pad, "leftStick", value);
    runtime.TickFrames(frames, kFrame);
  }
};

TEST_F(FirstPersonTest, TheCharacterWalksOnTheGroundAlongTheCamerasHorizontalAxes) {
  // The walk covers 2 units a second. Tilting the camera down by 40 degrees does not shorten it:
  // the direction is flattened and brought back to full length, otherwise the first row would end
  // near 1.53. A camera looking straight down has no horizontal forward, so that row stays where
  // it is.
  struct Case {
    const char* what;
    Vector3 cameraEuler;
    Engine::Vector2 stick;
    Vector3 afterOneSecond;
    float facingYaw;  // where it turned towards
  } cases[] = {
      {"tilted down, forward", {40, 90, 0}, {0, 1}, {2, 0, 0}, 90},
      {"level, right", {0, 0, 0}, {1, 0}, {2, 0, 0}, 90},
      {"level, back", {0, 180, 0}, {0, 1}, {0, 0, -2}, 180},
      {"straight down, forward", {90, 0, 0}, {0, 1}, {0, 0, 0}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto camera = CameraAt({0, 3, -4}, c.cameraEuler);
    auto walker = Walker(camera);
    Stick(c.stick, 50);  // one second
    const Vector3 p = walker->Owner().LocalTransform().LocalPosition;
    EXPECT_NEAR(p.x, c.afterOneSecond.x, 1e-3);
    EXPECT_NEAR(p.y, 0, 1e-6);
    EXPECT_NEAR(p.z, c.afterOneSecond.z, 1e-3);
    // A row that does not move has no walking direction, so its facing is left unchecked.
    if (c.afterOneSecond.x != 0 || c.afterOneSecond.z != 0) {
      // Both sides are wrapped to 0 to 360, since a half turn may come out as -180 or 180.
      EXPECT_NEAR(std::fmod(Yaw(walker->Owner().LocalTransform().LocalRotation) + 360, 360.0f),
                  std::fmod(c.facingYaw + 360, 360.0f), 1.0f);
    }

    // Let go: it stops and keeps its facing.
    Stick({0, 0}, 1);
    // Taken one frame after the release; the 20 frames that follow must not change position or
    // facing at all, hence the exact comparisons.
    const Vector3 stopped = walker->Owner().LocalTransform().LocalPosition;
    const Engine::Quaternion facing = walker->Owner().LocalTransform().LocalRotation;
    runtime.TickFrames(20, kFrame);
    EXPECT_EQ(walker->Movement(), (Engine::Vector2{0, 0}));
    EXPECT_EQ(walker->Owner().LocalTransform().LocalPosition, stopped);
    EXPECT_EQ(walker->Owner().LocalTransform().LocalRotation, facing);
    // Both objects go at once, so the next row starts with one main camera and a walker at the
    // origin.
    Engine::GameObject::DestroyImmediate(walker->OwnerRef());
    Engine::GameObject::DestroyImmediate(camera->OwnerRef());
  }
}

TEST_F(FirstPersonTest, WithoutACameraNothingMoves) {
  auto walker = Walker(nullptr);
  Stick({0, 1}, 10);
  EXPECT_EQ(walker->Owner().LocalTransform().LocalPosition, (Vector3{0, 0, 0}));
}

TEST_F(FirstPersonTest, TheRayFromTheMainCameraLogsTheNearestHitOnItsLayers) {
  // The rows below use the bare number 9, which stands for "NPC" only while the layer table says
  // so.
  ASSERT_EQ(Engine::LayerMask::NameToLayer("NPC"), 9);
  CameraAt({0, 0, 0}, {0, 0, 0});
  Engine::GameObject::Create("Ray")->AddComponent<Halfday::RaycastObject>();
  // The boxes are one unit deep, so one at z = 3 is met at 2.5. At z = 6 the front face is at 5.5,
  // out of the ray's five-unit reach.
  auto box = [](const char* name, float z, int layer) {
    auto object = Engine::GameObject::Create(name);
    object->LocalTransform().LocalPosition = {0, 0, z};
    object->SetLayer(layer);
    object->AddComponent<Engine::BoxCollider>();
    return object;
  };
  struct Case {
    const char* what;
    float z;
    int layer;
    bool logged;
  } cases[] = {
      {"an NPC ahead", 3, 9, true},
      {"layer 7 ahead", 3, 7, true},
      {"the default layer", 3, 0, false},
      {"an NPC past five units", 6, 9, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    log.Clear();
    auto target = box("Target", c.z, c.layer);
    runtime.Tick(kFrame);
    EXPECT_EQ(log.Contains(LogLevel::Info, "hit Target"), c.logged);
    // Removed at once, so the next row's ray meets only its own box.
    Engine::GameObject::DestroyImmediate(target);
  }

  // Two on the line: only the nearer is told.
  log.Clear();
  // Both front faces, at 1.5 and 3.5, are within reach, so the farther box is missing from the log
  // only because the nearer one is hit first.
  auto nearer = box("Nearer", 2, 9), farther = box("Farther", 4, 9);
  runtime.Tick(kFrame);
  EXPECT_TRUE(log.Contains(LogLevel::Info, "hit Nearer"));
  EXPECT_FALSE(log.Contains(LogLevel::Info, "hit Farther"));
}

TEST_F(FirstPersonTest, InteractRaisesTheHandlersSceneDataBinds) {
  // The scene data names its components by type, so the types must be registered before it is
  // loaded.
  Halfday::RegisterFirstPersonComponents();
  const auto scene = nlohmann::json::parse(R"({"objects": [
    {"id": "door", "name": "Door", "components": [{"type": "Halfday::InteractableObject"}]},
    {"name": "Lever", "components": [{"type": "Halfday::InteractableObject",
      "fields": {"_oninteract": [{"target": {"ref": "door"}, "operation": "Interact"}]}}]}]})");
  ASSERT_TRUE(
      Engine::LoadSceneFromData("FirstPerson", scene, Engine::LoadSceneMode::Additive, "FirstPerson.json").IsValid());
  // Objects are visited in scene order, so the door comes first and the lever second; returning
  // true keeps the visit going.
  std::vector<Engine::Ref<Halfday::InteractableObject>> found;
  runtime.Scenes().ForEachActiveObject([&](Engine::GameObject& o) {
    if (auto i = o.GetComponent<Halfday::InteractableObject>()) found.push_back(i);
    return true;
  });
  ASSERT_EQ(found.size(), 2u);
  int doorOpened = 0;
  found[0]->Oninteract().AddListener([&] { ++doorOpened; });
  Halfday::IInteractable& lever = *found[1];
  // The call goes through the interface to the lever's handler, which the scene data binds to the
  // door's Interact, and that raises the door's own event and the listener above. Two calls must
  // give exactly two.
  lever.Interact();
  lever.Interact();
  EXPECT_EQ(doorOpened, 2);
}

// The shipped first-person test scene: the camera's ray finds the door on the "NPC" layer and the
// stick walks the player.
TEST(FirstPersonSceneTest, TheShippedSceneFindsTheDoorAndWalks) {
  TestSupport::LogCapture log;
  Engine::RuntimeOptions options;
  options.Application.AssetsDir = HALFDAY_TEST_ASSETS_DIR;
  Engine::Runtime runtime(options);
  Engine::Input::InputSystem input;
  input.AttachTo(runtime);
  auto& pad = input.AddDevice(Engine::Input::DeviceKind::Gamepad);
  Engine::RegisterUIComponents();
  Engine::RegisterPhysicsComponents();
  Halfday::RegisterFirstPersonComponents();
  // On failure the last captured log line is shown, with a guard for an empty log.
  ASSERT_TRUE(Engine::LoadSceneFromAssets("FirstPersonTest", Engine::LoadSceneMode::Additive).IsValid())
      << (log.Lines().empty() ? "" : log.Lines().back().text);
  runtime.Tick(kFrame);
  EXPECT_TRUE(log.Contains(LogLevel::Info, "hit Door"));

  Engine::Ref<Engine::GameObject> player;
  runtime.Scenes().ForEachActiveObject([&](Engine::GameObject& o) {
    if (o.Name() == "Player") player = o.shared_from_this();
    // Returning false ends the visit as soon as the player is found.
    return !player;
  });
  ASSERT_TRUE(player);
  input.SetVector(pad, "leftStick", {0, 1});
  runtime.TickFrames(25, kFrame);  // half a second forward
  // 25 frames of 0.02 s at 2 units a second make 1 unit along z.
  EXPECT_NEAR(player->LocalTransform().LocalPosition.z, 1, 1e-3);
  EXPECT_EQ(log.Count(LogLevel::Error), 0);
  // There is no fixture here to detach the input system, so the test does it before its locals are
  // destroyed.
  input.Detach();
}

}  // namespace
