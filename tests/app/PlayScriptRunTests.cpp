// `halfday --script` over a copy of the assets whose start-up scene also holds a probe canvas
// (tests/fixtures/e2e/Probe.json: a button that switches the language, a locked one and a
// hidden one) with the menu's event system and virtual mouse: the log against its golden
// file, each kind of press reaching the button, and each way a run fails naming the line.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

const fs::path kFixtures = fs::path(HALFDAY_TEST_FIXTURES_DIR) / "e2e";

std::string ReadAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteAll(const fs::path& file, const std::string& text) { std::ofstream(file, std::ios::binary) << text; }

struct Result {
  int exitCode = -1;
  std::string output;  // stdout and stderr
  std::string log;     // the event log
};

class PlayScriptRun : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    _assets = fs::temp_directory_path() / ("halfday-playscript-assets-" + std::to_string(::getpid()));
    fs::remove_all(_assets);
    fs::copy(HALFDAY_TEST_ASSETS_DIR, _assets, fs::copy_options::recursive);
    json starter = json::parse(ReadAll(_assets / "scenes/Starter.json"));
    const json menu = json::parse(ReadAll(_assets / "scenes/MainMenu.json"));
    starter["objects"].push_back(json::parse(ReadAll(kFixtures / "Probe.json")));
    for (const auto& object : menu["objects"])
      if (object["name"] == "EventSystem" || object["name"] == "VirtualMouse") starter["objects"].push_back(object);
    WriteAll(_assets / "scenes/Starter.json", starter.dump());
  }
  static void TearDownTestSuite() { fs::remove_all(_assets); }

  void SetUp() override {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    _box = fs::temp_directory_path() /
           ("halfday-playscript-" + std::to_string(::getpid()) + "-" + test->name());
    fs::remove_all(_box);
    fs::create_directories(_box);
  }
  void TearDown() override { fs::remove_all(_box); }

  // Plays the script from a fresh data folder.
  Result Play(const std::string& script, const std::string& name = "probe", const fs::path& screenshots = {}) {
    static int run = 0;
    const fs::path folder = _box / std::to_string(++run);
    fs::create_directories(folder);
    const fs::path scriptFile = folder / (name + ".script");
    WriteAll(scriptFile, script);
    const fs::path logFile = folder / "events.log", outputFile = folder / "output.txt";
    std::vector<std::string> args = {HALFDAY_BINARY, "--headless", "--script", scriptFile.string(),
                                     "--event-log", logFile.string(), "--assets-dir", _assets.string(),
                                     "--data-dir", (folder / "data").string()};
    if (!screenshots.empty()) args.insert(args.end(), {"--screenshots", screenshots.string()});
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, HALFDAY_BINARY, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    Result result;
    EXPECT_EQ(spawned, 0) << HALFDAY_BINARY;
    if (spawned != 0) return result;
    int status = 0;
    waitpid(pid, &status, 0);
    result.output = ReadAll(outputFile);
    result.log = ReadAll(logFile);
    EXPECT_TRUE(WIFEXITED(status)) << "the game did not exit normally\n" << result.output;
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
  }

  static inline fs::path _assets;
  fs::path _box;
};

TEST_F(PlayScriptRun, TheLogOfTheStartUpAndAClickIntoPlayMatchesItsGoldenFile) {
  const Result result = Play(ReadAll(kFixtures / "probe.script"));
  ASSERT_EQ(result.exitCode, 0) << result.output;
  const fs::path golden = kFixtures / "probe.log";
  if (std::getenv("HALFDAY_UPDATE_GOLDEN")) WriteAll(golden, result.log);
  EXPECT_EQ(result.log, ReadAll(golden)) << "HALFDAY_UPDATE_GOLDEN=1 rewrites " << golden;
}

TEST_F(PlayScriptRun, TwoRunsOfOneScriptGiveTheSameLog) {
  const std::string script = ReadAll(kFixtures / "probe.script");
  const Result first = Play(script), second = Play(script);
  ASSERT_EQ(first.exitCode, 0) << first.output;
  ASSERT_EQ(second.exitCode, 0) << second.output;
  EXPECT_EQ(first.log, second.log);
}

// A mouse click, a tap and a pad press each reach the button, whose language switch stops the
// music on its way to reloading play.
TEST_F(PlayScriptRun, EachKindOfPressReachesTheNamedButton) {
  for (const char* press : {"click", "touch", "pad"}) {
    SCOPED_TRACE(press);
    const Result result = Play(std::string("wait event OnloadCoreSceneComplete within 5\n") + press +
                               " Probe/Change\nwait event OnMusicStop within 1\n");
    EXPECT_EQ(result.exitCode, 0) << result.output;
  }
}

// New Game into play until the map has pinned the overlays, then the run ends: neither the way
// in nor the quit right after it logs an error (the map torn down with the app once handed the
// overlays a hide timer with no frame loop left to run it).
TEST_F(PlayScriptRun, ARunIntoPlayAndItsQuitLogNoError) {
  const Result result = Play(
      "wait event OnloadCoreSceneComplete within 5\n"
      "wait screen MainMenu2 within 30\n"
      "wait 1\n"
      "click NewGameBtn\n"
      "wait screen UIDaySelector within 30\n"
      "wait event OnForceShow within 5\n");
  ASSERT_EQ(result.exitCode, 0) << result.output;
  EXPECT_NE(result.log.find("event OnForceShow"), std::string::npos) << result.log;
  EXPECT_EQ(result.output.find("[error]"), std::string::npos) << result.output;
}

// Checks that hold let the run go on.
TEST_F(PlayScriptRun, ChecksOfTheProbeThatHoldPass) {
  const Result result = Play(
      "wait event OnloadCoreSceneComplete within 5\n"
      "expect locked Probe/Locked\n"
      "expect shown Probe/Change\n"
      "expect hidden Probe/Hidden\n"
      "click Probe/Change\n"
      "wait event OnMusicStop within 1\n");
  EXPECT_EQ(result.exitCode, 0) << result.output;
}

TEST_F(PlayScriptRun, AFailedStepStopsTheRunNamingItsLine) {
  struct Case {
    const char* step;
    const char* message;
  } cases[] = {
      {"click Probe/Nothing", "probe.script:3: click Probe/Nothing: there is no object Probe/Nothing"},
      {"touch Probe/Hidden", "probe.script:3: touch Probe/Hidden: the target Probe/Hidden is inactive"},
      {"click Probe/Locked", "probe.script:3: click Probe/Locked: the target Probe/Locked is not interactable"},
      {"pad Probe/Locked", "the target Probe/Locked is not interactable"},
      {"key nosuchkey", "probe.script:3: key nosuchkey: the Keyboard has no control \"nosuchkey\""},
      {"wait event OnGameStart within 2",
       "probe.script:3: wait event OnGameStart within 2: no event OnGameStart within 2 s"},
      {"wait screen UIDaySelector within 0.5", "no screen UIDaySelector within 0.5 s"},
      {"wait event OnTextLanguageChanged ZHANT within 1", "no event OnTextLanguageChanged ZHANT within 1 s"},
      {"expect locked Probe/Change",
       "probe.script:3: expect locked Probe/Change: the target Probe/Change is not locked"},
      {"expect shown Probe/Hidden", "the target Probe/Hidden is inactive"},
      {"expect hidden Probe/Locked", "the target Probe/Locked is shown"},
      {"expect hidden Probe/Nothing", "there is no object Probe/Nothing"},
      {"expect text Probe/Change Go", "the target Probe/Change has no text"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.step);
    const Result result =
        Play(std::string("# the core scenes first\nwait event OnloadCoreSceneComplete within 5\n") + c.step +
             "\nwait 1\n");
    EXPECT_EQ(result.exitCode, 1) << result.output;
    EXPECT_NE(result.output.find(c.message), std::string::npos) << result.output;
    // The log still comes out, ending with the failure, and the step after it never ran.
    EXPECT_NE(result.log.find(" failed "), std::string::npos) << result.log;
    EXPECT_NE(result.log.find(c.message), std::string::npos) << result.log;
    EXPECT_EQ(result.log.find("step 4 wait 1"), std::string::npos) << result.log;
  }
}

// Headless, the picture is the null renderer's blank frame, but at the screen's size.
TEST_F(PlayScriptRun, ScreenshotsLandAsPicturesOfTheScreenOnlyWhenAFolderIsGiven) {
  const std::string script = "wait 0.2\nscreenshot logo\nwait 0.1\nscreenshot logo-later\n";
  const fs::path folder = _box / "shots";
  ASSERT_EQ(Play(script, "probe", folder).exitCode, 0);
  for (const char* name : {"logo.png", "logo-later.png"}) {
    const std::string png = ReadAll(folder / name);
    ASSERT_GT(png.size(), 24u) << name;
    EXPECT_EQ(png.substr(1, 3), "PNG") << name;
    auto be32 = [&](std::size_t at) {
      return (unsigned(std::uint8_t(png[at])) << 24) | (unsigned(std::uint8_t(png[at + 1])) << 16) |
             (unsigned(std::uint8_t(png[at + 2])) << 8) | unsigned(std::uint8_t(png[at + 3]));
    };
    EXPECT_EQ(be32(16), 1280u) << name;
    EXPECT_EQ(be32(20), 720u) << name;
  }
  const Result without = Play(script);
  EXPECT_EQ(without.exitCode, 0);
  EXPECT_EQ(without.output.find("screenshot"), std::string::npos) << without.output;
}

TEST_F(PlayScriptRun, AScriptWithABadLineIsRefusedBeforeTheGameStarts) {
  const Result result = Play("wait 1\nwait for the menu\n");
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_NE(result.output.find("probe.script:2: expected \"wait SECONDS\""), std::string::npos) << result.output;
  EXPECT_EQ(result.output.find("Ran "), std::string::npos) << result.output;
}

}  // namespace
