// The device prototypes on the virtual clock: POCVRmode's camera and timeline cycle (wrapping,
// an empty list refused) and AndroidCameraRotation on a gyroscope attitude the test sets.
#include "devices/prototypes/AndroidCameraRotation.h"
#include "devices/prototypes/POCVRmode.h"
#include "engine/input/InputSystem.h"
#include "engine/kernel/Runtime.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

using Engine::Camera;
using Engine::LogLevel;

namespace {

constexpr double kFrame = 1.0 / 60;

// The log is declared before the runtime, so it is built first and destroyed last and can take in
// messages from the runtime's whole life.
struct PrototypeTest : ::testing::Test {
  TestSupport::LogCapture log;
  Engine::Runtime runtime;
};

TEST_F(PrototypeTest, POCVRmodeTurnsTheCameraToTheSkyAndCyclesItsTimelines) {
  auto object = Engine::GameObject::Create("POC");
  auto camera = object->AddComponent<Camera>();
  auto director = object->AddComponent<Engine::TimelineDirector>();
  std::vector<std::shared_ptr<Engine::TimelineAsset>> assets;
  for (const char* name : {"First", "Second", "Third"}) assets.push_back(std::make_shared<Engine::TimelineAsset>(name));
  director->SetAsset(assets[0]);
  auto poc = object->AddComponent<Halfday::POCVRmode>();
  poc->SetCamera(camera);
  poc->SetDirector(director);
  poc->SetPlayables(assets);
  // Nothing has called Next yet: the sky, the headset camera and the playing state come from the
  // component's own first frame.
  runtime.Tick(kFrame);
  EXPECT_EQ(camera->GetClearMode(), Camera::ClearMode::Sky);
  EXPECT_EQ(camera->GetType(), Camera::Type::HeadMounted);
  EXPECT_EQ(director->State(), Engine::PlayState::Playing);

  // The index starts at 0 ("First"), so four calls give 1, 2, back to 0, then 1, which is the
  // index checked after the loop. Stopping the director before Next shows that Next starts
  // playback itself; otherwise Playing could be left over from the round before.
  for (const char* expected : {"Second", "Third", "First", "Second"}) {
    director->Stop();
    poc->Next();
    EXPECT_EQ(director->Asset()->Name(), expected);
    EXPECT_EQ(director->State(), Engine::PlayState::Playing);
  }
  EXPECT_EQ(poc->PlayableIndex(), 1);
}

TEST_F(PrototypeTest, POCVRmodeWithoutTimelinesLogsAndKeepsWhatPlays) {
  auto object = Engine::GameObject::Create("POC");
  auto director = object->AddComponent<Engine::TimelineDirector>();
  director->SetAsset(std::make_shared<Engine::TimelineAsset>("Held"));
  auto poc = object->AddComponent<Halfday::POCVRmode>();
  poc->SetDirector(director);
  runtime.Tick(kFrame);
  poc->Next();
  EXPECT_TRUE(log.Contains(LogLevel::Error, "POCVRmode 'POC': no timeline to play next"));
  EXPECT_EQ(director->Asset()->Name(), "Held");
  EXPECT_EQ(poc->PlayableIndex(), 0);
}

TEST_F(PrototypeTest, TheGyroscopeAttitudeTurnsTheObjectWithItsYawLimited) {
  Engine::Input::InputSystem input;
  input.AttachTo(runtime);
  auto& gyroscope = input.AddDevice(Engine::Input::DeviceKind::Gyroscope);
  auto object = Engine::GameObject::Create("Camera");
  auto rotation = object->AddComponent<Halfday::AndroidCameraRotation>();
  // The gyroscope has to exist before this first frame, because the component looks for one when
  // it starts.
  runtime.Tick(kFrame);
  ASSERT_TRUE(rotation->gyroEnabled);

  // The yaw is taken as a signed angle before the limit applies: 300 becomes -60 and fits within
  // 90, while 200 becomes -160 and stops at -90. With a limit of 30, the same 300 stops at -30.
  // The expected angles are absolute, so an attitude replaces the one before and doesn't add to
  // it.
  struct Case {
    Engine::Vector3 attitude;
    float limit;
    Engine::Vector3 angles;
  } cases[] = {
      {{10, 300, 5}, 90, {10, -60, 5}}, {{0, 200, 0}, 90, {0, -90, 0}},        {{0, 45, 0}, 90, {0, 45, 0}},
      {{0, 120, 0}, 90, {0, 90, 0}},    {{-30, -20, 370}, 90, {330, -20, 10}},  // each angle brought to 0..360 first
      {{0, 300, 0}, 30, {0, -30, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.attitude.y << " within " << c.limit);
    rotation->maxRotation = c.limit;
    input.SetVector3(gyroscope, "attitude", c.attitude);
    runtime.Tick(kFrame);
    const Engine::Quaternion expected = Engine::Quaternion::Euler(c.angles);
    const Engine::Quaternion got = object->LocalTransform().LocalRotation;
    // A quaternion and its negative describe the same rotation, so the absolute dot product is
    // compared with 1 and not the components one by one.
    const float dot = expected.x * got.x + expected.y * got.y + expected.z * got.z + expected.w * got.w;
    EXPECT_NEAR(std::abs(dot), 1, 1e-5);
  }
  // The input system is a local and goes before the fixture's runtime does, so it is detached
  // while both still exist.
  input.Detach();
}

TEST_F(PrototypeTest, WithoutAGyroscopeTheTransformStays) {
  Engine::Input::InputSystem input;
  input.AttachTo(runtime);
  auto object = Engine::GameObject::Create("Camera");
  const Engine::Quaternion before = Engine::Quaternion::Euler({5, 10, 0});
  // A rotation other than the identity, so that a reset would show as well as a turn.
  object->LocalTransform().LocalRotation = before;
  auto rotation = object->AddComponent<Halfday::AndroidCameraRotation>();
  runtime.Tick(kFrame);
  // A gyroscope plugged in later is not taken: the choice is made when it starts.
  auto& late = input.AddDevice(Engine::Input::DeviceKind::Gyroscope);
  input.SetVector3(late, "attitude", {0, 300, 0});
  runtime.TickFrames(3, kFrame);
  EXPECT_FALSE(rotation->gyroEnabled);
  EXPECT_EQ(object->LocalTransform().LocalRotation, before);
  input.Detach();
}

}  // namespace
