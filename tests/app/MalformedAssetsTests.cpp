// The real game over a copy of the assets in which one file was damaged: it ends normally and
// logs the refusal naming the file and the element, as a player's copy of the game would.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

// Runs the game binary as a child process once for each row of a case table and judges it by its
// exit status and captured output. For each row the fixture builds a box with its own copy of the
// assets and an empty data folder, the row's damage rewrites one file in that copy, and RunGame
// plays it headless for 200 frames. The damage has to come after SetUp, which itself edits the
// start-up scene by searching its text.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

struct Case {
  const char* name;
  const char* file;  // under assets/
  // Gets the file's whole text and changes it in place, so a row can damage the JSON's values or
  // the text itself.
  std::function<void(std::string& text)> damage;
  int exitCode;  // 1: the start-up scene was refused and the game stopped; 0: it played on
  // Plain substrings, not patterns; each must occur somewhere in the output, in any order.
  std::vector<const char*> logged;
};

// GoogleTest finds this by overload and prints the case's name instead of the struct's raw bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// A file that cannot be opened reads as empty text; for a row made with Set, json::parse then
// throws on it.
std::string ReadAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteAll(const fs::path& file, const std::string& text) { std::ofstream(file, std::ios::binary) << text; }

// Sets one value of the document, found by JSON pointer.
std::function<void(std::string&)> Set(const char* pointer, json value) {
  // Both values are captured by copy because the function is kept in kCases long after Set has
  // returned.
  return [pointer, value](std::string& text) {
    json document = json::parse(text);
    // A pointer to a missing object key adds the key instead of failing, so the pointers must keep
    // up with the assets' layout.
    document[json::json_pointer(pointer)] = value;
    text = document.dump();
  };
}

// The Set rows leave valid JSON with one value of the wrong type, while CutScene keeps only the
// first half of the text and so fails in the parser. 9223372036854775808 is 2^63, one more than a
// signed 64-bit integer can hold.
const Case kCases[] = {
    {"HugeNumberAsObjectName", "scenes/Starter.json", Set("/objects/0/name", 9223372036854775808ULL), 1,
     {"Starter.json: objects[0].name: expected a string"}},
    {"FloatAsObjectName", "scenes/Starter.json", Set("/objects/1/name", 1e308), 1,
     {"Starter.json: objects[1].name: expected a string"}},
    {"NumberAsComponentType", "scenes/Starter.json", Set("/objects/0/components/0/type", 7), 1,
     {"Starter.json: object 'Starter': objects[0].components[0].type: expected a string"}},
    {"BoolAsComponentType", "scenes/Starter.json", Set("/objects/1/components/1/type", true), 1,
     {"objects[1].components[1].type: expected a string"}},
    {"CutScene", "scenes/Starter.json", [](std::string& text) { text.resize(text.size() / 2); }, 1,
     {"Starter.json: not valid JSON"}},
    {"WrongFieldTypeInTemplate", "resources/ResourceFaderVideoCanvas.json",
     Set("/objects/0/components/1/fields/sortingOrder", "front"), 0,
     {"ResourceFaderVideoCanvas.json: object 'ResourceFaderVideoCanvas': Engine.Canvas.sortingOrder: expected an integer"}},
    {"WrongTypeInLoaderData", "resources/LoaderData/MainMenuLoader.json",
     Set("/LabelToPoolDatas/0/AddToPool", "yes"), 0,
     {"Loader data 'MainMenuLoader' refused: MainMenuLoader: LabelToPoolDatas[0].AddToPool: expected true or false"}},
};

class MalformedAssetsTest : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    // The process id and the case name keep boxes apart when cases run in parallel.
    _box = fs::temp_directory_path() / ("halfday-malformed-game-" + std::to_string(::getpid()) + "-" + GetParam().name);
    fs::remove_all(_box);
    fs::create_directories(_box / "data");
    fs::copy(HALFDAY_TEST_ASSETS_DIR, _box / "assets", fs::copy_options::recursive);
    // Without the logo's wait the loader data and the video fader are read within the run.
    fs::path starter = _box / "assets/scenes/Starter.json";
    std::string text = ReadAll(starter);
    const std::string wait = "\"_delayLogo\": 14";
    // Replacing text that is not there would throw, so a changed delay or spacing in the asset
    // stops the case here with a plain failure.
    ASSERT_NE(text.find(wait), std::string::npos);
    text.replace(text.find(wait), wait.size(), "\"_delayLogo\": 0");
    WriteAll(starter, text);
  }
  void TearDown() override { fs::remove_all(_box); }

  // Runs the game; its exit status and everything it printed.
  int RunGame(std::string& output) {
    std::vector<std::string> args = {HALFDAY_BINARY, "--headless", "--frames", "200", "--assets-dir",
                                     (_box / "assets").string(), "--data-dir", (_box / "data").string()};
    std::vector<char*> argv;
    // The pointers lead into the strings of args, which therefore must not be changed or resized
    // until the spawn is done.
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    fs::path log = _box / "output.txt";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // This must follow the opening of descriptor 1, or errors would go to the parent's old output.
    // Sharing one open file also keeps the two streams from overwriting each other.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = 0;
    // posix_spawn returns the error number itself, with 0 for success, so the result is not
    // compared with -1.
    int spawned = posix_spawn(&pid, HALFDAY_BINARY, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    EXPECT_EQ(spawned, 0) << HALFDAY_BINARY;
    if (spawned != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    output = ReadAll(log);
    EXPECT_TRUE(WIFEXITED(status)) << "the game did not exit normally (signal "
                                   << (WIFSIGNALED(status) ? WTERMSIG(status) : 0) << ")\n"
                                   << output;
    // The -1 matches no row's exit code, so a run killed by a signal fails the caller's comparison
    // too.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  fs::path _box;
};

TEST_P(MalformedAssetsTest, TheGameEndsCleanlyAndLogsTheRefusedFile) {
  const Case& c = GetParam();
  fs::path file = _box / "assets" / c.file;
  std::string text = ReadAll(file);
  c.damage(text);
  WriteAll(file, text);
  std::string output;
  EXPECT_EQ(RunGame(output), c.exitCode) << output;
  for (const char* line : c.logged) EXPECT_NE(output.find(line), std::string::npos) << line << "\n" << output;
  // The C++ runtime prints these words when an exception goes uncaught.
  EXPECT_EQ(output.find("terminate called"), std::string::npos) << output;
  if (c.exitCode == 0) {
    // The number has to match the --frames argument in RunGame; a refused start-up scene never
    // gets that far.
    EXPECT_NE(output.find("Ran 200 frames"), std::string::npos) << output;
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, MalformedAssetsTest, ::testing::ValuesIn(kCases),
                         [](const auto& named) { return std::string(named.param.name); });

}  // namespace
