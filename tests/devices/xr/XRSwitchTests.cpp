// The head-mounted switches on the virtual clock: loader rows starting and stopping loaders, the
// stereo flag they and the stereo toggle drive (the camera's stereo target, the device setting's
// IsVRMode, OnVRModeChagned) without the mode table, the game-mode screen's toggles, and every
// road of XRStartup.StartXR over the desktop stand-in and a fake manager.
#include "devices/settings/GameSettings.h"
#include "devices/xr/UIGameModeController.h"
#include "devices/xr/UIXRLoaderController.h"
#include "devices/xr/XRComponents.h"
#include "devices/xr/XRLoaderContainer.h"
#include "devices/xr/XRStartup.h"
#include "engine/kernel/Runtime.h"
#include "engine/kernel/SceneData.h"
#include "engine/reactive/Disposable.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIComponents.h"
#include "engine/xr/DesktopXR.h"
#include "engine/xr/XRManager.h"
#include "tests/support/FakeXR.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <optional>

using Engine::Camera;
using Engine::LogLevel;
using Halfday::GameSettings;

namespace {

constexpr double kFrame = 1.0 / 60;

// The subscription callbacks write into vrModes and deviceModeChanges, so they must end while
// those members are alive. The log is declared before the runtime and is therefore destroyed after
// it, which lets it take lines written during the runtime's shutdown.
struct XRSwitchTest : ::testing::Test {
  TestSupport::LogCapture log;
  Engine::Runtime runtime;
  Engine::DisposableList subscriptions;
  std::vector<bool> vrModes;
  int deviceModeChanges = 0;
  Engine::Ref<GameSettings> settings;

  void SetUp() override {
    Halfday::RegisterXRComponents();
    settings = Engine::GameObject::Create("GameSettings")->AddComponent<GameSettings>();
    runtime.Tick(kFrame);  // the settings apply Mobile2D once
    Halfday::UIXRLoaderController::OnVRModeChagned()
        .Subscribe([this](bool on) { vrModes.push_back(on); })
        .AddTo(subscriptions);
    // Subscribed after the tick above, so whatever the first application of Mobile2D publishes
    // stays out of the count and the tests can expect exactly 0.
    GameSettings::OnDeviceModeChanged()
        .Subscribe([this](Halfday::DeviceMode) { ++deviceModeChanges; })
        .AddTo(subscriptions);
  }
  // vrModes is declared after subscriptions and would be destroyed first, so the callbacks are
  // dropped here, before any member goes.
  void TearDown() override { subscriptions.Clear(); }

  static Engine::Ref<Engine::Toggle> MakeToggle(const std::string& name) {
    auto object = Engine::GameObject::Create(name);
    Engine::RectTransform::Ensure(*object);
    return object->AddComponent<Engine::Toggle>();
  }
  // A loader row; its toggle is returned.
  Engine::Ref<Engine::Toggle> Row(std::shared_ptr<Engine::XR::XRLoader> loader) {
    auto row = Engine::GameObject::Create("Row")->AddComponent<Halfday::XRLoaderContainer>();
    auto toggle = MakeToggle("RowToggle");
    row->SetToggle(toggle);
    // Row(nullptr) skips Setup and yields a row that has a toggle but no loader, the state the
    // empty row in ARowActsOnlyWhenItsLoaderStepSucceeds needs.
    if (loader) row->Setup(std::move(loader));
    return toggle;
  }
  Engine::Ref<Camera> MainCamera() {
    auto object = Engine::GameObject::Create("Main Camera");
    object->SetTag("MainCamera");
    return object->AddComponent<Camera>();
  }
  void Frame() { runtime.Tick(kFrame); }
};

// The steps run on one controller and build on each other: each starts from the flag, rows and
// toggle the previous one left, so their order is part of the test.
TEST_F(XRSwitchTest, TheStereoLoaderAndTheStereoToggleDriveTheFlagWithoutTheModeTable) {
  auto& manager = Engine::XR::XRManager::Current();
  // The order given here is the order of Loaders(), so index 0 is Cardboard, the loader that moves
  // the stereo flag, and index 1 is MockHMD, which leaves it alone.
  manager.ConfigureLoaders({"Cardboard", "MockHMD"});
  auto cardboard = Row(manager.Loaders()[0]);
  auto other = Row(manager.Loaders()[1]);
  auto camera = MainCamera();
  auto controller = Engine::GameObject::Create("XRController")->AddComponent<Halfday::UIXRLoaderController>();
  auto stereo = MakeToggle("StereoToggle");
  controller->SetToggle(stereo);
  controller->SetMainCamera(camera);
  controller->SetIsVRMode(false);
  Frame();
  ASSERT_EQ(vrModes, std::vector<bool>{false});  // the current value first

  // The rows change the flag but leave the camera's target at None even while IsVRMode is true; in
  // this table only the stereo toggle takes the target to Both and back.
  struct Step {
    const char* what;
    std::function<void()> act;
    bool vrMode;                    // IsVRMode a frame later
    std::optional<bool> published;  // the value published in that frame, if any
    Camera::StereoTarget target;
  } steps[] = {
      {"the stereo loader's row on", [&] { cardboard->SetIsOn(true); }, true, true, Camera::StereoTarget::None},
      {"another loader started", [&] { other->SetIsOn(true); }, true, std::nullopt, Camera::StereoTarget::None},
      {"another loader stopped", [&] { other->SetIsOn(false); }, true, std::nullopt, Camera::StereoTarget::None},
      {"the stereo loader's row off", [&] { cardboard->SetIsOn(false); }, false, false, Camera::StereoTarget::None},
      {"the stereo toggle on", [&] { stereo->SetIsOn(true); }, true, true, Camera::StereoTarget::Both},
      {"the stereo toggle off", [&] { stereo->SetIsOn(false); }, false, false, Camera::StereoTarget::None},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    // Cleared so that only this step's values are compared: a step with published true must leave
    // exactly {true}, and one with nullopt must leave the list empty, which also catches a repeat
    // of an unchanged value.
    vrModes.clear();
    step.act();
    Frame();
    EXPECT_EQ(controller->IsVRMode(), step.vrMode);
    EXPECT_EQ(settings->DeviceSetting.IsVRMode, step.vrMode);
    EXPECT_EQ(vrModes, step.published ? std::vector<bool>{*step.published} : std::vector<bool>{});
    EXPECT_EQ(camera->GetStereoTarget(), step.target);
    // Going in and out of VR must not pass through the device mode: it stays at the Mobile2D
    // applied in SetUp, and no change is published in any step.
    EXPECT_EQ(settings->DeviceSetting.DeviceMode, Halfday::DeviceMode::Mobile2D);
    EXPECT_EQ(deviceModeChanges, 0);
  }
  EXPECT_TRUE(log.Contains(LogLevel::Info, "XR name Cardboard"));
  EXPECT_TRUE(log.Contains(LogLevel::Info, "XRLoader stopped"));
}

TEST_F(XRSwitchTest, ARowActsOnlyWhenItsLoaderStepSucceeds) {
  auto fake = std::make_unique<TestSupport::FakeXRManager>();
  auto loader = fake->Add("Cardboard");
  // The fake is installed before the rows exist. The test keeps its own handle to the loader,
  // since the manager itself is moved away here, and uses it to switch success on and off between
  // toggles.
  Engine::XR::XRManager::Install(runtime, std::move(fake));
  int starts = 0, stops = 0;
  Halfday::XRLoaderContainer::OnStart().Subscribe([&](const auto&) { ++starts; }).AddTo(subscriptions);
  Halfday::XRLoaderContainer::OnStop().Subscribe([&](const auto&) { ++stops; }).AddTo(subscriptions);
  auto empty = Row(nullptr);
  auto row = Row(loader);
  Frame();

  empty->SetIsOn(true);  // no loader: ignored
  empty->SetIsOn(false);
  // Both counters only grow, so a sum of 0 proves that neither event was published.
  EXPECT_EQ(starts + stops, 0);

  loader->StartSucceeds = false;
  row->SetIsOn(true);
  EXPECT_EQ(starts, 0);
  loader->StartSucceeds = true;
  row->SetIsOn(false);  // a stop that succeeds is published even after a failed start
  row->SetIsOn(true);
  EXPECT_EQ(starts, 1);
  // One stop has already been counted, from the row going off after the failed start. This one
  // fails, so the count stays at 1 although the loader is called again.
  loader->StopSucceeds = false;
  row->SetIsOn(false);
  EXPECT_EQ(stops, 1);
  // The failed calls are listed too: four toggles give four loader calls, of which only the second
  // and third, a Stop and a Start, were published.
  EXPECT_EQ(loader->Calls, (std::vector<std::string>{"Start", "Stop", "Start", "Stop"}));
}

// Each case sets one point of failure and names the one error line it leads to. The last case has
// none and is the only one that starts the subsystems.
TEST_F(XRSwitchTest, StartXRTakesEachRoadToItsLogLine) {
  struct Case {
    const char* what;
    int index;
    bool initialises, starts, reportsActive;
    // The calls expected on the loader at index 1. An index outside 0 to 1 reaches no loader, so
    // the list is empty; a failed start is followed by Deinitialize, while a missing active loader
    // is not.
    std::vector<std::string> calls;
    const char* error;  // nullptr: the subsystems start
  } cases[] = {
      {"below the loaders", -1, true, true, true, {}, "no XR loader at index -1 (2 configured)"},
      {"past the loaders", 2, true, true, true, {}, "no XR loader at index 2 (2 configured)"},
      {"initialisation fails", 1, false, true, true, {"Initialize"}, "*** Error initializing selected loader."},
      {"start fails",
       1,
       true,
       false,
       true,
       {"Initialize", "Start", "Deinitialize"},
       "*** Error starting selected loader."},
      {"no active loader",
       1,
       true,
       true,
       false,
       {"Initialize", "Start"},
       "*** Initializing XR Failed. Check Editor or Player log for details."},
      {"started", 1, true, true, true, {"Initialize", "Start"}, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The error count and the searched lines must belong to this case alone, so those of the round
    // before are dropped.
    log.Clear();
    auto fake = std::make_unique<TestSupport::FakeXRManager>();
    fake->Add("MockHMD");
    // Added second, so Cardboard has index 1, the index used by each case that gets as far as a
    // loader.
    auto loader = fake->Add("Cardboard");
    loader->InitializeSucceeds = c.initialises;
    loader->StartSucceeds = c.starts;
    fake->ReportsNoActiveLoader = !c.reportsActive;
    // Taken before the move, which leaves the unique_ptr empty. The manager belongs to the
    // XRManager installation afterwards, and the pointer is used only within this round, before
    // the next Install.
    auto* manager = fake.get();
    Engine::XR::XRManager::Install(runtime, std::move(fake));
    auto startup = Engine::GameObject::Create("XRStartup")->AddComponent<Halfday::XRStartup>();
    // The loaders are listed in the component's first frame, before StartXR is called, so the two
    // lines below appear in the failing cases as well.
    Frame();
    EXPECT_TRUE(log.Contains(LogLevel::Info, "Loader : MockHMD (FakeXRLoader)"));
    EXPECT_TRUE(log.Contains(LogLevel::Info, "Loader : Cardboard (FakeXRLoader)"));

    startup->StartXR(c.index);
    EXPECT_EQ(loader->Calls, c.calls);
    EXPECT_EQ(manager->SubsystemStarts, c.error ? 0 : 1);
    EXPECT_EQ(log.Count(LogLevel::Error), c.error ? 1 : 0);
    if (c.error) EXPECT_TRUE(log.Contains(LogLevel::Error, c.error));
    else EXPECT_TRUE(log.Contains(LogLevel::Info, "*** Starting Subsystems XR..."));
    // The selection follows from the index alone: with index 1 it is this loader even when
    // initialising or starting fails, and with -1 or 2 it is not.
    EXPECT_EQ(startup->SelectedLoader() == loader, c.index == 1);
    // Destroyed at once so that the next round's frame runs with its own XRStartup only.
    Engine::GameObject::DestroyImmediate(startup->OwnerRef());
  }
}

// The same start as above, but with the desktop loaders and with both the loader list and the
// XRStartup component coming from scene JSON instead of code.
TEST_F(XRSwitchTest, SceneDataConfiguresTheDesktopLoadersAndStartsOne) {
  const auto scene = nlohmann::json::parse(R"({"objects": [
    {"id": "xr", "name": "XR", "components": [
      {"type": "Engine.XRManagerSettings", "fields": {"loaders": ["Cardboard", "MockHMD"]}},
      {"type": "Halfday::XRStartup"}]}]})");
  ASSERT_TRUE(Engine::LoadSceneFromData("XRTest", scene, Engine::LoadSceneMode::Additive, "XRTest.json").IsValid());
  Frame();
  EXPECT_TRUE(log.Contains(LogLevel::Info, "Loader : Cardboard (DesktopXRLoader)"));
  auto startup = runtime.Scenes().FindFirst<Halfday::XRStartup>();
  ASSERT_TRUE(startup);
  // Index 0 is the first name in the scene's list, Cardboard.
  startup->StartXR(0);
  auto& manager = Engine::XR::XRManager::Current();
  ASSERT_NE(manager.ActiveLoader(), nullptr);
  EXPECT_EQ(manager.ActiveLoader()->Name(), "Cardboard");
  EXPECT_TRUE(manager.SubsystemsRunning());
  EXPECT_EQ(log.Count(LogLevel::Error), 0);
  // Stopped through the loader, not the manager, and the manager must still give up its active
  // loader.
  manager.Loaders()[0]->Stop();
  EXPECT_EQ(manager.ActiveLoader(), nullptr);
}

TEST_F(XRSwitchTest, InitLoaderStartsTheDisplayAndEndsAFrameLater) {
  auto controller = Engine::GameObject::Create("XRController")->AddComponent<Halfday::UIXRLoaderController>();
  Frame();
  // The display runs as soon as the call returns, before another frame passes; the routine itself
  // stays alive until the next tick and ends there.
  auto routine = controller->InitLoader();
  EXPECT_TRUE(Engine::XR::XRManager::Current().Display().Running());
  EXPECT_TRUE(routine.IsRunning());
  Frame();
  EXPECT_FALSE(routine.IsRunning());
}

TEST_F(XRSwitchTest, TheGameModeTogglesStartFromTheSwitchesAndWriteThemBack) {
  // The two switches get opposite values, so toggles that were swapped, or both left at one
  // default, would fail the first check. They are set before the frame in which the screen reads
  // them.
  settings->DeviceSetting.EnableGyroscope = true;
  settings->DeviceSetting.EnableTouchInput = false;
  auto screen = Engine::GameObject::Create("UIGameMode");
  Engine::RectTransform::Ensure(*screen);
  auto gyro = MakeToggle("Gyro"), touch = MakeToggle("Touch");
  auto controller = screen->AddComponent<Halfday::UIGameModeController>();
  controller->SetToggles(gyro, touch);
  Frame();
  EXPECT_TRUE(gyro->IsOn());
  EXPECT_FALSE(touch->IsOn());

  gyro->SetIsOnWithoutNotify(false);  // the frame's check sees it, notified or not
  touch->SetIsOn(true);
  Frame();
  // Both values are now the reverse of the starting pair: gyroscope from true to false, touch from
  // false to true. Neither write may count as a change of device mode.
  EXPECT_FALSE(settings->DeviceSetting.EnableGyroscope);
  EXPECT_TRUE(settings->DeviceSetting.EnableTouchInput);
  EXPECT_EQ(deviceModeChanges, 0);
}

// The shipped XR test scene: the configured desktop loaders listed, and its stereo toggle turning
// the main camera to both eyes.
TEST(XRTestSceneTest, TheShippedSceneListsItsLoadersAndSwitchesTheStereoView) {
  // This test stands outside the fixture because its runtime needs the assets folder in its
  // options, and its settings come with the scene instead of from SetUp.
  TestSupport::LogCapture log;
  Engine::RuntimeOptions options;
  options.Application.AssetsDir = HALFDAY_TEST_ASSETS_DIR;
  Engine::Runtime runtime(options);
  Engine::RegisterUIComponents();
  Halfday::RegisterXRComponents();
  ASSERT_TRUE(Engine::LoadSceneFromAssets("XRLoaderTest", Engine::LoadSceneMode::Additive).IsValid());
  runtime.TickFrames(2, kFrame);
  EXPECT_TRUE(log.Contains(LogLevel::Info, "Loader : Cardboard (DesktopXRLoader)"));
  EXPECT_TRUE(log.Contains(LogLevel::Info, "Loader : MockHMD (DesktopXRLoader)"));
  auto* camera = Camera::Main();
  ASSERT_NE(camera, nullptr);
  // No camera is in stereo before the toggle is touched, so the check after it shows that the
  // toggle made the difference.
  EXPECT_EQ(Camera::StereoCamera(), nullptr);

  Engine::Ref<Engine::Toggle> stereo;
  // The callback returns true until a Toggle has been found. An object of that name without a
  // Toggle leaves the Ref empty, and the assertion below then stops the test before it is used.
  runtime.Scenes().ForEachActiveObject([&](Engine::GameObject& o) {
    if (o.Name() == "StereoToggle") stereo = o.GetComponent<Engine::Toggle>();
    return !stereo;
  });
  ASSERT_TRUE(stereo);
  stereo->SetIsOn(true);
  runtime.Tick(kFrame);
  EXPECT_EQ(Camera::StereoCamera(), camera);
  EXPECT_TRUE(GameSettings::Instance()->DeviceSetting.IsVRMode);
  EXPECT_EQ(log.Count(LogLevel::Error), 0);
}

}  // namespace
