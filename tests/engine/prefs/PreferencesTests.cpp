/*
 * Exercises the preference store against a real directory: values keep their kind across a
 * restart, saving goes through a background writer, and damaged files or entries are handled
 * without losing the rest. Tests that need the engine's life cycle start a Runtime on that
 * directory and use Preferences::Current. The others write the file by hand and open a Preferences
 * on its path. A file written in the background may be read only after WaitIdle, Flush or the
 * runtime's teardown.
 */
#include "engine/files/FileSystem.h"
#include "engine/files/FileWriter.h"
#include "engine/kernel/Object.h"
#include "engine/kernel/Runtime.h"
#include "engine/prefs/Preferences.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

using Engine::LogLevel;
using Engine::Preferences;

class PreferencesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Named after the running test, so tests do not see each other's files.
    _data = std::filesystem::path(::testing::TempDir()) /
            ("halfday-prefs-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    // Clears what an interrupted earlier run may have left, since TearDown did not run then.
    std::filesystem::remove_all(_data);
    std::filesystem::create_directories(_data);
  }
  void TearDown() override { std::filesystem::remove_all(_data); }
  Engine::RuntimeOptions Options() const {
    Engine::RuntimeOptions o;
    o.Application.DataDir = _data;
    return o;
  }
  std::string FileText() const {
    std::string text;
    Engine::Files::ReadText(_data / "preferences.json", text);
    return text;
  }

  std::filesystem::path _data;
  TestSupport::LogCapture _log;
};

TEST_F(PreferencesTest, ValuesKeepTheirKindAndSurviveARestart) {
  {
    // This block is the first session; its end writes the file that the second runtime reads.
    Engine::Runtime runtime(Options());
    auto& prefs = Preferences::Current();
    prefs.SetInt("Count", -7);
    prefs.SetFloat("Volume", 0.1f);
    prefs.SetString("Save1", "{\"Variable\":{\"Day\":2}}");
    prefs.SetString("Empty", "");
    prefs.SetString("Gone", "x");
    prefs.DeleteKey("Gone");
  }  // quit saves and teardown waits for the writer
  Engine::Runtime runtime(Options());
  auto& prefs = Preferences::Current();
  EXPECT_EQ(prefs.GetInt("Count"), -7);
  EXPECT_EQ(prefs.GetFloat("Volume"), 0.1f);
  EXPECT_EQ(prefs.GetString("Save1"), "{\"Variable\":{\"Day\":2}}");
  EXPECT_TRUE(prefs.HasKey("Empty"));
  EXPECT_EQ(prefs.GetString("Empty", "fallback"), "");
  EXPECT_FALSE(prefs.HasKey("Gone"));
  EXPECT_FALSE(prefs.HasKey("Never"));
  // A value read as another kind gives the fallback.
  EXPECT_EQ(prefs.GetInt("Save1", 5), 5);
  // There is no conversion between number kinds: 0.1 is not cut to 0, and Count's -7 is not
  // widened to a float.
  EXPECT_EQ(prefs.GetInt("Volume", 5), 5);
  EXPECT_EQ(prefs.GetFloat("Count", 2.5f), 2.5f);
  EXPECT_EQ(prefs.GetString("Count", "none"), "none");
  EXPECT_NE(FileText().find("\"Volume\":0.1"), std::string::npos) << FileText();
}

TEST_F(PreferencesTest, SaveQueuesAnAtomicReplacementOnlyAfterAChange) {
  Engine::Runtime runtime(Options());
  auto& prefs = Preferences::Current();
  prefs.Save();
  // The write happens in the background, so without the wait the missing file would prove nothing.
  Engine::FileWriter::Shared().WaitIdle();
  EXPECT_FALSE(std::filesystem::exists(_data / "preferences.json")) << "nothing changed, nothing written";
  prefs.SetInt("ShowPolicy", 1);
  prefs.Save();
  Engine::FileWriter::Shared().WaitIdle();
  EXPECT_EQ(FileText(), R"({"ShowPolicy":1})");
  prefs.DeleteAll();
  // The file is read right after this without WaitIdle, so Flush has to return with the write
  // done.
  prefs.Flush();
  EXPECT_EQ(FileText(), "{}");
  for (auto& e : std::filesystem::directory_iterator(_data))
    EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << "no temporary file left";
}

TEST_F(PreferencesTest, ValuesSetWhileQuittingStillReachTheFile) {
  // Writes one value in each of the two late callbacks. Both must arrive, so the final save has to
  // come after the objects are destroyed, not just after the quit callbacks.
  struct SetsOnQuit : Engine::Component {
    void OnApplicationQuit() override { Preferences::Current().SetInt("QuitCount", 1); }
    void OnDestroy() override { Preferences::Current().SetString("Destroyed", "yes"); }
  };
  {
    Engine::Runtime runtime(Options());
    Preferences::Current();
    Engine::GameObject::Create("quitter")->AddComponent<SetsOnQuit>();
    // Runs one frame so the component is live in the loop before the block ends and quitting
    // begins.
    runtime.Tick();
  }
  // Opens the file directly, with no runtime, so the values can only come from disk.
  Preferences store(_data / "preferences.json");
  EXPECT_EQ(store.GetInt("QuitCount"), 1);
  EXPECT_EQ(store.GetString("Destroyed"), "yes");
}

TEST_F(PreferencesTest, AnUnreadableFileIsKeptAsideAndTheStoreStartsEmpty) {
  // Well-formed JSON, but 500 levels deep; the store is expected to refuse it like broken text.
  const std::string deep = std::string(500, '[') + std::string(500, ']');
  // Some of these parse but are no object, such as the array and null; 1e999 is beyond the range
  // of a double.
  for (const char* text : {"", "{\"a\":", "[1,2]", "null", "{\"a\": 1e999}", deep.c_str()}) {
    // Otherwise the copy kept from the case before could pass for this one's.
    std::filesystem::remove(_data / "preferences.json.bad");
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // store opens it.
    std::ofstream(_data / "preferences.json") << text;
    _log.Clear();
    Preferences store(_data / "preferences.json");
    EXPECT_FALSE(store.HasKey("a")) << text;
    EXPECT_TRUE(_log.Contains(LogLevel::Error, "preferences.json")) << text;
    std::string kept;
    ASSERT_TRUE(Engine::Files::ReadText(_data / "preferences.json.bad", kept)) << text;
    EXPECT_EQ(kept, text);
    // The file was moved rather than copied, so a later save cannot overwrite the only copy of the
    // old content.
    EXPECT_FALSE(std::filesystem::exists(_data / "preferences.json"));
  }
}

TEST_F(PreferencesTest, EntriesOfAnotherKindAreSkippedWithAWarning) {
  // 99999999999 is beyond a 32-bit int, whose largest value is 2147483647. The good entries stand
  // among the bad ones to show that skipping one does not stop the reading.
  std::ofstream(_data / "preferences.json") << R"({"ok":3,"list":[1],"big":99999999999,"flag":true,"f":2.5,"huge":1e300})";
  Preferences store(_data / "preferences.json");
  EXPECT_EQ(store.GetInt("ok"), 3);
  EXPECT_EQ(store.GetFloat("f"), 2.5f);
  for (const char* key : {"list", "big", "flag", "huge"}) {  // huge: beyond a float
    EXPECT_FALSE(store.HasKey(key)) << key;
    EXPECT_TRUE(_log.Contains(LogLevel::Warning, std::string("'") + key + "'")) << key;
  }
}

}  // namespace
