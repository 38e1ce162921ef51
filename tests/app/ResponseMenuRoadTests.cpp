// `halfday --script` from the start-up to the first response menu and through it, as a player
// goes: the shipped assets with the story of tests/fixtures/gameplay laid over them (its
// database, two clip timelines, their loader data; the clips made by ffmpeg into the data
// folder), a new game, Teyra picked on the map, clip A up to its menu, then one response pressed
// by each device; the locked one takes no press.
#include "tests/engine/video/VideoTestSupport.h"
#include "tests/support/ChildProcess.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Up to the open menu of clip A (the lock is hidden while it is open).
constexpr const char* kToTheMenu = R"(wait event OnloadCoreSceneComplete within 10
wait screen MainMenu2 within 30
wait 1
click NewGameBtn
wait screen UIDaySelector within 10
wait 2
click Room_ClassRoom/Button_Teyra
wait event OnClipUpdated Teyra_Day1_A within 10
wait event OnHideLock true within 5
)";

class ResponseMenuRoad : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    _root = new VideoTests::TempFolder();
    const fs::path shipped = HALFDAY_TEST_ASSETS_DIR;
    const fs::path story = fs::path(HALFDAY_TEST_FIXTURES_DIR) / "gameplay" / "assets";
    const fs::path assets = *_root / "assets";
    fs::copy(shipped, assets, fs::copy_options::recursive);
    for (const char* part : {"dialogue", "timelines", "localization/strings", "resources/LoaderData"})
      fs::copy(story / part, assets / part, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    auto catalog = nlohmann::json::parse(ReadAll(assets / "content" / "catalog.json"));
    for (const char* clip : {"Teyra_Day1_A", "Teyra_Day1_B"})
      catalog["entries"].push_back({{"key", clip}, {"type", "data"}, {"path", std::string("timelines/") + clip + ".json"},
                                    {"labels", {"Teyra_Day1"}}});
    std::ofstream(assets / "content" / "catalog.json") << catalog.dump();
    for (const char* clip : {"Teyra_Day1_A.mp4", "Teyra_Day1_B.mp4"}) VideoTests::MakeCounterClip(*_root, clip, 2.0, true);
  }
  static void TearDownTestSuite() {
    delete _root;
    _root = nullptr;
  }

  // Plays the script from a fresh data folder holding the clips; the exit status.
  int Play(const std::string& name, const std::string& script) {
    const fs::path folder = *_root / name;
    const fs::path videos = folder / "data" / "Videos" / "Teyra";
    fs::create_directories(videos);
    for (const char* clip : {"Teyra_Day1_A.mp4", "Teyra_Day1_B.mp4"}) fs::copy_file(*_root / clip, videos / clip);
    const fs::path scriptFile = folder / "road.script";
    std::ofstream(scriptFile) << script;
    log = folder / "events.log";
    const pid_t pid = TestSupport::SpawnProcess({HALFDAY_BINARY, "--headless", "--script", scriptFile.string(),
                                                 "--event-log", log.string(), "--assets-dir", (*_root / "assets").string(),
                                                 "--data-dir", (folder / "data").string()},
                                                {}, /*quiet=*/true);
    EXPECT_GT(pid, 0);
    if (pid <= 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  static inline VideoTests::TempFolder* _root = nullptr;
  fs::path log;
};

TEST_F(ResponseMenuRoad, EachDevicePressesTheResponseAndTheStoryGoesOn) {
  struct Case {
    const char* device;
    const char* press;
  };
  // "Stay." is the second button and the first that can be picked, where the pad starts.
  const Case cases[] = {
      {"mouse", "click Response2\n"},
      {"touch", "touch Response2\n"},
      {"gamepad", "button dpad/down\nwait 0.2\nbutton buttonSouth\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.device);
    const int status = Play(c.device, std::string(kToTheMenu) + c.press + "wait event OnClipUpdated Teyra_Day1_B within 1\n");
    const std::string events = ReadAll(log);
    EXPECT_EQ(status, 0) << events;
    EXPECT_NE(events.find("event OnClipUpdated \"stayed\""), std::string::npos) << events;
  }
}

TEST_F(ResponseMenuRoad, TheLockedResponseIsShownButTakesNoPress) {
  EXPECT_EQ(Play("locked", std::string(kToTheMenu) + "click Response1\n"), 1);
  const std::string events = ReadAll(log);
  EXPECT_NE(events.find("click Response1: the target Response1 is not interactable"), std::string::npos) << events;
}

}  // namespace
