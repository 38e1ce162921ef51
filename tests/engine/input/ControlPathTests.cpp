/*
 * Tests the text paths that bindings use to pick controls. Matches() parses a path, builds a lone
 * device of one kind and collects the names of the controls the path accepts, so no input system
 * or runtime is needed. The table test compares those lists, while the other tests cover texts the
 * parser must refuse and the wildcard matcher on its own.
 */
#include "engine/input/ControlPath.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Engine::Input::ControlPath;
using Engine::Input::DeviceKind;
using Engine::Input::InputDevice;

// The names of the controls a path matches on a device of the kind.
std::vector<std::string> Matches(const char* path, DeviceKind kind) {
  auto parsed = ControlPath::Parse(path);
  EXPECT_TRUE(parsed) << path;
  std::vector<std::string> names;
  // The EXPECT above records a failure but does not stop, so a path that did not parse must leave
  // before it is dereferenced.
  if (!parsed) return names;
  InputDevice device(kind, "device");
  for (const auto& control : device.Controls())
    if (parsed->Matches(device, control)) names.push_back(control.Name);
  return names;
}

TEST(ControlPath, MatchesByLayoutNameWildcardAndUsage) {
  struct Row {
    const char* Path;
    DeviceKind Kind;
    std::vector<std::string> Names;
  };
  const std::vector<Row> rows = {
      {"<Gamepad>/buttonSouth", DeviceKind::Gamepad, {"buttonSouth"}},
      {"<gamepad>/BUTTONSOUTH", DeviceKind::Gamepad, {"buttonSouth"}},
      {"<Gamepad>/buttonSouth", DeviceKind::Joystick, {}},
      {"<Touchscreen>/Press", DeviceKind::Touchscreen, {"press"}},
      {"<Pointer>/position", DeviceKind::Mouse, {"position"}},
      {"<Pointer>/position", DeviceKind::Touchscreen, {"position"}},
      {"<Pointer>/position", DeviceKind::Keyboard, {}},
      {"<Pen>/press", DeviceKind::Touchscreen, {}},
      {"<Touchscreen>/touch*/position",
       DeviceKind::Touchscreen,
       {"touch0/position", "touch1/position", "touch2/position", "touch3/position", "touch4/position",
        "touch5/position", "touch6/position", "touch7/position", "touch8/position", "touch9/position"}},
      {"<Touchscreen>/touch1/press", DeviceKind::Touchscreen, {"touch1/press"}},
      {"<Touchscreen>/touch1", DeviceKind::Touchscreen, {"touch1"}},
      {"*/{Cancel}", DeviceKind::Keyboard, {"escape"}},
      {"*/{Cancel}", DeviceKind::Gamepad, {"buttonEast"}},
      {"*/{cancel}", DeviceKind::Mouse, {}},
      {"*/{Submit}", DeviceKind::Keyboard, {"enter", "numpadEnter"}},
      {"*/{Submit}", DeviceKind::Gamepad, {"buttonSouth"}},
      {"<Gamepad>/dpad", DeviceKind::Gamepad, {"dpad"}},
      {"<Gamepad>/dpad/up", DeviceKind::Gamepad, {"dpad/up"}},
      {"<Joystick>/stick/left", DeviceKind::Joystick, {"stick/left"}},
      {"*/leftStick", DeviceKind::Gamepad, {"leftStick"}},
  };
  for (const Row& row : rows) EXPECT_EQ(Matches(row.Path, row.Kind), row.Names) << row.Path;
}

TEST(ControlPath, RefusesWhatIsNoPath) {
  for (const char* text : {"", "Gamepad/start", "<Gamepad>", "<Gamepad>/", "<Gamepad/start", "<>/start",
                           "<Gamepad>/{Cancel", "*/{}", "<Gamepad>//start", "<Gamepad>/start/"}) {
    std::string error;
    EXPECT_FALSE(ControlPath::Parse(text, &error)) << text;
    // The message has to quote the refused text, so that a bad binding can be found in its file.
    EXPECT_NE(error.find(text), std::string::npos) << error;
  }
}

TEST(GlobMatch, StarMatchesAnyRunIgnoringCase) {
  EXPECT_TRUE(Engine::Input::GlobMatch("touch*", "Touch12"));
  EXPECT_TRUE(Engine::Input::GlobMatch("*", ""));
  // The first star can take "X" and the second "Yb", which leaves the "c" for the end. Stopping at
  // the first "b" after "Y" must not end the search.
  EXPECT_TRUE(Engine::Input::GlobMatch("a*b*c", "aXbYbc"));
  EXPECT_FALSE(Engine::Input::GlobMatch("a*b*c", "aXbYbd"));
  // Without a star the whole text has to match; a matching beginning is not enough.
  EXPECT_FALSE(Engine::Input::GlobMatch("touch", "touch0"));
}

}  // namespace
