// The action asset reader: the shipped asset as the Part lays it out, refusals that name the
// file and the element, and bindings dropped with a warning.
#include "engine/input/InputAssetReader.h"
#include "engine/kernel/JsonRead.h"
#include "tests/support/LogCapture.h"

#include "InputFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace Engine::Input;

TEST(InputAssetReader, TheShippedAssetHasItsFourMapsAndEveryAction) {
  auto asset = LoadInputActionAsset(InputTest::ShippedAsset());
  ASSERT_TRUE(asset);
  EXPECT_EQ(asset->Name(), "VirtualMouseInput");
  struct Row {
    const char* Map;
    std::vector<std::string> Actions;
  };
  // Maps and actions are listed in file order, and the comparison below depends on that order.
  const std::vector<Row> rows = {
      {"Default", {"Pause", "SkipVDO", "PlayVDO", "SeekVDO", "VRPan", "OpenGameplayTimeline"}},
      {"Timeline", {"Pan", "Zoom"}},
      {"VirtualMouse", {"Point", "Move", "Click", "Cancel", "SwitchToUINav"}},
      {"UINav",
       {"Navigate", "Submit", "Cancel", "Point", "ScrollWheel", "MiddleClick", "RightClick", "TrackedDevicePosition",
        "TrackedDeviceOrientation"}},
  };
  // Stops the test on a mismatch, since the loop indexes rows by the asset's map count.
  ASSERT_EQ(asset->Maps().size(), rows.size());
  for (std::size_t m = 0; m < rows.size(); ++m) {
    const InputActionMap& map = *asset->Maps()[m];
    EXPECT_EQ(map.Name(), rows[m].Map);
    std::vector<std::string> names;
    for (auto& action : map.Actions()) names.push_back(action->Name());
    EXPECT_EQ(names, rows[m].Actions) << map.Name();
  }
  InputAction* seek = asset->FindAction("Default/SeekVDO");
  ASSERT_TRUE(seek);
  // A composite and its parts sit side by side in one flat list: entry 0 is the composite and
  // entries 1 and 2 are its parts.
  ASSERT_EQ(seek->Bindings.size(), 3u);
  EXPECT_EQ(seek->Bindings[0].Composite, CompositeKind::Axis1D);
  EXPECT_EQ(seek->Bindings[0].WhichSideWins, 1);
  // The press interaction is read from the composite's own entry, not from a part.
  EXPECT_TRUE(seek->Bindings[0].Press);
  EXPECT_EQ(seek->Bindings[2].Part, "positive");
  InputAction* move = asset->FindAction("VirtualMouse/Move");
  ASSERT_TRUE(move);
  EXPECT_EQ(move->Type(), ActionType::Value);
  EXPECT_TRUE(move->InitialStateCheck);
  ASSERT_EQ(move->Processors.size(), 1u);
  EXPECT_EQ(move->Processors[0].Which, Processor::Kind::StickDeadzone);
  // A bare action name is enough for the lookup; the map prefix is optional.
  EXPECT_EQ(asset->FindAction("Click")->Type(), ActionType::PassThrough);
  // By id too.
  EXPECT_EQ(asset->FindMap("Timeline")->FindAction(asset->FindAction("Timeline/Zoom")->Id()),
            asset->FindAction("Timeline/Zoom"));
}

// Builds an asset with a single map, so errors in it start with maps[0]. The first two arguments
// are the insides of JSON lists, without brackets. The extra text goes in front of "maps" and must
// end with its own comma.
std::string Asset(const std::string& actions, const std::string& bindings, const std::string& extra = "") {
  return R"({"version": 1, "name": "Test", )" + extra + R"("maps": [{"name": "Map", "actions": [)" + actions +
         R"(], "bindings": [)" + bindings + "]}]}";
}
const std::string kButton = R"({"name": "Go", "type": "Button"})";
// A valid binding to the action above, so that a row using both can fail only for the fault it
// adds.
const std::string kBinding = R"({"path": "<Gamepad>/start", "action": "Go"})";

// Faults in the structure of the file, or in an action itself, refuse the whole asset with an
// exception. The test after this one covers faults that cost only a binding.
TEST(InputAssetReader, RefusesABadFileNamingTheFileAndTheElement) {
  struct Row {
    const char* Name;
    std::string Text;
    std::string Error;  // after "bad.json: "
  };
  // The first rows spell out the whole text because their fault lies in the top level or the map;
  // the others go through Asset(). Indexes in the errors count from 0, so the second map of one
  // name is maps[1]. Rows that leave out the version still report their own fault, so a missing
  // version is not what refuses them.
  const std::vector<Row> rows = {
      {"not JSON", "{", "not valid JSON"},
      {"a list at the top", "[]", "expected an object"},
      {"no name", R"({"maps": []})", "name: is missing"},
      {"a later version", R"({"version": 2, "name": "x", "maps": []})", "version: 2 is out of range"},
      {"maps not a list", R"({"name": "x", "maps": {}})", "maps: expected a list"},
      {"a map without actions", R"({"name": "x", "maps": [{"name": "M"}]})", "maps[0].actions: is missing"},
      {"an empty map name", R"({"name": "x", "maps": [{"name": "", "actions": []}]})",
       "maps[0].name: must not be empty"},
      {"two maps of one name", R"({"name": "x", "maps": [{"name": "M", "actions": []}, {"name": "M", "actions": []}]})",
       "maps[1].name: a second map named \"M\""},
      {"an unknown action type", Asset(R"({"name": "Go", "type": "Toggle"})", ""),
       "maps[0].actions[0].type: unknown action type \"Toggle\""},
      {"an action without type", Asset(R"({"name": "Go"})", ""), "maps[0].actions[0].type: is missing"},
      {"two actions of one name", Asset(kButton + "," + kButton, ""),
       "maps[0].actions[1].name: a second action named \"Go\""},
      {"initialStateCheck not a bool", Asset(R"({"name": "Go", "type": "Value", "initialStateCheck": 1})", ""),
       "maps[0].actions[0].initialStateCheck: expected true or false"},
      {"an unknown processor on an action", Asset(R"({"name": "Go", "type": "Value", "processors": "Squash"})", ""),
       "maps[0].actions[0]: unknown processor \"Squash\""},
      {"a bad dead zone",
       Asset(R"j({"name": "Go", "type": "Value", "processors": "StickDeadzone(min=0.9,max=0.1)"})j", ""),
       "maps[0].actions[0].processors: StickDeadzone needs 0 <= min < max"},
      {"a dead zone bound that is no number",
       Asset(R"j({"name": "Go", "type": "Value", "processors": "StickDeadzone(min=abc)"})j", ""),
       "maps[0].actions[0].processors: parameter min of StickDeadzone has a bad value \"abc\""},
      {"unbalanced parentheses",
       Asset(R"({"name": "Go", "type": "Button", "interactions": "Press(pressPoint=0.5"})", ""),
       "maps[0].actions[0].interactions: unbalanced parentheses"},
      {"a press point out of range",
       Asset(R"j({"name": "Go", "type": "Button", "interactions": "Press(pressPoint=2)"})j", ""),
       "maps[0].actions[0].interactions: pressPoint of Press must be"},
      {"a press behaviour not supported",
       Asset(R"j({"name": "Go", "type": "Button", "interactions": "Press(behavior=2)"})j", ""),
       "maps[0].actions[0].interactions: Press behavior 2 is not supported"},
      {"a binding to a missing action", Asset(kButton, R"({"path": "<Gamepad>/start", "action": "Stop"})"),
       "maps[0].bindings[0].action: the map has no action \"Stop\""},
      {"a binding without a path", Asset(kButton, R"({"action": "Go"})"), "maps[0].bindings[0].path: is missing"},
      {"a path that is no string", Asset(kButton, R"({"path": 3, "action": "Go"})"),
       "maps[0].bindings[0].path: expected a string"},
      {"a part before any composite",
       Asset(kButton, R"({"name": "up", "path": "<Keyboard>/w", "action": "Go", "isPartOfComposite": true})"),
       "maps[0].bindings[0]: a composite part without its composite"},
      {"a part naming another action",
       Asset(kButton + R"(, {"name": "Other", "type": "Button"})",
             R"({"path": "2DVector", "action": "Go", "isComposite": true},
                {"name": "up", "path": "<Keyboard>/w", "action": "Other", "isPartOfComposite": true})"),
       "maps[0].bindings[1].action: a part of a composite of \"Go\" names another action"},
      {"a composite that is also a part",
       Asset(kButton, R"({"path": "2DVector", "action": "Go", "isComposite": true, "isPartOfComposite": true})"),
       "maps[0].bindings[0]: a binding cannot be a composite and a part at once"},
      {"a bad composite parameter",
       Asset(kButton, R"j({"path": "2DVector(mode=7)", "action": "Go", "isComposite": true})j"),
       "maps[0].bindings[0]: bad parameter mode=7 of composite 2DVector"},
      {"groups not a string", Asset(kButton, R"({"path": "<Gamepad>/start", "action": "Go", "groups": []})"),
       "maps[0].bindings[0].groups: expected a string"},
      {"control schemes not a list", Asset(kButton, kBinding, R"("controlSchemes": {}, )"),
       "controlSchemes: expected a list"},
  };
  for (const Row& row : rows) {
    try {
      ReadInputActionAsset(row.Text, "bad.json");
      // Reached only when the bad text was accepted. The loop then goes on, so one run reports
      // every failing row.
      ADD_FAILURE() << row.Name << ": loaded";
    } catch (const Engine::Json::ReadError& e) {
      const std::string what = e.what();
      // rfind with position 0 can match only at the very start, which makes this a starts-with
      // check: the file name has to lead the message.
      EXPECT_EQ(what.rfind("bad.json: ", 0), 0u) << row.Name << ": " << what;
      // Searched for anywhere, because some rows give only the beginning of the message, such as
      // "pressPoint of Press must be".
      EXPECT_NE(what.find(row.Error), std::string::npos) << row.Name << ": " << what;
    }
  }
}

// An unknown processor refuses the file when it stands on an action, but on a binding it costs
// only that binding. The asset still loads and the loss is logged.
TEST(InputAssetReader, DropsABindingItCannotUseWithAWarningNamingIt) {
  struct Row {
    const char* Name;
    std::string Bindings;
    // Entries left on Move, where a composite and each of its parts count separately.
    std::size_t Kept;
    std::string Warning;
  };
  // Three usable entries: the composite and two parts. With a bad fourth part appended, the row
  // below expects these 3 to stay.
  const std::string composite = R"({"name": "WASD", "path": "2DVector", "action": "Move", "isComposite": true},
      {"name": "up", "path": "<Keyboard>/w", "action": "Move", "isPartOfComposite": true},
      {"name": "down", "path": "<Keyboard>/s", "action": "Move", "isPartOfComposite": true})";
  // In the "Circle" row the composite goes and takes its "up" part along, because a part means
  // nothing alone. The stick binding after them is independent and stays, hence 1.
  const std::vector<Row> rows = {
      {"a path that is no path", R"({"path": "Keyboard/w", "action": "Move"})", 0,
       "maps[0].bindings[0]: binding \"Keyboard/w\" of Map/Move dropped"},
      {"an unknown processor", R"({"path": "<Gamepad>/leftStick", "action": "Move", "processors": "Squash"})", 0,
       "unknown processor \"Squash\""},
      {"an unknown interaction", R"({"path": "<Gamepad>/leftStick", "action": "Move", "interactions": "Hold"})", 0,
       "unknown interaction \"Hold\""},
      {"an unknown composite drops its parts too",
       R"({"path": "Circle", "action": "Move", "isComposite": true},
          {"name": "up", "path": "<Keyboard>/w", "action": "Move", "isPartOfComposite": true},
          {"path": "<Gamepad>/leftStick", "action": "Move"})",
       1, "unknown composite \"Circle\""},
      {"an unknown part",
       composite + R"(, {"name": "sideways", "path": "<Keyboard>/q", "action": "Move", "isPartOfComposite": true})", 3,
       "unknown composite part \"sideways\""},
  };
  for (const Row& row : rows) {
    // A fresh capture for each row, so a warning from an earlier row cannot satisfy a later one.
    TestSupport::LogCapture log;
    auto asset = ReadInputActionAsset(Asset(R"({"name": "Move", "type": "Value"})", row.Bindings), "drop.json");
    ASSERT_TRUE(asset) << row.Name;
    EXPECT_EQ(asset->FindAction("Move")->Bindings.size(), row.Kept) << row.Name;
    // The file name and the reason are looked for separately, since most rows give only the
    // reason.
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Warning, "drop.json: ")) << row.Name;
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Warning, row.Warning)) << row.Name;
  }
}

// A well-formed path to a device that is not present is no fault, so both bindings are kept
// without a warning. They simply find no control to match. The groups text may also begin with a
// semicolon.
TEST(InputAssetReader, BindingsToDevicesThisMachineLacksLoadAndMatchNothing) {
  TestSupport::LogCapture log;
  auto asset = ReadInputActionAsset(Asset(R"({"name": "Go", "type": "PassThrough"})",
                                          R"({"path": "<Pen>/press", "action": "Go", "groups": ";Mouse & Keyboard"},
               {"path": "<XRController>/devicePosition", "action": "Go", "groups": "XR"})"),
                                    "pen.json");
  ASSERT_TRUE(asset);
  EXPECT_EQ(asset->FindAction("Go")->Bindings.size(), 2u);
  // Zero warnings is the point here: an asset written for many devices should not fill the log on
  // a machine that has few of them.
  EXPECT_EQ(log.Count(Engine::LogLevel::Warning), 0);
}

// Unlike ReadInputActionAsset, which throws, loading from a path returns null on failure. It
// writes the reason to the optional error string and logs it as well, so a caller that passes no
// string still leaves a trace.
TEST(InputAssetReader, AMissingFileIsAnErrorNamingIt) {
  TestSupport::LogCapture log;
  std::string error;
  EXPECT_FALSE(LoadInputActionAsset("/nonexistent/Input.json", &error));
  EXPECT_NE(error.find("/nonexistent/Input.json"), std::string::npos) << error;
  EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "/nonexistent/Input.json"));
}

}  // namespace
