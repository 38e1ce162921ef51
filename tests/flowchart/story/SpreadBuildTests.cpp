// A story chart too large for one frame opens over several: the nodes a hundred a frame, the
// routes four hundred a frame, the fitting and highlight at the end. A close or a newer opening
// part-way stops the older build, so one chart is left.
#include "LargeStoryChart.h"

#include "core/events/GamePlayEvents.h"
#include "core/game/GameManager.h"
#include "flowchart/graph/Connection.h"
#include "flowchart/graph/PLXSystemManager.h"
#include "tests/support/ProcessId.h"

#include "engine/kernel/Runtime.h"
#include "engine/render/NullRenderer.h"
#include "engine/ui/UISystem.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

namespace Halfday {
namespace {

// 250 nodes and 480 routes: three frames of nodes, two of routes.
constexpr int Columns = 25, Rows = 10;
constexpr std::size_t Nodes = Columns * Rows, Routes = (Columns - 1) * Rows * 2;

class SpreadBuild : public ::testing::Test {
 protected:
  static std::filesystem::path DataDir() {
    return std::filesystem::temp_directory_path() /
           ("halfday-spread-build-" + std::to_string(TestSupport::ThisProcessId()));
  }
  static Engine::RuntimeOptions Options() {
    std::filesystem::remove_all(DataDir());
    Engine::RuntimeOptions options;
    options.Application.DataDir = DataDir();
    return options;
  }
  SpreadBuild() {
    GameManager::Instance()->TimelineMode = TimelineMode::Story;
    chart.Build(*records.watched, *records.gameplay);
    runtime.TickFrames(2);
  }
  ~SpreadBuild() override {
    runtime.Shutdown();
    std::filesystem::remove_all(DataDir());
  }

  void Open() { chart.group->SetAlpha(1); }
  void Hide() {
    chart.group->SetAlpha(0);
    runtime.Tick();
  }
  static std::size_t DistinctShown(const TimelineStory& story) {
    std::set<const Graph::Node*> nodes;
    for (auto& node : story.activeNodes) nodes.insert(node.get());
    return nodes.size();
  }
  // Route connections by id: each route once.
  static std::size_t DistinctRoutes() {
    std::set<std::string> ids;
    for (auto& c : Graph::PLXSystemManager::Connections()) ids.insert(c->ID());
    return ids.size();
  }

  Engine::Runtime runtime{Options()};
  Engine::NullRenderer renderer{1080, 2400};
  Engine::UISystem ui{runtime, &renderer};
  StoryTest::StoryRecords records;
  StoryTest::LargeStoryChart chart{Columns, Rows};
};

TEST_F(SpreadBuild, TheNodesAndRoutesArriveOverFramesAndTheFittingComesLast) {
  Open();
  runtime.Tick();
  const TimelineStory& story = *chart.story;
  EXPECT_EQ(story.activeNodes.size(), TimelineStory::NodesPerFrame);
  EXPECT_FALSE(story.HaveSetup());
  EXPECT_TRUE(Graph::PLXSystemManager::Connections().empty());
  int frames = 1;
  while (!story.HaveSetup() && frames < 20) {
    runtime.Tick();
    ++frames;
  }
  ASSERT_TRUE(story.HaveSetup());
  EXPECT_EQ(frames, 3);  // 100, 200, then the last 50 and the fitting
  EXPECT_EQ(story.activeNodes.size(), Nodes);
  EXPECT_EQ(DistinctShown(story), Nodes);
  // The routes go on after the fitting.
  EXPECT_EQ(Graph::PLXSystemManager::Connections().size(), NodeConnectGenerator::ConnectionsPerFrame);
  runtime.TickFrames(3);
  EXPECT_EQ(Graph::PLXSystemManager::Connections().size(), Routes);
  EXPECT_EQ(DistinctRoutes(), Routes);
}

TEST_F(SpreadBuild, AnOpeningPartWayLeavesOneChart) {
  struct Row {
    const char* name;
    bool closeFirst;  // the chart is closed before it is opened again
  };
  for (const Row row : {Row{"closed, then reopened", true}, Row{"reopened", false}}) {
    SCOPED_TRACE(row.name);
    Open();
    runtime.Tick();
    ASSERT_FALSE(chart.story->HaveSetup());
    if (row.closeFirst) {
      GamePlayEvents::OnCloseGameTimeline().OnNext();
      runtime.TickFrames(8);
      // The stopped build neither fits the content nor connects the routes.
      EXPECT_FALSE(chart.story->HaveSetup());
      EXPECT_TRUE(Graph::PLXSystemManager::Connections().empty());
    }
    Hide();
    Open();
    runtime.TickFrames(10);
    EXPECT_TRUE(chart.story->HaveSetup());
    EXPECT_EQ(chart.story->activeNodes.size(), Nodes);
    EXPECT_EQ(DistinctShown(*chart.story), Nodes);
    EXPECT_EQ(Graph::PLXSystemManager::Connections().size(), Routes);
    GamePlayEvents::OnCloseGameTimeline().OnNext();
    Hide();
  }
}

}  // namespace
}  // namespace Halfday
