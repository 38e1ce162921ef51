// Every reader of a file format gets mutated copies of the shipped and fixture files of its
// format: each copy either loads or is refused with an error; nothing escapes, nothing crashes
// and nothing is written outside the test's folder. A new format adds one row to Formats().
#include "app/GameStartup.h"
#include "authoring/editor/EditorRegistration.h"
#include "content/videopacks/ChunkProgress.h"
#include "content/videopacks/DownloadProgressData.h"
#include "content/videopacks/VideoManifest.h"
#include "content/loader/AssetLoaderData.h"
#include "core/settings/SettingsRecords.h"
#include "engine/content/Asset.h"
#include "engine/content/Catalog.h"
#include "engine/content/Operation.h"
#include "engine/dialogue/DialogueDatabase.h"
#include "engine/dialogue/SavedGame.h"
#include "engine/dialogue/StoreSaveData.h"
#include "engine/files/FileSystem.h"
#include "engine/input/InputAssetReader.h"
#include "engine/input/ScriptedInput.h"
#include "engine/json/JsonRecord.h"
#include "engine/kernel/JsonRead.h"
#include "engine/kernel/Runtime.h"
#include "engine/kernel/SceneData.h"
#include "engine/localization/Localization.h"
#include "engine/prefs/Preferences.h"
#include "engine/timeline/AudioTrack.h"
#include "engine/timeline/TimelineFile.h"
#include "tests/engine/timeline/ProbeTrack.h"
#include "tests/support/LogCapture.h"
#include "tests/support/mutations/JsonMutations.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Engine::LogLevel;

// One original a format's mutations start from.
struct Source {
  std::string Name;  // the file name the copies are written under
  std::string Text;
  bool Shipped = false;  // shipped files get more cases than fixtures
};

// One row of the table: how files of a kind are read, and the originals whose copies are tried.
// Read has to turn a refusal into returned text; an exception that leaves it, or an empty text,
// fails the case.
struct Format {
  const char* Name;
  // Reads the file: nullopt when it loaded, else the error it was refused with. log holds what
  // the reader logged.
  std::function<std::optional<std::string>(const fs::path& file, const TestSupport::LogCapture& log)> Read;
  // Must not be empty: the test stops on a format without sources, so a folder that has lost its
  // files does not pass unnoticed.
  std::vector<Source> Sources;
  // Refusals name the file (records are named by the holder that reads them).
  bool ErrorNamesFile = true;
};

fs::path SourceDir() { return fs::path(HALFDAY_SOURCE_DIR); }

std::string ReadText(const fs::path& file) {
  std::string text;
  // A non-fatal check, because gtest's fatal assertions can't be used in a function that returns a
  // value. An unreadable file is thus a test failure and never counts as a refusal.
  EXPECT_TRUE(Engine::Files::ReadText(file, text)) << file;
  return text;
}

// The .json files of the given folders (relative to the source tree), the shipped ones first.
std::vector<Source> Files(std::initializer_list<const char*> folders) {
  std::vector<Source> out;
  for (const char* folder : folders) {
    std::vector<fs::path> files;
    // Does not go into subfolders, so a folder such as assets/localization/strings has to be
    // listed by itself.
    for (auto& entry : fs::directory_iterator(SourceDir() / folder))
      if (entry.is_regular_file() && entry.path().extension() == ".json") files.push_back(entry.path());
    // The directory order is unspecified. Sorting gives a file the same place, and so the same
    // mutation seed, from run to run.
    std::sort(files.begin(), files.end());
    // Only a folder that starts with "assets/" counts as shipped;
    // "tests/fixtures/content/assets/scenes" does not, although it contains the word.
    for (auto& file : files)
      out.push_back({file.filename().string(), ReadText(file), std::string_view(folder).starts_with("assets/")});
  }
  return out;
}

std::optional<std::string> Refusal(const std::exception& e) { return std::string(e.what()); }

std::optional<std::string> ReadScene(const fs::path& file, const TestSupport::LogCapture&) {
  // Only SceneDataError is taken as a refusal. Any other exception goes on to the test, which
  // reports it as escaped.
  try {
    auto roots = Engine::SceneData::Build(Engine::SceneData::ReadFile(file), file.string());
    // One runtime serves the whole test, so the objects are destroyed at once instead of piling up
    // over thousands of cases.
    for (auto& root : roots) Engine::GameObject::DestroyImmediate(root);
    return std::nullopt;
  } catch (const Engine::SceneDataError& e) {
    return Refusal(e);
  }
}

// Works like ReadScene, but BuildTemplate hands back a single root to destroy.
std::optional<std::string> ReadTemplate(const fs::path& file, const TestSupport::LogCapture&) {
  try {
    auto root = Engine::SceneData::BuildTemplate(Engine::SceneData::ReadFile(file), file.string());
    Engine::GameObject::DestroyImmediate(root);
    return std::nullopt;
  } catch (const Engine::SceneDataError& e) {
    return Refusal(e);
  }
}

// As the built-in resources hand it over: a data asset named by the file, then its reader.
std::optional<std::string> ReadLoaderData(const fs::path& file, const TestSupport::LogCapture&) {
  try {
    // The stem becomes the asset's name, which FromAsset puts in its errors; that is how these
    // refusals come to name the file.
    Engine::Content::DataAsset asset(file.stem().string(), Engine::SceneData::ReadFile(file));
    std::string error;
    if (!Halfday::AssetLoaderData::FromAsset(asset, error)) return error;
    return std::nullopt;
  } catch (const Engine::SceneDataError& e) {
    return Refusal(e);
  }
}

std::optional<std::string> ReadCatalog(const fs::path& file, const TestSupport::LogCapture&) {
  try {
    // The path goes along with the text so that the error can name the file, as the test demands
    // for this format.
    Engine::Content::Catalog::FromText(ReadText(file), file.string());
    return std::nullopt;
  } catch (const Engine::Content::ContentException& e) {
    return Refusal(e);
  }
}

// The error is returned as it stands, even if the loader left it empty: the test then fails the
// case, so a refusal without a reason can't slip through.
std::optional<std::string> ReadInputActions(const fs::path& file, const TestSupport::LogCapture&) {
  std::string error;
  if (Engine::Input::LoadInputActionAsset(file, &error)) return std::nullopt;
  return error;
}

std::optional<std::string> ReadInputScript(const fs::path& file, const TestSupport::LogCapture&) {
  std::string error;
  if (Engine::Input::ScriptedInput::Load(file, &error)) return std::nullopt;
  return error;
}

template <typename R>
Format RecordFormat(const char* name, const R& sample) {
  // The only source is the sample as ToJson writes it, so mutations start from the writer's own
  // output. The closing false is ErrorNamesFile: FromJson gets just the text and can't know a file
  // name.
  return {name,
          [](const fs::path& file, const TestSupport::LogCapture&) -> std::optional<std::string> {
            // A new record for each case, so no values are left over from the copy read before.
            R record{};
            auto read = Engine::Json::FromJson(ReadText(file), record);
            if (read) return std::nullopt;
            return read.Error;
          },
          {{std::string(name) + ".json", Engine::Json::ToJson(sample)}},
          false};
}

// The store keeps an unreadable file aside and starts empty; that logged error is its refusal.
std::optional<std::string> ReadPreferences(const fs::path& file, const TestSupport::LogCapture& log) {
  // The constructor does the reading. The capture was opened just before this call, so an error
  // line found in it belongs to this file.
  Engine::Preferences prefs(file);
  for (auto& line : log.Lines())
    if (line.level == LogLevel::Error) return line.text;
  return std::nullopt;
}

// The first line logged at level or above: the refusal of a reader that reports by logging.
std::optional<std::string> Logged(const TestSupport::LogCapture& log, LogLevel level) {
  // Relies on LogLevel growing with severity: asking for Warning also finds errors.
  for (auto& line : log.Lines())
    if (line.level >= level) return line.text;
  return std::nullopt;
}

std::optional<std::string> ReadDialogueDatabase(const fs::path& file, const TestSupport::LogCapture&) {
  std::string error;
  if (Engine::DialogueDatabase::LoadFile(file, &error)) return std::nullopt;
  return error;
}

// Slot texts from the preferences file: the saved game, then the store data of its records.
std::optional<std::string> ReadSavedGame(const fs::path& file, const TestSupport::LogCapture&) {
  std::string error;
  auto game = Engine::SavedGameSerializer::FromText(ReadText(file), &error);
  if (!game) return error;
  // The data of a record is JSON text held in a string of the outer JSON, so a copy can have a
  // sound outer file and a broken record. One bad record refuses the whole game.
  for (const auto& record : game->List)
    if (!Engine::StoreSaveData::Parse(record.Data, &error)) return error;
  return std::nullopt;
}

std::optional<std::string> ReadStoreSaveData(const fs::path& file, const TestSupport::LogCapture&) {
  std::string error;
  if (Engine::StoreSaveData::Parse(ReadText(file), &error)) return std::nullopt;
  return error;
}

std::string SampleStoreData() {
  Engine::StoreValues values;
  // Whole number, fraction, text and, below, a boolean: the sample holds different kinds of value
  // for the mutations to work on.
  values.Variables = {{"DayCount", Engine::LuaValue(3)}, {"Mood", Engine::LuaValue(0.5)}, {"Clip", Engine::LuaValue("A")}};
  values.Actors["Teyra"] = {{"Relationship", Engine::LuaValue(10)}, {"IsUnlocked", Engine::LuaValue(true)}};
  values.Items["Brain"] = {{"Amount", Engine::LuaValue(125)}};
  return Engine::StoreSaveData::ToText(values);
}

std::string SampleSavedGame() {
  Engine::SavedGame game;
  game.SceneName = "Gameplay2D";
  // The first record carries a full store text and the second an empty object, so both a nested
  // and a bare record are mutated.
  game.List.push_back({"DialogueManager2D(Clone)", -1, SampleStoreData()});
  game.List.push_back({"Other", 2, "{}"});
  return Engine::SavedGameSerializer::ToText(game, true);
}

// The timeline fixtures use the built-in audio kind and the tests' probe kind.
std::optional<std::string> ReadTimeline(const fs::path& file, const TestSupport::LogCapture&) {
  // Built on the first call and kept, since the registered kinds do not depend on the file.
  // Without the probe kind, tracks of that kind in the fixtures would be unknown to the loader.
  static Engine::TrackTypeRegistry registry = [] {
    Engine::TrackTypeRegistry r;
    r.Register(TimelineTests::ProbeTrackType(std::make_shared<TimelineTests::ProbeLog>()));
    return r;
  }();
  std::string error;
  if (Engine::LoadTimelineFile(file, &error, &registry)) return std::nullopt;
  return error;
}

// The locale list is read from its folder; the system logs what it refuses.
std::optional<std::string> ReadLocaleList(const fs::path& file, const TestSupport::LogCapture& log) {
  // The system is given the folder and not the file, so the copy must keep the name of its
  // original to be found.
  Engine::Localization::LocalizationSystem system(file.parent_path());
  system.Initialize();
  return Logged(log, LogLevel::Error);
}

// A table is read beside a good locale list, in a folder of its own under the case's folder.
std::optional<std::string> ReadLocalizationTable(const fs::path& file, const TestSupport::LogCapture& log) {
  fs::path folder = file.parent_path() / "localization";
  // Rebuilt for each case. A table left by an earlier source would be read as well, and its error
  // would be taken for one of this file.
  fs::remove_all(folder);
  fs::create_directories(folder / "strings");
  // The temporary stream closes at the end of the statement, so the list is on disk before the
  // system reads it.
  std::ofstream(folder / "locales.json") << R"({"locales":[{"code":"en"}]})";
  // Audio tables are copied into "strings" too; both kinds are read from the same place here.
  fs::copy_file(file, folder / "strings" / file.filename());
  Engine::Localization::LocalizationSystem system(folder);
  system.Initialize();
  return Logged(log, LogLevel::Error);
}

// The pack download's manifest and progress readers say nothing but log why they refuse.
std::optional<std::string> ReadVideoManifest(const fs::path& file, const TestSupport::LogCapture& log) {
  if (Halfday::DownloadVideo::ParseManifest(ReadText(file))) return std::nullopt;
  // If the parser refused without logging, this gives an empty text, which the test rejects. A
  // silent refusal is therefore a failure, not a pass.
  return Logged(log, LogLevel::Warning).value_or("");
}

std::optional<std::string> ReadDownloadProgress(const fs::path& file, const TestSupport::LogCapture& log) {
  if (Halfday::DownloadVideo::ParseProgress(ReadText(file))) return std::nullopt;
  return Logged(log, LogLevel::Warning).value_or("");
}

// An empty set is a refusal only when the file holds something.
std::optional<std::string> ReadChunkProgress(const fs::path& file, const TestSupport::LogCapture& log) {
  // The returned set is not looked at: an empty one may be a correct result, so only a logged
  // warning or error counts as a refusal. The sample's indexes 0, 2 and 7 all lie below the 8
  // passed here.
  Halfday::DownloadVideo::LoadChunkProgress(file, 8);
  return Logged(log, LogLevel::Warning);
}

std::string SampleManifest() {
  Halfday::DownloadVideo::ResolutionGroup group;
  group.resolution = 720;
  // Matches the files listed below: 10 + 20 = 30.
  group.total_size = 30;
  group.files = {{"a.zip", "r720/a.zip", 10}, {"b.zip", "r720/b.zip", 20}};
  Halfday::DownloadVideo::VideosByResolution videos;
  videos.r720 = group;
  // The r720 group was copied above, so changing the resolution leaves it alone. The 360 group
  // keeps the same files, with their "r720/" paths.
  group.resolution = 360;
  videos.r360 = group;
  return Halfday::DownloadVideo::ManifestToJson({"2026-12-01T00:00:00Z", videos});
}

// The order of the rows matters for repeating a failure: the seed grows by one per source, so a
// row added in the middle gives the sources after it other mutations, while a row at the end
// leaves them as they were.
std::vector<Format> Formats() {
  Halfday::AudioPersistentData audio;
  audio.Master = 0.8f;
  audio.configId = "cfg";
  Halfday::ControlPersistentData control;
  control.EnableSubtitleMode = true;
  Halfday::DisplayPersistentData display;
  display.fps = 60;
  display.renderScale = 1;
  Halfday::LocalizePersistentData localize;
  localize.TextLanguage = static_cast<Halfday::LanguageEnum>(1);
  return {
      {"scene",
       ReadScene,
       Files({"assets/scenes", "tests/fixtures/content/assets/scenes", "tests/fixtures/sceneflow/assets/scenes",
              "tests/fixtures/startup/assets/scenes"})},
      {"template",
       ReadTemplate,
       Files({"assets/resources", "assets/templates", "tests/fixtures/content/assets/templates", "tests/fixtures/loader/assets/templates",
              "tests/fixtures/pools/assets/templates", "tests/fixtures/startup/assets/templates"})},
      {"loader data",
       ReadLoaderData,
       Files({"assets/resources/LoaderData", "tests/fixtures/content/resources/Loaders",
              "tests/fixtures/startup/assets/resources/LoaderData"})},
      {"content catalog",
       ReadCatalog,
       Files({"assets/content", "tests/fixtures/content/assets/content", "tests/fixtures/loader/assets/content",
              "tests/fixtures/pools/assets/content", "tests/fixtures/startup/assets/content"})},
      {"input actions", ReadInputActions, Files({"assets/input"})},
      {"input script", ReadInputScript, Files({"tests/fixtures/input"})},
      RecordFormat("AudioPersistentData", audio),
      RecordFormat("ControlPersistentData", control),
      RecordFormat("DisplayPersistentData", display),
      RecordFormat("LocalizePersistentData", localize),
      {"preferences",
       ReadPreferences,
       {{"preferences.json", R"({"Count":-7,"Volume":0.1,"Save1":"{\"Variable\":{\"Day\":2}}","Empty":""})"}}},
      {"dialogue database", ReadDialogueDatabase, Files({"assets/dialogue", "tests/fixtures/dialogue"})},
      {"saved game", ReadSavedGame, {{"savedgame.json", SampleSavedGame()}}, false},
      {"store save data", ReadStoreSaveData, {{"storedata.json", SampleStoreData()}}, false},
      {"timeline", ReadTimeline, Files({"tests/fixtures/timeline"})},
      {"locale list", ReadLocaleList, Files({"assets/localization"})},
      {"localization table", ReadLocalizationTable, Files({"assets/localization/strings", "assets/localization/audio"})},
      {"video manifest", ReadVideoManifest, {{"manifest.json", SampleManifest()}}, false},
      {"download progress",
       ReadDownloadProgress,
       {{"progress.json", Halfday::DownloadVideo::ProgressToJson({"r720", {"a.zip", "b.zip"}, {"a.zip"}, false})}},
       false},
      {"chunk progress", ReadChunkProgress, {{"a.zip.meta", Halfday::DownloadVideo::ChunkProgressJson({0, 2, 7})}}},
  };
}

// Names, sizes and times of a folder's entries.
std::map<std::string, std::string> Listing(const fs::path& folder) {
  // Maps a path to "size@time", so an added, removed, resized or rewritten entry makes two
  // listings differ, even when the new content is the same as the old.
  std::map<std::string, std::string> out;
  // With an error code the iterator does not throw on a folder it can't open; the listing is then
  // empty.
  std::error_code ec;
  auto add = [&](const fs::directory_entry& entry) {
    std::error_code e;
    // Folders count as size 0, because file_size is meant for regular files; their time still
    // shows when entries come or go.
    auto size = entry.is_regular_file(e) ? entry.file_size(e) : 0;
    out[entry.path().string()] = std::to_string(size) + "@" +
                                 std::to_string(entry.last_write_time(e).time_since_epoch().count());
  };
  for (auto& entry : fs::recursive_directory_iterator(folder, ec)) add(entry);
  return out;
}

// Changes the working folder, TMPDIR and HOME for the whole process, so no other test may run in
// the same process at the same time. TearDown puts them back.
class MalformedFilesTest : public ::testing::Test {
 protected:
  // The test's folder holds the cases, the data folder, and the temp, home and working folders
  // the readers see, so a write anywhere else in it shows.
  void SetUp() override {
    _box = fs::temp_directory_path() / ("halfday-malformed-" + std::to_string(::getpid()));
    // Clears what a run that ended without TearDown may have left under the same process id.
    fs::remove_all(_box);
    for (const char* folder : {"cases", "data", "tmp", "home", "work"}) fs::create_directories(_box / folder);
    _oldCwd = fs::current_path();
    fs::current_path(_box / "work");
    // Read before the variables are overwritten. The box path was also worked out earlier, because
    // temp_directory_path looks at TMPDIR.
    _oldTmp = Getenv("TMPDIR");
    _oldHome = Getenv("HOME");
    setenv("TMPDIR", (_box / "tmp").c_str(), 1);
    setenv("HOME", (_box / "home").c_str(), 1);
    // Scenes and templates name their components by type, so the types must be registered before
    // the first file is built, or shipped files would be refused.
    Halfday::RegisterGameComponentTypes();
    Halfday::Editor::RegisterEditorComponents();  // the editor's own scene ships with the game's
    Engine::RuntimeOptions options;
    // This folder is not created above, and the test's last checks would show it if a reader made
    // it.
    options.Application.AssetsDir = _box / "assets";
    options.Application.DataDir = _box / "data";
    _runtime = std::make_unique<Engine::Runtime>(options);
  }
  void TearDown() override {
    _runtime.reset();
    // The process has to leave the box before the box is deleted, since its working folder lies
    // inside.
    fs::current_path(_oldCwd);
    Restore("TMPDIR", _oldTmp);
    Restore("HOME", _oldHome);
    fs::remove_all(_box);
  }
  static std::optional<std::string> Getenv(const char* name) {
    const char* value = std::getenv(name);
    // Copied into a string, because the pointer from getenv may no longer be valid once setenv
    // changes the variable. A null pointer becomes nullopt, which keeps "not set" apart from "set
    // but empty".
    return value ? std::optional<std::string>(value) : std::nullopt;
  }
  static void Restore(const char* name, const std::optional<std::string>& value) {
    if (value) setenv(name, value->c_str(), 1);
    else unsetenv(name);
  }

  fs::path _box, _oldCwd;
  std::optional<std::string> _oldTmp, _oldHome;
  std::unique_ptr<Engine::Runtime> _runtime;
};

TEST_F(MalformedFilesTest, EveryMutationOfEveryFormatLoadsOrIsRefusedWithANamedError) {
  const std::vector<Format> formats = Formats();
  // Taken before the first reader runs and compared at the end, to show that the shipped files
  // were not touched.
  const auto sourcesBefore = Listing(SourceDir() / "assets");
  std::size_t cases = 0;
  // A fixed start makes a failing case repeatable. It is raised before use, so the first source is
  // mutated with 20240602 and the next with 20240603.
  std::uint64_t seed = 20240601;
  for (const Format& format : formats) {
    ASSERT_FALSE(format.Sources.empty()) << format.Name;
    fs::path folder = _box / "cases" / format.Name;
    fs::create_directories(folder);
    for (const Source& source : format.Sources) {
      fs::path file = folder / source.Name;
      TestSupport::JsonMutationLimits limits;
      // A fixture is allowed 20 + 60 = 80 mutations and a shipped file 60 + 600 = 660.
      limits.TextCases = source.Shipped ? 60 : 20;
      limits.ValueCases = source.Shipped ? 600 : 60;
      std::vector<TestSupport::JsonMutation> mutations = TestSupport::MutateJson(source.Text, ++seed, limits);
      // The unchanged text goes first and takes the same road as the copies; the check on shipped
      // files below finds it by this label.
      mutations.insert(mutations.begin(), {"original", source.Text});
      for (const auto& mutation : mutations) {
        ++cases;
        std::string what = std::string(format.Name) + " " + source.Name + ": " + mutation.Label;
        // A fresh file each time: rewriting one in place makes the file system flush it at close.
        fs::remove(file);
        // Binary mode writes the mutated bytes as they are. The temporary stream closes at the end
        // of its expression, before the reader opens the file.
        ASSERT_TRUE(std::ofstream(file, std::ios::binary) << mutation.Text) << what;
        std::optional<std::string> refused;
        try {
          // A new capture for each case: the readers that judge by the log would otherwise find
          // the lines of earlier files.
          TestSupport::LogCapture log;
          refused = format.Read(file, log);
        } catch (const std::exception& e) {
          // Reports and goes on to the next mutation, so one run shows the other failing copies as
          // well.
          ADD_FAILURE() << what << ": an exception escaped the reader: " << e.what();
          continue;
        } catch (...) {
          ADD_FAILURE() << what << ": a non-standard exception escaped the reader";
          continue;
        }
        // Only shipped files must load unchanged; a fixture or a sample may be refused even in its
        // original form.
        if (mutation.Label == "original" && source.Shipped) {
          EXPECT_FALSE(refused) << what << ": the shipped file is refused: " << refused.value_or("");
        }
        if (!refused) continue;
        EXPECT_FALSE(refused->empty()) << what;
        // A refusal that contains this marker fails the case, even though the file was turned away
        // with an error.
        EXPECT_EQ(refused->find(Engine::Json::kUncheckedRead), std::string::npos) << what << ": " << *refused;
        if (format.ErrorNamesFile) {
          // Looks for the stem, not the full name: "preferences" for preferences.json and "a.zip"
          // for a.zip.meta.
          EXPECT_NE(refused->find(fs::path(source.Name).stem().string()), std::string::npos) << what << ": " << *refused;
        }
      }
    }
  }
  // Guards against a run that passes because hardly any mutations were produced.
  EXPECT_GT(cases, 1000u);
  ::testing::Test::RecordProperty("cases", static_cast<int>(cases));
  // "cases" and "data" are left out, because the test writes into the first and the second is the
  // runtime's data folder.
  for (const char* folder : {"tmp", "home", "work"})
    EXPECT_TRUE(Listing(_box / folder).empty()) << "a reader wrote into " << folder;
  std::set<std::string> top;
  for (auto& entry : fs::directory_iterator(_box)) top.insert(entry.path().filename().string());
  // Finds a new file or folder placed beside the five that SetUp made.
  EXPECT_EQ(top, (std::set<std::string>{"cases", "data", "tmp", "home", "work"}));
  EXPECT_EQ(Listing(SourceDir() / "assets"), sourcesBefore) << "a shipped file was changed";
}

}  // namespace
