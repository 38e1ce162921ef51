#pragma once
// A play script: what a player does, one step a line, played on the virtual clock by
// ScriptRunner. The syntax is in docs/E2E_SCRIPTS.md. Reading checks every line, so a script
// with a typo fails before anything runs, naming the line.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Halfday::Script {

enum class StepKind {
  Click,       // mouse: onto the object, press, release
  Touch,       // finger 0: down on the object, up
  Drag,        // mouse: pressed at a screen point, moved by a distance over frames, released
  Pad,         // the object selected, then the pad's south button pressed and released
  Key,         // a keyboard key pressed and released
  Button,      // a gamepad button pressed and released
  Wait,        // virtual seconds
  WaitEvent,   // a hub event, within a limit
  WaitScreen,  // a screen taken from the pool, within a limit
  Screenshot,
  Expect,      // a check of one object: its text, locked, shown or hidden
};

struct Step {
  int Line = 0;
  StepKind Kind = StepKind::Wait;
  std::string Argument;  // object path, control, event, screen or picture name
  double Seconds = 0;    // the wait, or the limit of a conditional wait
  // A drag: where it starts and how far it goes (screen pixels, y up), over how many frames.
  float X = 0, Y = 0, DX = 0, DY = 0;
  int Frames = 0;
  std::string Value;     // a conditional wait for an event: the value it must carry, if any;
                         // a check: what it looks at (text, locked, shown, hidden)
  std::string Expected;  // a text check: the text the object must show
  std::string Text;      // the line as written, for messages
};

struct PlayScript {
  std::string FileName;
  std::vector<Step> Steps;
  // "<file>:<line>"
  std::string Where(const Step& step) const;
};

// nullopt with error "<file>:<line>: <what>" on the first bad line.
std::optional<PlayScript> ReadPlayScript(std::string_view text, std::string fileName, std::string& error);
std::optional<PlayScript> LoadPlayScript(const std::filesystem::path& file, std::string& error);

}  // namespace Halfday::Script
