// tests/e2e/demo.script plays the shipped demo story headless from a fresh data folder, the video
// packs of scripts/make-media downloaded from halfday-packserver on a free port and its sounds
// laid into a copy of the assets; the event log
// equals tests/fixtures/e2e/demo.log (HALFDAY_UPDATE_GOLDEN=1 rewrites it).
#include "tests/support/ChildProcess.h"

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

TEST(DemoPlay, TheDemoScriptPlaysTheStoryToItsEndAndItsLogMatchesTheGolden) {
  const fs::path packs = fs::path(HALFDAY_E2E_MEDIA_DIR) / "packs";
  ASSERT_TRUE(fs::exists(packs / "videos_zip_manifest.json")) << "scripts/make-media makes " << packs;
  PackServer server(packs);
  ASSERT_FALSE(server.Url().empty()) << "halfday-packserver did not start";

  const fs::path box = fs::temp_directory_path() / ("halfday-e2e-demo-" + std::to_string(::getpid()));
  fs::remove_all(box);
  fs::create_directories(box);
  // The game reads its sounds from its assets: the made voices, music and effects laid in as
  // audio/, as scripts/play runs it.
  const fs::path assets = box / "assets";
  fs::copy(HALFDAY_TEST_ASSETS_DIR, assets, fs::copy_options::recursive);
  fs::copy(fs::path(HALFDAY_E2E_MEDIA_DIR) / "audio", assets / "audio", fs::copy_options::recursive);
  const fs::path log = box / "events.log", output = box / "output.txt";
  const pid_t game = TestSupport::SpawnProcessTo(
      {HALFDAY_BINARY, "--headless", "--script", (fs::path(HALFDAY_E2E_DIR) / "demo.script").string(), "--event-log",
       log.string(), "--assets-dir", assets.string(), "--data-dir", (box / "data").string(), "--manifest-url",
       server.Url() + "videos_zip_manifest.json"},
      output);
  ASSERT_GT(game, 0) << HALFDAY_BINARY;
  int status = 0;
  ::waitpid(game, &status, 0);
  fs::remove_all(box / "data");  // the downloaded videos
  fs::remove_all(assets);
  const std::string events = ReadAll(log);
  const std::string said = ReadAll(output);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
      << said.substr(said.size() > 4000 ? said.size() - 4000 : 0) << "\nthe log: " << log;

  const fs::path golden = fs::path(HALFDAY_TEST_FIXTURES_DIR) / "e2e" / "demo.log";
  if (std::getenv("HALFDAY_UPDATE_GOLDEN")) std::ofstream(golden, std::ios::binary) << events;
  const std::string expected = ReadAll(golden);
  if (events != expected) {
    // The first line that differs says more than two whole logs.
    std::istringstream got(events), want(expected);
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
                      << "\nthe run's log: " << log << "\nHALFDAY_UPDATE_GOLDEN=1 rewrites the golden";
        break;
      }
    }
  }
  if (!HasFailure()) fs::remove_all(box);
}

}  // namespace
