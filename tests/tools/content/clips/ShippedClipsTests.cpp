// The shipped story's clips as the game reaches them: each conversation's loader data, read
// from the built-in resources as a pick reads it, locates through the catalog the timelines its
// labels name, and each of those is a timeline the game's track kinds read, named after its clip.
#include "app/GameStartup.h"
#include "content/loader/AssetLoaderData.h"
#include "engine/content/ContentSystem.h"
#include "engine/kernel/Runtime.h"
#include "engine/timeline/TimelineFile.h"
#include "engine/timeline/TrackType.h"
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
    for (const auto& file : std::filesystem::directory_iterator(std::filesystem::path(HALFDAY_TEST_ASSETS_DIR) / "resources" / "LoaderData")) {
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
        reached.insert(location.PrimaryKey);
      }
    }
    // Every one of the eight clips is reached by some conversation.
    EXPECT_EQ(loaders, 6);
    EXPECT_EQ(reached.size(), 8u);
    runtime.Shutdown();
  }
  std::filesystem::remove_all(data);
}

}  // namespace
