/*
 * Checks how a clip's name is matched to a player's own video file in the streamer folder, and how
 * that file is put into a loaded timeline and taken out again. The first fixture tests the lookup
 * alone, over a folder tree full of near misses. The second adds a director, a clip player and a
 * decodable video: the lookup gives a url relative to the data folder, the swap writes it into the
 * clip assets, and disabling the clip player puts the old values back. The swap and the scene
 * settings are static, so the fixtures clear them between tests.
 */
#include "engine/files/FileSystem.h"
#include "engine/timeline/TimelineDirector.h"
#include "engine/timeline/TimelineFile.h"
#include "story/playback/PlayableManager.h"
#include "story/playback/StreamerModeManager.h"
#include "story/playback/VideoPlayableAsset.h"
#include "story/playback/VideoUrlSwap.h"
#include "tests/engine/video/VideoTestSupport.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

using namespace Engine;
using namespace Halfday;
using namespace VideoTests;
namespace fs = std::filesystem;

namespace {

// The content is no video, which is enough here because these tests only look files up and never
// decode them.
void Touch(const fs::path& file) {
  fs::create_directories(file.parent_path());
  std::ofstream(file) << "stand-in";
}

// The data folder of every streamer test: the streamer folder "Streamer" with a top-level
// file, one only in a subfolder, one name twice, a symlinked file and one buried too deep;
// beside it a symlinked folder, a folder outside the data folder and a file directly in the
// data folder (where the downloaded videos live).
class StreamerFolder : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    root = new TempFolder();
    const fs::path d = Data();
    Touch(d / "Streamer/Teyra_Event4_S1.mp4");
    // Shares its stem with the video beside it, so a scan that ignored extensions would come
    // across the name twice.
    Touch(d / "Streamer/Teyra_Event4_S1.txt");
    Touch(d / "Streamer/sub/Deep_Only.mp4");
    Touch(d / "Streamer/Twice.mp4");
    Touch(d / "Streamer/sub/Twice.mp4");
    Touch(d / "Elsewhere/Linked_File.mp4");
    // The link lies inside the streamer folder and its target outside, so the name must not match
    // although a file of that name can be opened there.
    fs::create_symlink(d / "Elsewhere/Linked_File.mp4", d / "Streamer/Linked_File.mp4");
    fs::path deep = d / "Streamer";
    // The loop includes MaxDepth itself, so it nests MaxDepth + 1 folders and puts the file below
    // the deepest level the scan should reach. With a limit of 2 the path would be d0/d1/d2.
    for (int i = 0; i <= StreamerModeManager::MaxDepth; ++i) deep /= "d" + std::to_string(i);
    Touch(deep / "Buried.mp4");
    Touch(d / "Elsewhere/In_Link.mp4");
    fs::create_directory_symlink(d / "Elsewhere", d / "LinkedFolder");
    // In_Link can be reached through a link in two ways: as a subfolder of the streamer folder
    // here, and with LinkedFolder as the streamer folder itself. Neither may find it.
    fs::create_directory_symlink(d / "Elsewhere", d / "Streamer/linked");
    Touch(d / "Downloaded.mp4");
    // Has the name of a valid clip, so a streamer folder of "../Outside" would match if it were
    // followed out of the data folder.
    Touch(root->Path() / "Outside/Teyra_Event4_S1.mp4");
  }
  static void TearDownTestSuite() {
    delete root;
    root = nullptr;
  }
  // The data folder is one level below the temporary root, which leaves room for a folder beside
  // it that is still removed with the root.
  static fs::path Data() { return *root / "data"; }

  StreamerFolder() {
    VideoPlayableAsset::Scene() = {};
    VideoPlayableAsset::Scene().DataFolder = Data();
  }
  ~StreamerFolder() override { VideoPlayableAsset::Scene() = {}; }

  // The lookups are static and take no manager, so making one here is what gives them a folder.
  // The object is kept in the fixture so that a test can destroy it before making the next.
  Ref<StreamerModeManager> Manager(const std::string& folder) {
    object = GameObject::Create("Streamer");
    auto manager = object->AddComponent<StreamerModeManager>();
    manager->SetFolderPath(folder);
    return manager;
  }

  static inline TempFolder* root = nullptr;
  Runtime runtime;
  Ref<GameObject> object;
};

TEST_F(StreamerFolder, AClipMatchesOnlyAFileOfItsExactNameInsideTheFolder) {
  struct Row {
    const char* folder;
    const char* clip;
    const char* url;  // empty: no match
  };
  // The rows go from names that match, through names that are not the exact bare file name, to
  // files that are linked or too deep, and end with folders that are empty, the data folder
  // itself, outside it, linked or missing. "Twice" shows that the top-level file wins over the one
  // in the subfolder.
  const Row rows[] = {
      {"Streamer", "Teyra_Event4_S1", "Streamer/Teyra_Event4_S1.mp4"},
      {"Streamer/", "Teyra_Event4_S1", "Streamer/Teyra_Event4_S1.mp4"},
      {"Streamer", "Deep_Only", "Streamer/sub/Deep_Only.mp4"},
      {"Streamer", "Twice", "Streamer/Twice.mp4"},
      {"Streamer", "teyra_event4_s1", ""},
      {"Streamer", "Teyra_Event4_S1.mp4", ""},
      {"Streamer", "sub/Deep_Only", ""},
      {"Streamer", "sub\\Deep_Only", ""},
      {"Streamer", "../Streamer/Teyra_Event4_S1", ""},
      {"Streamer", "..", ""},
      {"Streamer", "", ""},
      {"Streamer", "Linked_File", ""},
      {"Streamer", "In_Link", ""},
      {"Streamer", "Buried", ""},
      {"", "Downloaded", ""},
      {".", "Downloaded", ""},
      {"Streamer/..", "Downloaded", ""},
      {"../Outside", "Teyra_Event4_S1", ""},
      {"LinkedFolder", "In_Link", ""},
      {"Missing", "Teyra_Event4_S1", ""},
  };
  for (const auto& row : rows) {
    auto manager = Manager(row.folder);
    const std::string where = std::string("folder '") + row.folder + "', clip '" + row.clip + "'";
    // The url column drives both checks: a first character other than the terminator means a match
    // is expected, an empty string means none.
    EXPECT_EQ(StreamerModeManager::ContainsTimelineName(row.clip), *row.url != 0) << where;
    EXPECT_EQ(StreamerModeManager::GetTimelineURL(row.clip), row.url) << where;
    if (*row.url) {
      // The url is relative to the data folder, so it is resolved the way a clip would resolve it
      // and must lead to a real file.
      auto file = VideoPlayableAsset::ResolveUrl(Data(), row.url);
      ASSERT_TRUE(file) << where;
      EXPECT_TRUE(Files::IsFile(*file)) << where << ": the url opens the file the scan found";
    }
    // Destroyed at once and not at a later frame, so the next row cannot be answered by this row's
    // manager and folder.
    GameObject::DestroyImmediate(object);
  }
}

TEST_F(StreamerFolder, TheScanListsEachNameOnceAndWarnsOfAMissingFolder) {
  auto manager = Manager("Streamer");
  manager->SetTimelineListFormDirectory();
  auto names = manager->TimelineNames();
  // Directory iteration has no fixed order, so the names are sorted before they are compared.
  std::sort(names.begin(), names.end());
  // "Twice" appears once for its two files; the linked, buried and text files add no name.
  EXPECT_EQ(names, (std::vector<std::string>{"Deep_Only", "Teyra_Event4_S1", "Twice"}));

  TestSupport::LogCapture log;
  // The manager still holds three names from the scan above, so the empty list also shows that a
  // failed scan drops the old result.
  manager->SetFolderPath("Missing");
  manager->SetTimelineListFormDirectory();
  EXPECT_TRUE(manager->TimelineNames().empty());
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "Directory not found: "));

  manager->SetFolderPath("");
  manager->SetTimelineListFormDirectory();
  EXPECT_TRUE(manager->TimelineNames().empty()) << "no folder is no folder, never the data folder";
  EXPECT_TRUE(manager->DirectoryPath().empty());
}

TEST_F(StreamerFolder, AFileAddedWhileRunningIsFoundAtTheNextCheck) {
  auto manager = Manager("Streamer");
  // This first lookup makes the manager scan without the file, so the second one can succeed only
  // if the folder is read again.
  EXPECT_FALSE(StreamerModeManager::ContainsTimelineName("Late_Clip"));
  Touch(Data() / "Streamer/Late_Clip.mp4");
  EXPECT_TRUE(StreamerModeManager::ContainsTimelineName("Late_Clip"));
  // The folder is shared by the suite, and the scan test expects exactly three names in it.
  fs::remove(Data() / "Streamer/Late_Clip.mp4");
}

// No manager is made first, so the lookup has to supply one itself. Downloaded.mp4 lies directly
// in the data folder and would be found if an empty folder path were taken to mean that folder.
TEST_F(StreamerFolder, AManagerMadeByTheLookupHasNoFolderAndFindsNothing) {
  EXPECT_FALSE(StreamerModeManager::ContainsTimelineName("Downloaded"));
  EXPECT_TRUE(StreamerModeManager::Instance()->FolderPath().empty());
}

// Clips by the frame number shown: the loaded timeline "Scene_A" has two video clips of its own
// (a url and a clip reference); the player's file for it sits in a subfolder of the streamer
// folder.
class StreamerPlayback : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    data = new TempFolder();
    // The folder stays empty: the loaded timeline's own urls, packs/a.mp4 and packs/b.mp4, are
    // only compared as text and never opened.
    fs::create_directories(*data / "packs");
    fs::create_directories(*data / "Streamer/mine");
    MakeCounterClip(*data, "Streamer/mine/Scene_A.mp4", 2.0, false);
  }
  static void TearDownTestSuite() {
    delete data;
    data = nullptr;
  }

  StreamerPlayback() {
    registry.Register(VideoTrackType());
    VideoPlayableAsset::Scene() = {};
    VideoPlayableAsset::Scene().DataFolder = data->Path();
    auto object = GameObject::Create("Playables");
    director = object->AddComponent<TimelineDirector>();
    manager = object->AddComponent<PlayableManager>();
    manager->SetDirector(director);
    streamer = GameObject::Create("Streamer")->AddComponent<StreamerModeManager>();
    streamer->SetFolderPath("Streamer");
    // The two clips differ in url, mode and clip reference, so a restore that mixed them up or
    // forgot a field would show.
    loaded = ParseTimeline(R"({"name": "Scene_A", "tracks": [
      {"name": "Video Track", "kind": "Video", "clips": [
        {"start": 0, "duration": 1, "asset": {"videoMode": 1, "url": "packs/a.mp4"}},
        {"start": 1, "duration": 1, "asset": {"videoMode": 0, "videoClip": "ClipB", "url": "packs/b.mp4"}}]},
      {"name": "Spacer", "kind": "Audio", "clips": [{"start": 0, "duration": 3, "asset": {}}]}]})",
                           "Scene_A", registry);
  }
  // A test may end with its swap still in place. The swap is static and outlives the fixture, so
  // it is undone here before the next test begins.
  ~StreamerPlayback() override {
    PlayableManager::RestoreURL();
    VideoPlayableAsset::Scene() = {};
  }

  // Relies on the video track being the first. The pointers are the loaded timeline's own assets
  // and not copies, so reading them after a swap or restore shows the current values.
  std::vector<std::shared_ptr<VideoPlayableAsset>> VideoClips() const {
    std::vector<std::shared_ptr<VideoPlayableAsset>> clips;
    for (const auto& clip : loaded->Tracks()[0].Clips)
      clips.push_back(std::dynamic_pointer_cast<VideoPlayableAsset>(clip.Asset));
    return clips;
  }

  static inline TempFolder* data = nullptr;
  Runtime runtime;
  TrackTypeRegistry registry;
  Ref<TimelineDirector> director;
  Ref<PlayableManager> manager;
  Ref<StreamerModeManager> streamer;
  std::shared_ptr<TimelineAsset> loaded;
};

TEST_F(StreamerPlayback, ATwoClipTimelineIsSwappedAndEachClipRestoredExactly) {
  auto& swap = PlayableManager::StreamerSwap();
  auto played = StreamerModeManager::TimelineForClip("Scene_A", loaded, true, swap);
  ASSERT_NE(played, loaded);
  EXPECT_EQ(played->Name(), "Scene_A_Runtime") << "the director plays the copy";
  EXPECT_EQ(loaded->Name(), "Scene_A") << "the loaded timeline keeps the clip's name";
  for (const auto& clip : VideoClips()) {
    EXPECT_EQ(clip->url, "Streamer/mine/Scene_A.mp4") << "the copy shares the loaded clip assets";
    EXPECT_TRUE(clip->videoClip.empty());
  }
  // A second swap before the restore keeps the first values.
  swap.Swap(*played, "Streamer/other.mp4");

  // Disabling the manager is what restores the clips. Had the second swap recorded the values it
  // found, both urls would come back as Streamer/mine/Scene_A.mp4.
  manager->SetEnabled(false);
  const auto clips = VideoClips();
  EXPECT_EQ(clips[0]->url, "packs/a.mp4");
  EXPECT_EQ(clips[0]->videoClip, "");
  EXPECT_EQ(clips[1]->url, "packs/b.mp4") << "each clip gets back its own url, not the first clip's";
  EXPECT_EQ(clips[1]->videoClip, "ClipB") << "and its clip reference";
  EXPECT_TRUE(swap.Empty());
}

TEST_F(StreamerPlayback, WithStreamerModeOffOrNoFileTheLoadedTimelinePlays) {
  // Each row lacks one condition: Scene_A has a file but the mode is off, while Scene_B has the
  // mode on but no file. In both cases the same timeline object must come back with its urls
  // untouched.
  struct Row {
    const char* clip;
    bool on;
  };
  for (const Row row : {Row{"Scene_A", false}, Row{"Scene_B", true}}) {
    TestSupport::LogCapture log;
    auto played = StreamerModeManager::TimelineForClip(row.clip, loaded, row.on, PlayableManager::StreamerSwap());
    EXPECT_EQ(played, loaded) << row.clip;
    EXPECT_EQ(VideoClips()[0]->url, "packs/a.mp4") << row.clip;
    EXPECT_TRUE(log.Contains(LogLevel::Info, "ContainsTimelineName")) << row.clip << ": checked at every change";
  }
}

TEST_F(StreamerPlayback, TheFileFoundInASubfolderPlays) {
  auto played = StreamerModeManager::TimelineForClip("Scene_A", loaded, true, PlayableManager::StreamerSwap());
  std::vector<VideoPlayer*> players;
  auto caught = VideoPlayableAsset::OnVideoPlayerCreated().Subscribe([&](VideoPlayer* p) { players.push_back(p); });
  // The director gets the timeline returned by the lookup. Both its clips now name the same file,
  // yet each still makes its own player.
  director->SetAsset(played);
  manager->PlaySyncedAsync();
  caught.Dispose();
  ASSERT_EQ(players.size(), 2u);
  EXPECT_EQ(fs::path(players[0]->Url()), data->Path() / "Streamer/mine/Scene_A.mp4");
  // Also ends when preparing stops without success, so a file that fails to open is reported by
  // the next check instead of by running out the pump.
  ASSERT_TRUE(PumpUntil(runtime, [&] { return players[0]->IsPrepared() || !players[0]->IsPreparing(); }));
  ASSERT_TRUE(players[0]->IsPrepared()) << "the url opens";
  // The clip's frames carry their own number, so reading 0 proves that the picture shown is the
  // first one.
  EXPECT_EQ(ReadCounter(players[0]->FrameImage()), 0) << "its first frame is ready";
}

}  // namespace
