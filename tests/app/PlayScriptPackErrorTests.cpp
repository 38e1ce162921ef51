// `halfday --script` against halfday-packserver on a free port, serving the demo's packs (one
// zip per pack of assets/source/media.txt, 360p) with one damage per case: each run ends with
// the error a player would see, logged, and neither crashes nor hangs.
#include "tests/engine/zip/ZipFixtures.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/ProcessId.h"
#include "tests/support/WaitUntil.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <signal.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using TestSupport::ReadWhole;
using TestSupport::WriteWhole;

// The media list's clips by pack, in list order.
std::map<std::string, std::vector<std::string>> ClipsByPack() {
  std::map<std::string, std::vector<std::string>> packs;
  std::istringstream list(ReadWhole(fs::path(HALFDAY_TEST_ASSETS_DIR) / "source/media.txt"));
  for (std::string line; std::getline(list, line);) {
    std::istringstream words(line);
    std::string kind, name, pack;
    if (words >> kind >> name >> pack && kind == "clip") packs[pack].push_back(name);
  }
  return packs;
}

std::string ClipBytes(const std::string& clip) {
  std::mt19937 rng(static_cast<std::uint32_t>(std::hash<std::string>{}(clip)));
  std::string bytes(64 * 1024, '\0');
  for (auto& c : bytes) c = static_cast<char>(rng() & 0xff);
  return bytes;
}

// The road from a fresh data folder to the menu after the download: policy, 360p, confirm.
const char* kToTheMenu =
    "wait screen UIPolicy within 30\n"
    "click AcceptBtn\n"
    "wait screen UISelectResolution within 5\n"
    "click Resolution360p\n"
    "wait screen UISelectResolutionConfirm within 5\n"
    "click ConfirmBtn\n"
    "wait screen MainMenu2 within 60\n";

struct Damage {
  const char* name;
  // Damages the served packs.
  std::function<void(const fs::path& packs)> apply;
  std::string script;
  // Needs the story to play its first clip.
  bool needsStoryClips = false;
  // Each must match a line of the game's output.
  std::vector<std::string> expectedLines;
  // Files that must not be left in the data folder.
  std::vector<std::string> absentFiles;
};

// Names the case in the test's name.
void PrintTo(const Damage& damage, std::ostream* out) { *out << damage.name; }

class PackErrorRun : public ::testing::TestWithParam<Damage> {
 protected:
  void SetUp() override {
    _box = fs::temp_directory_path() /
           ("halfday-pack-errors-" + std::to_string(TestSupport::ThisProcessId()) + "-" + GetParam().name);
    fs::remove_all(_box);
    fs::create_directories(_box / "packs/r360");
    WritePacks();
  }
  void TearDown() override {
    if (_server > 0) {
      ::kill(_server, SIGTERM);
      ::waitpid(_server, nullptr, 0);
    }
    fs::remove_all(_box);
  }

  // One stored zip per pack and the manifest for the 360p group.
  void WritePacks() {
    nlohmann::json files = nlohmann::json::array();
    std::int64_t total = 0;
    for (const auto& [pack, clips] : ClipsByPack()) {
      std::vector<TestSupport::ZipFixtureEntry> entries;
      for (const auto& clip : clips) entries.push_back({clip + ".mp4", ClipBytes(clip)});
      const fs::path zip = _box / "packs/r360" / (pack + ".zip");
      TestSupport::MakeZip(zip, entries);
      const auto size = static_cast<std::int64_t>(fs::file_size(zip));
      total += size;
      files.push_back({{"name", pack + ".zip"}, {"path", "r360/" + pack + ".zip"}, {"size", size}});
    }
    const nlohmann::json manifest = {
        {"generated_at", "2000-01-01T00:00:00Z"},
        {"videos", {{"r360", {{"resolution", 360}, {"total_size", total}, {"files", files}}}}}};
    WriteWhole(_box / "packs/videos_zip_manifest.json", manifest.dump());
  }

  // The port the server reports, or 0.
  int StartServer() {
    const fs::path output = _box / "server.txt";
    _server =
        TestSupport::SpawnProcessTo({HALFDAY_PACKSERVER, "--root", (_box / "packs").string(), "--port", "0"}, output);
    if (_server < 0) return 0;
    std::smatch port;
    const std::regex serving(R"(http://127\.0\.0\.1:(\d+)/)");
    std::string text;
    TestSupport::WaitUntil([&] {
      text = ReadWhole(output);
      return std::regex_search(text, port, serving);
    });
    return port.empty() ? 0 : std::stoi(port[1]);
  }

  // The game's exit status (-1: it did not exit by itself) and its output.
  std::pair<int, std::string> Play(const std::string& script, int port) {
    const fs::path scriptFile = _box / "errors.script", output = _box / "output.txt";
    WriteWhole(scriptFile, script);
    const pid_t game = TestSupport::SpawnProcessTo(
        {HALFDAY_BINARY, "--headless", "--script", scriptFile.string(), "--event-log", (_box / "events.log").string(),
         "--data-dir", (_box / "data").string(), "--manifest-url",
         "http://127.0.0.1:" + std::to_string(port) + "/videos_zip_manifest.json"},
        output);
    if (game < 0) return {-1, "the game did not start"};
    int status = 0;
    ::waitpid(game, &status, 0);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadWhole(output)};
  }

  fs::path _box;
  pid_t _server = -1;
};

TEST_P(PackErrorRun, EndsWithTheErrorAPlayerWouldSee) {
  const Damage& damage = GetParam();
  if (damage.needsStoryClips && !fs::exists(fs::path(HALFDAY_TEST_ASSETS_DIR) / "timelines/Teyra_Prologue_S1.json"))
    GTEST_SKIP() << "the shipped story plays no clip yet";
  damage.apply(_box / "packs");
  const int port = StartServer();
  ASSERT_GT(port, 0) << ReadWhole(_box / "server.txt");

  const auto [status, output] = Play(damage.script, port);
  EXPECT_EQ(status, 0) << output;
  for (const auto& expected : damage.expectedLines)
    EXPECT_TRUE(std::regex_search(output, std::regex(expected))) << expected << "\n" << output;
  for (const auto& file : damage.absentFiles) EXPECT_FALSE(fs::exists(_box / "data" / file)) << file;
}

// A flipped byte in a clip's stored data: the download stops at that pack, its file is gone,
// and the menu comes back with its notice up (the touch fails on an inactive notice).
void FlipAClipByte(const fs::path& packs) {
  TestSupport::FlipStoredByte(packs / "r360/pack_volmarin.zip", ClipBytes("Volmarin_Intro_D1_S1"), 1000);
}

// The first clip of the story left out of its pack: the pack downloads whole, and the story
// names the clip when it comes to it instead of playing nothing in silence.
void LeaveOutTheFirstClip(const fs::path& packs) {
  const fs::path zip = packs / "r360/pack_teyra.zip";
  std::vector<TestSupport::ZipFixtureEntry> entries;
  const auto packsOfClips = ClipsByPack();  // kept: a range over a temporary's element dangles
  for (const auto& clip : packsOfClips.at("pack_teyra"))
    if (clip != "Teyra_Prologue_S1") entries.push_back({clip + ".mp4", ClipBytes(clip)});
  TestSupport::MakeZip(zip, entries);
  nlohmann::json manifest = nlohmann::json::parse(ReadWhole(packs / "videos_zip_manifest.json"));
  std::int64_t total = 0;
  for (auto& file : manifest["videos"]["r360"]["files"]) {
    file["size"] = static_cast<std::int64_t>(fs::file_size(packs / file["path"].get<std::string>()));
    total += file["size"].get<std::int64_t>();
  }
  manifest["videos"]["r360"]["total_size"] = total;
  WriteWhole(packs / "videos_zip_manifest.json", manifest.dump());
}

INSTANTIATE_TEST_SUITE_P(
    Damages, PackErrorRun,
    ::testing::Values(Damage{"CorruptPack",
                             FlipAClipByte,
                             std::string(kToTheMenu) + "touch NoticeTxt\n",
                             false,
                             {R"(\[error\] .*pack_volmarin\.zip.*CRC error)",
                              R"(\[warning\] .*video download stopped: corrupt zip r360/pack_volmarin\.zip)"},
                             {"Videos/pack_volmarin/Volmarin_Intro_D1_S1.mp4", "Videos/pack_volmarin.zip"}},
                      Damage{"MissingClip",
                             LeaveOutTheFirstClip,
                             std::string(kToTheMenu) + "click NewGameBtn\n"
                                                       "wait screen UIDaySelector within 10\n"
                                                       "wait 1\n"
                                                       "click Room_ClassRoom/Button_Teyra\n"
                                                       "wait 10\n",
                             true,
                             {R"(\[error\] .*Teyra_Prologue_S1\.mp4)"},
                             {}}),
    [](const ::testing::TestParamInfo<Damage>& run) { return std::string(run.param.name); });

}  // namespace
