// The virtual mouse's action file: refusals that name the file and the element and leave the
// virtual mouse inert, and bindings dropped with a warning that names them.
#include "VirtualMouseRig.h"
#include "devices/input/VirtualMouseInput.h"
#include "engine/kernel/Runtime.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Halfday::VirtualMouseInput;
using nlohmann::json;

// Parses the real action file anew on each call, so a test can spoil its copy without touching the
// file or another test's document.
json Shipped() {
  std::ifstream in(fs::path(HALFDAY_TEST_ASSETS_DIR) / "input" / "VirtualMouseInput.json");
  return json::parse(in);
}
// Returns a reference into doc, so changes made through it land in the document that is later
// written out. An unknown name throws instead of quietly adding a map.
json& MapNamed(json& doc, const std::string& name) {
  for (json& map : doc["maps"])
    if (map["name"] == name) return map;
  throw std::runtime_error("no map " + name);
}
// With withBindings false the bindings stay and point at an action that no longer exists, which is
// an error of its own.
void EraseAction(json& map, const std::string& action, bool withBindings) {
  auto& actions = map["actions"];
  actions.erase(std::remove_if(actions.begin(), actions.end(), [&](const json& a) { return a["name"] == action; }),
                actions.end());
  if (!withBindings) return;
  auto& bindings = map["bindings"];
  bindings.erase(
      std::remove_if(bindings.begin(), bindings.end(), [&](const json& b) { return b["action"] == action; }),
      bindings.end());
}

struct InputFileTest : ::testing::Test {
  TestSupport::LogCapture log;
  // The process id keeps test processes that run side by side out of each other's directory.
  fs::path dir = fs::temp_directory_path() / ("halfday-vmi-" + std::to_string(::getpid()));
  // Laid out like the shipped assets, with the file under input, so that dir itself can serve as
  // an assets directory.
  fs::path file = dir / "input" / "VirtualMouseInput.json";

  InputFileTest() { fs::create_directories(dir / "input"); }
  ~InputFileTest() override { fs::remove_all(dir); }
  // The stream is a temporary and closes at the end of the statement, so the text is on disk
  // before anything reads the file.
  void Write(const std::string& text) { std::ofstream(file) << text; }
};

TEST_F(InputFileTest, BadFilesAreRefusedNamingTheFileAndTheElement) {
  struct Row {
    const char* name;
    std::function<std::string()> text;  // nullptr: no file
    std::string element;
  };
  // Each row starts from the shipped document and breaks one thing, so the element named in the
  // error can only be that one. The indices follow the order of the maps in that file: Default is
  // 0, Timeline 1 and VirtualMouse 2.
  const std::vector<Row> rows = {
      {"missing file", nullptr, "VirtualMouseInput.json"},
      {"not JSON", [] { return std::string("{\"maps\": ["); }, "VirtualMouseInput.json"},
      {"a map missing",
       [] {
         json doc = Shipped();
         auto& maps = doc["maps"];
         maps.erase(std::remove_if(maps.begin(), maps.end(), [](const json& m) { return m["name"] == "UINav"; }),
                    maps.end());
         return doc.dump();
       },
       "maps: no map \"UINav\""},
      {"an action missing",
       [] {
         // The bindings go with the action; left in place, they would be a second mistake in the
         // same file.
         json doc = Shipped();
         EraseAction(MapNamed(doc, "VirtualMouse"), "Click", true);
         return doc.dump();
       },
       "maps[2].actions: map \"VirtualMouse\" has no action \"Click\""},
      {"a binding to a missing action",
       [] {
         // Here they stay, so the first binding of the Default map refers to nothing.
         json doc = Shipped();
         EraseAction(MapNamed(doc, "Default"), "Pause", false);
         return doc.dump();
       },
       "maps[0].bindings[0].action"},
      {"actions not a list",
       [] {
         json doc = Shipped();
         MapNamed(doc, "Timeline")["actions"] = "Pan";
         return doc.dump();
       },
       "maps[1].actions"},
  };
  for (const Row& row : rows) {
    // Clears what the row before wrote, so a row without a text really has no file.
    fs::remove(file);
    if (row.text) Write(row.text());
    // The message looked for is the same in each row, so an earlier one must not count for this
    // row.
    log.Clear();
    VirtualMouseInput input(file);
    EXPECT_FALSE(input.Valid()) << row.name;
    EXPECT_FALSE(input.Asset()) << row.name;
    EXPECT_FALSE(input.VirtualMouse().Click) << row.name;
    EXPECT_NE(input.Error().find(file.string()), std::string::npos) << row.name << ": " << input.Error();
    EXPECT_NE(input.Error().find(row.element), std::string::npos) << row.name << ": " << input.Error();
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "the virtual mouse stays inert")) << row.name;
    input.Enable();  // inert: nothing to switch
  }
}

TEST_F(InputFileTest, AnUnknownPathOrProcessorDropsOnlyThatBindingWithAWarning) {
  json doc = Shipped();
  json& vm = MapNamed(doc, "VirtualMouse");
  for (json& binding : vm["bindings"]) {
    // Two different mistakes: a processor that does not exist on one binding, and a path with no
    // closing bracket on the other. Each warning quotes the path as it stands in the file and
    // names the map and the action.
    if (binding["path"] == "<Gamepad>/leftStick") binding["processors"] = "Wobble(x=1)";
    if (binding["path"] == "<Keyboard>/space") binding["path"] = "<Keyboard";
  }
  Write(doc.dump());
  VirtualMouseInput input(file);
  // The file as a whole is still accepted, and the check at the end makes sure that nothing was
  // logged as an error.
  ASSERT_TRUE(input.Valid()) << input.Error();
  EXPECT_TRUE(log.Contains(Engine::LogLevel::Warning, "binding \"<Gamepad>/leftStick\" of VirtualMouse/Move dropped"));
  EXPECT_TRUE(log.Contains(Engine::LogLevel::Warning, "binding \"<Keyboard\" of VirtualMouse/Click dropped"));
  EXPECT_EQ(log.Count(Engine::LogLevel::Error), 0);
}

TEST_F(InputFileTest, AVirtualMouseOverABadFileStaysInert) {
  json doc = Shipped();
  EraseAction(MapNamed(doc, "UINav"), "Submit", true);
  Write(doc.dump());
  Engine::RuntimeOptions options;
  // Points the runtime at the fixture's directory, so the virtual mouse loads the broken file
  // written above.
  options.Application.AssetsDir = dir;
  VirtualMouseTest::Rig rig({.Pad = true, .Runtime = options});
  EXPECT_FALSE(rig.vm->Input()->Valid());
  EXPECT_TRUE(rig.log.Contains(Engine::LogLevel::Error, "has no action \"Submit\""));
  // The three inputs cover the pad, the keyboard and the pointer. With a good file a rig with a
  // gamepad starts in Navigate, so finding Cursor after the d-pad press shows that neither the
  // start nor the press switched anything.
  rig.Press(*rig.pad, "dpad/down");
  rig.Press(*rig.keyboard, "escape");
  rig.MoveMouse({10, 10});
  EXPECT_EQ(rig.vm->CursorState(), Halfday::E_CursorState::Cursor);
  EXPECT_FALSE(rig.module->MoveAction());
}

}  // namespace
