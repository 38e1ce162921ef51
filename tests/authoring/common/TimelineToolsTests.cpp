// The timeline registry: a name finds the first entry of exactly that name, read from the
// timelines folder once; what it cannot read is logged once with the file.
#include "authoring/common/TimelineTools.h"

#include "engine/kernel/Object.h"
#include "engine/kernel/Runtime.h"
#include "story/playback/PlaybackRegistration.h"
#include "story/tracks/DialogControlTrack.h"
#include "tests/engine/files/TempFolder.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

using namespace Halfday;
using Engine::LogLevel;

namespace {

class TimelineRegistry : public ::testing::Test {
 protected:
  TimelineRegistry() {
    std::filesystem::create_directories(_assets / "timelines");
    for (const char* name : {"Teyra_Prologue_S1", "Teyra_Prologue_S2"}) WriteTimeline(name, name);
    // A file whose content names another timeline is refused.
    WriteTimeline("Misnamed", "SomethingElse");
    std::ofstream(_assets.Path() / "timelines" / "Broken.json") << "{";
    _tools = Engine::GameObject::Create("TimelineTools")->AddComponent<TimelineTools>();
    _tools->SetAssetsFolder(_assets.Path());
    _tools->TimelineAssets = {"Teyra_Prologue_S1", "",       "Teyra_Prologue_S2", "Teyra_Prologue_S1",
                              "Missing",           "Broken", "Misnamed",          "../timelines/Teyra_Prologue_S1"};
  }
  void WriteTimeline(const std::string& file, const std::string& name) {
    std::ofstream(_assets.Path() / "timelines" / (file + ".json"))
        << R"({"name": ")" << name << R"(", "tracks": [{"name": "BGM Track", "kind": "Audio", "clips": []}]})";
  }
  Engine::Runtime _runtime;
  TestSupport::TempFolder _assets;
  Engine::Ref<TimelineTools> _tools;
};

TEST_F(TimelineRegistry, ANameFindsItsEntryExactly) {
  struct Row {
    const char* key;
    bool found;
    const char* error;  // part of the error logged on the first lookup; empty: none
  };
  const Row rows[] = {
      {"Teyra_Prologue_S1", true, ""},
      {"Teyra_Prologue_S2", true, ""},
      {"teyra_prologue_s1", false, ""},    // case counts
      {"Teyra_Prologue_S1 ", false, ""},   // no trimming
      {"", false, ""},                     // the empty entry is a gap, not a name
      {"Teyra_Prologue_S3", false, ""},    // not listed, though no file either
      {"Missing", false, "Missing.json"},  // listed, no file
      {"Broken", false, "Broken.json"},
      {"Misnamed", false, "Misnamed.json"},
      {"../timelines/Teyra_Prologue_S1", false, "not a plain file name"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.key);
    TestSupport::LogCapture log;
    auto asset = _tools->GetTimelineAsset(row.key);
    EXPECT_EQ(asset != nullptr, row.found);
    if (asset) {
      EXPECT_EQ(asset->Name(), row.key);
    }
    if (*row.error) {
      EXPECT_TRUE(log.Contains(LogLevel::Error, row.error));
    } else {
      EXPECT_EQ(log.Count(LogLevel::Error), 0);
    }
    // A second lookup reads nothing again: the same asset, no second error.
    log.Clear();
    EXPECT_EQ(_tools->GetTimelineAsset(row.key), asset);
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
  }
}

TEST_F(TimelineRegistry, GetTimelinesEmptiesTheRegistry) {
  ASSERT_TRUE(_tools->GetTimelineAsset("Teyra_Prologue_S1"));
  _tools->GetTimelines("Assets/Timelines");
  EXPECT_TRUE(_tools->TimelineAssets.empty());
  EXPECT_EQ(_tools->GetTimelineAsset("Teyra_Prologue_S1"), nullptr);
}

TEST_F(TimelineRegistry, EveryShippedTimelineLoadsByItsName) {
  RegisterPlaybackTypes();
  RegisterStoryTrackTypes();
  auto shipped = Engine::GameObject::Create("Shipped")->AddComponent<TimelineTools>();
  const auto folder = Engine::Runtime::Current().App().AssetsPath() / "timelines";
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    shipped->TimelineAssets.push_back(entry.path().stem().string());
  ASSERT_FALSE(shipped->TimelineAssets.empty());
  TestSupport::LogCapture log;
  for (const auto& name : shipped->TimelineAssets) {
    auto asset = shipped->GetTimelineAsset(name);
    ASSERT_TRUE(asset) << name;
    EXPECT_EQ(asset->Name(), name);
  }
  EXPECT_EQ(log.Count(LogLevel::Error), 0);
}

}  // namespace
