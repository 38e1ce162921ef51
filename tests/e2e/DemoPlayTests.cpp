// tests/e2e/demo.script plays the shipped demo story from a fresh data folder, the video packs
// of scripts/make-media downloaded from halfday-packserver on a free port and its sounds laid
// into a copy of the assets; the event log equals tests/fixtures/e2e/demo.log
// (HALFDAY_UPDATE_GOLDEN=1 rewrites it). Headless, and once in a real window under Xvfb, where
// the script's screenshots are compared with tests/fixtures/e2e/NAME.png (HALFDAY_UPDATE_GOLDEN=1
// rewrites those too).
#include "tests/support/ChildProcess.h"
#include "tests/support/ScreenshotMatch.h"

#include <gtest/gtest.h>

#include <signal.h>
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

std::string ReadAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

pid_t Spawn(std::vector<std::string> args, posix_spawn_file_actions_t* actions) {
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawn(&pid, argv[0], actions, nullptr, argv.data(), environ) != 0) pid = -1;
  return pid;
}

// halfday-packserver on a port of its own choosing, which it tells on its first line.
class PackServer {
 public:
  explicit PackServer(const fs::path& root) {
    int fds[2];
    if (::pipe(fds) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    _pid = Spawn({HALFDAY_PACKSERVER_BINARY, "--root", root.string(), "--port", "0"}, &actions);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    std::string line;
    char c = 0;
    while (_pid > 0 && ::read(fds[0], &c, 1) == 1 && c != '\n') line += c;
    ::close(fds[0]);
    const auto at = line.find("http://");
    if (at != std::string::npos) _url = line.substr(at);
  }
  ~PackServer() {
    if (_pid <= 0) return;
    ::kill(_pid, SIGTERM);
    ::waitpid(_pid, nullptr, 0);
  }
  PackServer(const PackServer&) = delete;
  PackServer& operator=(const PackServer&) = delete;

  // "http://127.0.0.1:PORT/", or empty when it did not start.
  const std::string& Url() const { return _url; }

 private:
  pid_t _pid = -1;
  std::string _url;
};

const fs::path kGoldenFolder = fs::path(HALFDAY_TEST_FIXTURES_DIR) / "e2e";
const fs::path kScript = fs::path(HALFDAY_E2E_DIR) / "demo.script";

bool UpdatingGolden() { return std::getenv("HALFDAY_UPDATE_GOLDEN") != nullptr; }

// The executable `name` on the PATH, or empty.
fs::path FindOnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::istringstream folders(path ? path : "");
  for (std::string folder; std::getline(folders, folder, ':');) {
    const fs::path file = fs::path(folder) / name;
    if (!folder.empty() && ::access(file.c_str(), X_OK) == 0) return file;
  }
  return {};
}

struct DemoRun {
  bool Succeeded = false;  // exit status 0
  std::string Events;      // the event log
  std::string Said;        // the game's output and errors
  fs::path Log;
};

// Plays the demo script in a fresh folder `box`: the game's arguments after `launcher` (what
// starts it: the game itself, or a display server's runner with the game) and before `extra`.
DemoRun PlayDemo(const fs::path& box, std::vector<std::string> launcher, const std::vector<std::string>& extra) {
  DemoRun run;
  const fs::path packs = fs::path(HALFDAY_E2E_MEDIA_DIR) / "packs";
  if (!fs::exists(packs / "videos_zip_manifest.json")) {
    ADD_FAILURE() << "scripts/make-media makes " << packs;
    return run;
  }
  PackServer server(packs);
  if (server.Url().empty()) {
    ADD_FAILURE() << "halfday-packserver did not start";
    return run;
  }
  fs::remove_all(box);
  fs::create_directories(box);
  // The game reads its sounds from its assets: the made voices, music and effects laid in as
  // audio/, as scripts/play runs it.
  const fs::path assets = box / "assets";
  fs::copy(HALFDAY_TEST_ASSETS_DIR, assets, fs::copy_options::recursive);
  fs::copy(fs::path(HALFDAY_E2E_MEDIA_DIR) / "audio", assets / "audio", fs::copy_options::recursive);
  run.Log = box / "events.log";
  const fs::path output = box / "output.txt";
  const std::vector<std::string> played = {"--script",       kScript.string(),
                                           "--event-log",    run.Log.string(),
                                           "--assets-dir",   assets.string(),
                                           "--data-dir",     (box / "data").string(),
                                           "--manifest-url", server.Url() + "videos_zip_manifest.json"};
  std::vector<std::string> args = std::move(launcher);
  args.insert(args.end(), played.begin(), played.end());
  args.insert(args.end(), extra.begin(), extra.end());
  const pid_t game = TestSupport::SpawnProcessTo(args, output);
  if (game <= 0) {
    ADD_FAILURE() << args.front() << " did not start";
    return run;
  }
  int status = 0;
  ::waitpid(game, &status, 0);
  fs::remove_all(box / "data");  // the downloaded videos
  fs::remove_all(assets);
  run.Events = ReadAll(run.Log);
  run.Said = ReadAll(output);
  run.Succeeded = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  EXPECT_TRUE(run.Succeeded) << run.Said.substr(run.Said.size() > 4000 ? run.Said.size() - 4000 : 0)
                             << "\nthe log: " << run.Log;
  return run;
}

void ExpectGoldenLog(const DemoRun& run) {
  const fs::path golden = kGoldenFolder / "demo.log";
  if (UpdatingGolden()) std::ofstream(golden, std::ios::binary) << run.Events;
  const std::string expected = ReadAll(golden);
  if (run.Events == expected) return;
  // The first line that differs says more than two whole logs.
  std::istringstream got(run.Events), want(expected);
  std::string a, b;
  int line = 0;
  while (true) {
    ++line;
    const bool more = static_cast<bool>(std::getline(got, a)), wanted = static_cast<bool>(std::getline(want, b));
    if (!more && !wanted) break;
    if (!more || !wanted || a != b) {
      ADD_FAILURE() << "the log differs from " << golden << " at line " << line
                    << "\n  run:    " << (more ? a.substr(0, 300) : "(the log ends)")
                    << "\n  golden: " << (wanted ? b.substr(0, 300) : "(the golden ends)")
                    << "\nthe run's log: " << run.Log << "\nHALFDAY_UPDATE_GOLDEN=1 rewrites the golden";
      break;
    }
  }
}

// The names of the script's screenshot lines, in order.
std::vector<std::string> ScreenshotNames() {
  std::istringstream lines(ReadAll(kScript));
  std::vector<std::string> names;
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    std::string verb, name;
    if (words >> verb >> name && verb == "screenshot") names.push_back(name);
  }
  return names;
}

TEST(DemoPlay, TheDemoScriptPlaysTheStoryToItsEndAndItsLogMatchesTheGolden) {
  const fs::path box = fs::temp_directory_path() / ("halfday-e2e-demo-" + std::to_string(::getpid()));
  const DemoRun run = PlayDemo(box, {HALFDAY_BINARY, "--headless"}, {});
  ExpectGoldenLog(run);
  if (!HasFailure()) fs::remove_all(box);
}

// The same script in an X window on SDL's own renderer: the same story, so the same log, and the
// frames it names as drawn. A picture is taken at a step, so on the virtual clock and after the
// frame's video decodes: the same pixels on every run.
TEST(DemoPlay, InARealWindowTheScriptsScreenshotsMatchTheStoredPictures) {
#ifdef HALFDAY_SANITIZE
  GTEST_SKIP() << "the X libraries keep allocations until exit, which the leak checker reports";
#endif
  const fs::path xvfbRun = FindOnPath("xvfb-run"), env = FindOnPath("env");
  if (xvfbRun.empty()) GTEST_SKIP() << "xvfb-run is not installed (scripts/setup installs it)";
  ASSERT_FALSE(env.empty());
  const std::vector<std::string> names = ScreenshotNames();
  ASSERT_FALSE(names.empty()) << kScript << " takes no screenshot";

  const fs::path box = fs::temp_directory_path() / ("halfday-e2e-window-" + std::to_string(::getpid()));
  const fs::path shots = box / "screenshots";
  const DemoRun run = PlayDemo(
      box, {xvfbRun.string(), "-a", "-s", "-screen 0 1280x720x24", env.string(), "SDL_VIDEODRIVER=x11", HALFDAY_BINARY},
      {"--screenshots", shots.string()});
  ASSERT_TRUE(run.Succeeded);
  ExpectGoldenLog(run);
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    const fs::path shot = shots / (name + ".png"), reference = kGoldenFolder / (name + ".png");
    const auto pixels = Engine::LoadPng(shot);
    if (!pixels) {
      ADD_FAILURE() << "the run took no screenshot " << shot;
      continue;
    }
    if (UpdatingGolden()) fs::copy_file(shot, reference, fs::copy_options::overwrite_existing);
    else TestSupport::MatchesReference(*pixels, reference);
  }
  if (!HasFailure()) fs::remove_all(box);
}

}  // namespace
