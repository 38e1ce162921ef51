// The shipped story's clips as the game reaches them: each conversation's loader data, read
// from the built-in resources as a pick reads it, locates through the catalog the timelines its
// labels name, and each of those is a timeline the game's track kinds read, named after its clip,
// whose video is the file its pack unpacks to in the game's data folder.
#include "app/GameStartup.h"
#include "content/loader/AssetLoaderData.h"
#include "content/videopacks/PackPaths.h"
#include "engine/content/ContentSystem.h"
#include "engine/kernel/Runtime.h"
#include "engine/timeline/TimelineFile.h"
#include "engine/timeline/TrackType.h"
#include "story/playback/VideoPlayableAsset.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <set>

using namespace Engine;
using namespace Halfday;

namespace {

template <typename T>
void Settle(Runtime& runtime, const T& operation) {
  for (int i = 0; i < 100 && !operation.IsDone(); ++i) runtime.Tick();
}

// Each pack "<pack>.zip" of a resolution group unpacks to a folder of the data folder; the
// clip's video is its entry "<clip>.mp4" there, whatever group was downloaded.
void ExpectVideoFromItsPack(const TimelineAsset& timeline, const std::filesystem::path& data) {
  int videos = 0;
  for (const auto& track : timeline.Tracks())
    for (const auto& clip : track.Clips)
      if (auto video = std::dynamic_pointer_cast<VideoPlayableAsset>(clip.Asset)) {
        ++videos;
        const std::string pack = std::filesystem::path(video->url).parent_path().filename().string();
        const auto file = DownloadVideo::ResolvePackFile(data, "http://127.0.0.1/videos_zip_manifest.json",
                                                         "r360/" + pack + ".zip", nullptr);
        ASSERT_TRUE(file) << video->url;
        EXPECT_EQ(VideoPlayableAsset::ResolveUrl(VideoPlayableAsset::Scene().DataFolder, video->url),
                  file->extract / (timeline.Name() + ".mp4"))
            << timeline.Name() << ": " << video->url;
      }
  EXPECT_EQ(videos, 1) << timeline.Name();
}

TEST(ShippedClips, EveryConversationsLoaderDataLoadsReadableTimelines) {
  TestSupport::LogCapture log;
  const auto data = std::filesystem::temp_directory_path() / ("halfday-shipped-clips-" + std::to_string(::getpid()));
  {
    RuntimeOptions options;
    options.Application.AssetsDir = HALFDAY_TEST_ASSETS_DIR;
    options.Application.DataDir = data;
    Runtime runtime(options);
    GameStartup game;
    auto init = game.Content().Initialize();
    Settle(runtime, init);

    std::set<std::string> reached;
    int loaders = 0;
    for (const auto& file : std::filesystem::directory_iterator(std::filesystem::path(HALFDAY_TEST_ASSETS_DIR) /
                                                                "resources" / "LoaderData")) {
      const std::string name = file.path().stem().string();
      if (!name.ends_with("2DLoader")) continue;
      ++loaders;
      auto loader = AssetLoaderData::LoadResource("LoaderData/" + name);
      ASSERT_TRUE(loader) << name;
      std::vector<std::string> labels;
      for (const auto& label : loader->LabelToPoolDatas) labels.push_back(label.Key);
      auto located = game.Content().LoadResourceLocations(labels, Content::MergeMode::Union, Content::AssetType::Data);
      Settle(runtime, located);
      ASSERT_EQ(located.Status(), Content::OperationStatus::Succeeded) << name << ": " << located.Error();
      EXPECT_FALSE(located.Result()->empty()) << name << " locates no timeline";
      for (const auto& location : *located.Result()) {
        auto asset = game.Content().LoadAsset(location);
        Settle(runtime, asset);
        auto timeline = std::dynamic_pointer_cast<Content::DataAsset>(*asset.Result());
        ASSERT_TRUE(timeline) << location.PrimaryKey;
        auto read = ParseTimeline(timeline->Data().dump(), location.PrimaryKey, TrackTypeRegistry::Global());
        EXPECT_EQ(read->Name(), location.PrimaryKey);
        EXPECT_GT(read->Duration(), 0) << location.PrimaryKey;
        ExpectVideoFromItsPack(*read, data);
        reached.insert(location.PrimaryKey);
      }
    }
    // Every one of the nine clips (the survey too) is reached by some conversation.
    EXPECT_EQ(loaders, 6);
    EXPECT_EQ(reached.size(), 9u);
    runtime.Shutdown();
  }
  std::filesystem::remove_all(data);
}

}  // namespace
