// Scripted input on the virtual clock: steps act at the first poll at or after their time, as
// a control of their device would.
#include "engine/input/ScriptedInput.h"
#include "engine/kernel/JsonRead.h"
#include "tests/support/LogCapture.h"

#include "InputFixture.h"

namespace {

using Engine::Input::ScriptedInput;

// Plays timed input steps against the input system and checks the action events that result, then
// the messages for steps and scripts that cannot be used. In the first test the steps go from a
// fixture file through ScriptedInput to the actions of the shipped asset, and come back as lines
// of text. Both playing tests attach the input system to the runtime before they call Play, and
// from then on only ticks move the script forward. The last test needs no runtime, because Read
// works on text alone.
std::filesystem::path Script() {
  return std::filesystem::path(HALFDAY_SOURCE_DIR) / "tests/fixtures/input/SubmitThenMove.json";
}

TEST(ScriptedInput, AScriptPlaysOnTheVirtualClockThroughTheActions) {
  Engine::Runtime runtime;
  Engine::Input::InputSystem input;  // as headless: no devices
  std::string error;
  std::shared_ptr<Engine::Input::InputActionAsset> asset =
      Engine::Input::LoadInputActionAsset(InputTest::ShippedAsset(), &error);
  ASSERT_TRUE(asset) << error;
  asset->Enable();
  input.AddAsset(asset);
  input.AttachTo(runtime);
  std::vector<std::string> events;
  // Subscribed before Play so that no event is missed. Times are rounded to one decimal, which
  // keeps the small error of adding up 0.1 out of the text comparison.
  input.ActionChange.Add([&](const Engine::Input::ActionContext& c) {
    events.push_back(fmt::format("{:.1f} {} {} {}", runtime.Time().UnscaledTime, c.Action->FullName(),
                                 Engine::Input::ActionPhaseName(c.Phase),
                                 c.Device ? std::string(Engine::Input::DeviceKindName(c.Device->Kind())) : "none"));
  });
  ScriptedInput script(runtime, input);
  auto steps = ScriptedInput::Load(Script(), &error);
  ASSERT_TRUE(steps) << error;
  script.Play(*steps);
  // The input system began without devices and no tick has run yet, so it is Play that added the
  // two the script uses.
  EXPECT_TRUE(input.FindDevice(Engine::Input::DeviceKind::Gamepad));
  EXPECT_TRUE(input.FindDevice(Engine::Input::DeviceKind::Keyboard));
  // Twelve frames of 0.1 s make 1.2 s, which runs past the last expected events at 1.0.
  for (int frame = 0; frame < 12; ++frame) runtime.Tick(0.1);
  EXPECT_TRUE(script.Finished());
  // The list is compared whole, so order counts and an extra event fails. Submit is canceled one
  // frame after it is performed, while Move and Cancel are still held when the run ends and so
  // have no Canceled line.
  EXPECT_EQ(events, (std::vector<std::string>{
                        "0.5 UINav/Submit Started Gamepad", "0.5 UINav/Submit Performed Gamepad",
                        "0.6 UINav/Submit Canceled Gamepad", "1.0 VirtualMouse/Move Started Keyboard",
                        "1.0 VirtualMouse/Move Performed Keyboard", "1.0 VirtualMouse/Cancel Started Keyboard",
                        "1.0 VirtualMouse/Cancel Performed Keyboard"}));
  EXPECT_EQ(asset->FindAction("VirtualMouse/Move")->Value().AsVector2(), (Engine::Vector2{0, 1}));
}

TEST(ScriptedInput, AStepForAnActionNoAssetHasIsSkippedWithAWarning) {
  Engine::Runtime runtime;
  Engine::Input::InputSystem input;
  input.AttachTo(runtime);
  TestSupport::LogCapture log;
  ScriptedInput script(runtime, input);
  // The step is due at time 0, so the first tick reaches it. No asset was added, so the name
  // cannot be found, yet the step still counts as played and the script finishes.
  script.Play({{0, "Menu/Open", {1, 0}, Engine::Input::DeviceKind::Keyboard}});
  runtime.Tick();
  EXPECT_TRUE(script.Finished());
  EXPECT_TRUE(log.Contains(Engine::LogLevel::Warning, "no action \"Menu/Open\""));
}

TEST(ScriptedInput, RefusesABadScriptNamingTheFileAndTheStep) {
  struct Row {
    std::string Text;
    std::string Error;
  };
  // Each row has a single fault, so the message can come from nothing else. The two numbers in a
  // path such as steps[0].value[1] count from zero.
  const std::vector<Row> rows = {
      {"[]", "expected an object"},
      {"{}", "steps: is missing"},
      {R"({"steps": [{"action": "A/B", "value": 1, "device": "Gamepad"}]})", "steps[0].at: is missing"},
      {R"({"steps": [{"at": -1, "action": "A/B", "value": 1, "device": "Gamepad"}]})",
       "steps[0].at: must not be negative"},
      {R"({"steps": [{"at": 0, "action": "B", "value": 1, "device": "Gamepad"}]})",
       "steps[0].action: expected \"Map/Action\""},
      {R"({"steps": [{"at": 0, "action": "A/B", "value": "on", "device": "Gamepad"}]})",
       "steps[0].value: expected a number"},
      {R"({"steps": [{"at": 0, "action": "A/B", "value": [1], "device": "Gamepad"}]})",
       "steps[0].value: expected a number or a list of two"},
      {R"({"steps": [{"at": 0, "action": "A/B", "value": [1, "x"], "device": "Gamepad"}]})",
       "steps[0].value[1]: expected a number"},
      {R"({"steps": [{"at": 0, "action": "A/B", "value": 1, "device": "Pen"}]})",
       "steps[0].device: unknown device \"Pen\""},
      {R"({"steps": [{"at": 0, "action": "A/B", "value": 1}]})", "steps[0].device: is missing"},
  };
  for (const Row& row : rows) {
    try {
      ScriptedInput::Read(row.Text, "script.json");
      // Without this, a row that loads without an error would pass unnoticed.
      ADD_FAILURE() << row.Text << ": loaded";
    } catch (const Engine::Json::ReadError& e) {
      const std::string what = e.what();
      // Searching backwards from position 0 can match only at the start, so this checks that the
      // message begins with the file name.
      EXPECT_EQ(what.rfind("script.json: ", 0), 0u) << what;
      EXPECT_NE(what.find(row.Error), std::string::npos) << row.Text << ": " << what;
    }
  }
}

}  // namespace
