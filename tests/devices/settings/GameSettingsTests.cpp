/*
 * Places a GameSettings component, runs frames and checks how it rewrites its DeviceSetting record
 * and which modes it publishes. The tests write the record's fields directly; the component
 * notices a new mode on a tick, brings the flags and the name into line and announces the mode on
 * OnDeviceModeChanged. The fixture subscribes before a component is placed and gathers the
 * announcements in one vector, which keeps growing until a test clears it. Other tests build
 * components from JSON scene data, to check how a record is read and how a mode switches the
 * camera's pose driver.
 */
#include "devices/settings/CameraManager.h"
#include "devices/settings/GameDeviceManager.h"
#include "devices/settings/GameSettings.h"
#include "engine/kernel/Runtime.h"
#include "engine/kernel/SceneData.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

using Halfday::DeviceMode;
using Halfday::DeviceSetting;
using Halfday::GameSettings;

namespace {

struct GameSettingsTest : ::testing::Test {
  TestSupport::LogCapture log;
  Engine::Runtime runtime;
  std::vector<DeviceMode> published;
  // Declared after the vector its handler writes to, and so destroyed before it.
  Engine::DisposableList subscriptions;

  // The registration lets the scene data below name its components as strings, such as
  // "Halfday::GameSettings".
  void SetUp() override {
    Halfday::RegisterDeviceComponents();
    GameSettings::OnDeviceModeChanged().Subscribe([this](DeviceMode m) { published.push_back(m); }).AddTo(subscriptions);
  }
  // The setting is written once the component exists but before a frame runs, so the first tick
  // already works with it.
  Engine::Ref<GameSettings> Place(const DeviceSetting& setting) {
    auto object = Engine::GameObject::Create("GameSettings");
    auto settings = object->AddComponent<GameSettings>();
    settings->DeviceSetting = setting;
    return settings;
  }
};

DeviceSetting Setting(DeviceMode mode, bool gyro, bool touch, bool vr) {
  DeviceSetting s;
  s.DeviceMode = mode;
  s.EnableGyroscope = gyro;
  s.EnableTouchInput = touch;
  s.IsVRMode = vr;
  return s;
}

// Most modes keep their name and have their flags overwritten: Mobile2D starts with gyroscope and
// VR on and touch off, and ends with all three reversed. PC and AR are replaced instead: PC with
// the gyroscope on becomes Cardboard, AR with VR on becomes VR, and the resulting mode is
// announced twice. In these rows the name is "2D" for Mobile2D and "VR" for the rest.
TEST_F(GameSettingsTest, ModesSettleThroughTheTableAndTheDerivation) {
  struct Case {
    DeviceSetting start;
    std::vector<DeviceMode> published;  // over three frames
    bool gyro, touch, vr;
    const char* name;
  };
  const Case cases[] = {
      {Setting(DeviceMode::Mobile2D, true, false, true), {DeviceMode::Mobile2D}, false, true, false, "2D"},
      {Setting(DeviceMode::PC, true, false, false), {DeviceMode::Cardboard, DeviceMode::Cardboard}, true, false, false, "VR"},
      {Setting(DeviceMode::IOS, false, true, false), {DeviceMode::IOS}, false, true, false, "VR"},
      {Setting(DeviceMode::AR, false, true, true), {DeviceMode::VR, DeviceMode::VR}, false, false, true, "VR"},
      {Setting(DeviceMode::MobileVR, false, false, true), {DeviceMode::MobileVR}, true, true, false, "VR"},
      {Setting(DeviceMode::VR, true, true, false), {DeviceMode::VR}, false, false, true, "VR"},
      {Setting(DeviceMode::Cardboard, false, true, true), {DeviceMode::Cardboard}, true, false, false, "VR"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(Halfday::DeviceModeText(c.start.DeviceMode));
    published.clear();
    auto settings = Place(c.start);
    // Three frames leave room for the second announcement, and a mode announced again on a later
    // frame would make the list too long.
    runtime.TickFrames(3);
    EXPECT_EQ(published, c.published);
    EXPECT_EQ(settings->DeviceSetting.EnableGyroscope, c.gyro);
    EXPECT_EQ(settings->DeviceSetting.EnableTouchInput, c.touch);
    EXPECT_EQ(settings->DeviceSetting.IsVRMode, c.vr);
    EXPECT_EQ(settings->DeviceSetting.DeviceModeName, c.name);
    // Without this the row's component would still be ticked during the next row and could publish
    // into its list.
    Engine::GameObject::DestroyImmediate(settings->OwnerRef());
  }
}

TEST_F(GameSettingsTest, OnlyChangesOfTheModeAreObserved) {
  auto settings = Place(Setting(DeviceMode::Mobile2D, false, false, false));
  runtime.Tick();
  EXPECT_TRUE(log.Contains(Engine::LogLevel::Info, "UpdateDeviceMode Mobile2D"));
  settings->DeviceSetting.DeviceMode = DeviceMode::Mobile2D;  // the settings screen writing it again
  runtime.TickFrames(2);
  EXPECT_EQ(published, (std::vector<DeviceMode>{DeviceMode::Mobile2D}));

  settings->DeviceSetting.DeviceMode = DeviceMode::Cardboard;
  runtime.Tick();
  EXPECT_EQ(published.back(), DeviceMode::Cardboard);
  EXPECT_EQ(settings->DeviceSetting.DeviceModeName, "VR");
}

TEST_F(GameSettingsTest, SwitchOperationsNeitherPublishNorChangeTheMode) {
  auto settings = Place(Setting(DeviceMode::Mobile2D, false, true, false));
  runtime.Tick();
  // Drops the announcement of Mobile2D made on the first frame, so what follows must come from the
  // two switches.
  published.clear();
  settings->ChangeVRMode(true);
  settings->ActiveGyroScope(true);
  runtime.TickFrames(2);
  EXPECT_TRUE(log.Contains(Engine::LogLevel::Info, "Change VR mode True"));
  EXPECT_TRUE(published.empty());
  // Mobile2D sets this flag to false when the mode is taken up, yet it is still true after two
  // frames: the mode's flags aren't applied again while the mode stays the same.
  EXPECT_TRUE(settings->DeviceSetting.IsVRMode);
  EXPECT_EQ(settings->DeviceSetting.DeviceMode, DeviceMode::Mobile2D);
}

TEST_F(GameSettingsTest, TrackedPoseDriverFollowsTheMode) {
  auto settings = Place(Setting(DeviceMode::Mobile2D, false, true, false));
  auto scene = nlohmann::json::parse(R"({"objects": [
    {"id": "cam", "name": "Camera", "components": [{"type": "Halfday::TrackedPoseDriver"}]},
    {"name": "Devices", "components": [{"type": "Halfday::GameDeviceManager", "fields": {"_cameraTrakposeDriver": {"ref": "cam"}}}]}]})");
  // Loaded additively, because the settings object placed above must live on; the steps below
  // still write to it.
  auto handle = Engine::LoadSceneFromData("Devices", scene, Engine::LoadSceneMode::Additive, "Devices.json");
  ASSERT_TRUE(handle.IsValid());
  // The camera is listed first in the scene data, so it is the first root object.
  auto placed = handle.Get()->RootObjects().front()->GetComponent<Halfday::TrackedPoseDriver>();
  ASSERT_TRUE(placed);
  runtime.Tick();
  EXPECT_TRUE(placed->Enabled());  // Mobile2D leaves it alone
  EXPECT_TRUE(log.Contains(Engine::LogLevel::Info, "CheckDevice() called Mobile2D"));

  struct Step {
    DeviceMode mode;
    bool enabled;
  };
  // The order matters. If Mobile2D leaves the driver alone, its expected true is what the VR step
  // just before it set.
  for (auto [mode, enabled] : {Step{DeviceMode::MobileVR, false}, Step{DeviceMode::PC, false}, Step{DeviceMode::VR, true},
                               Step{DeviceMode::Mobile2D, true}}) {
    // The record carries its flags from one step to the next, and VR mode leaves this one on.
    settings->DeviceSetting.IsVRMode = false;
    settings->DeviceSetting.DeviceMode = mode;
    runtime.TickFrames(2);
    EXPECT_EQ(placed->Enabled(), enabled) << Halfday::DeviceModeText(mode);
  }
}

TEST_F(GameSettingsTest, SceneDataGivesTheRecordAndRefusesAnUnknownMode) {
  auto good = nlohmann::json::parse(R"({"objects": [{"name": "GameSettings", "components": [
    {"type": "Halfday::GameSettings", "fields": {"DeviceSetting": {"DeviceMode": 5, "EnableGyroscope": true}}}]}]})");
  auto handle = Engine::LoadSceneFromData("Settings", good, Engine::LoadSceneMode::Single, "Settings.json");
  ASSERT_TRUE(handle.IsValid());
  auto settings = runtime.Scenes().FindFirst<GameSettings>();
  ASSERT_TRUE(settings);
  // No frame has run since the load, so this is the record as read: 5 is PC. A tick would turn PC
  // with the gyroscope on into Cardboard, as in the table above. The touch flag, absent from the
  // data, reads as false.
  EXPECT_EQ(settings->DeviceSetting.DeviceMode, DeviceMode::PC);
  EXPECT_TRUE(settings->DeviceSetting.EnableGyroscope);
  EXPECT_FALSE(settings->DeviceSetting.EnableTouchInput);

  auto bad = nlohmann::json::parse(R"({"objects": [{"name": "GameSettings", "components": [
    {"type": "Halfday::GameSettings", "fields": {"DeviceSetting": {"DeviceMode": 9}}}]}]})");
  Engine::LoadSceneFromData("Bad", bad, Engine::LoadSceneMode::Single, "Bad.json");
  EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "DeviceMode 9 is no device mode"));
}

}  // namespace
