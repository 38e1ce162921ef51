// A story chart too large for one frame opens over several: the nodes a hundred a frame, the
// routes four hundred a frame, the fitting and highlight at the end; the lines are taken again
// five hundred a frame from the frame after the last route. A close or a newer opening
// part-way stops the older build, so one chart is left.
#include "LargeStoryChart.h"

#include "core/events/GamePlayEvents.h"
#include "core/game/GameManager.h"
#include "flowchart/graph/Connection.h"
#include "flowchart/graph/PLXSystemManager.h"
#include "flowchart/graph/Port.h"
#include "tests/support/LogCapture.h"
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

class SpreadBuildOf : public ::testing::Test {
 protected:
  explicit SpreadBuildOf(int columns) : chart{columns, Rows} {
    GameManager::Instance()->TimelineMode = TimelineMode::Story;
    chart.Build(*records.watched, *records.gameplay);
    runtime.TickFrames(2);
  }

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
  ~SpreadBuildOf() override {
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
  StoryTest::LargeStoryChart chart;
};

class SpreadBuild : public SpreadBuildOf {
 protected:
  SpreadBuild() : SpreadBuildOf(Columns) {}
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

namespace Halfday {
namespace {

// 300 nodes and 580 routes: the lines are taken again over two frames.
constexpr int WideColumns = 30;
constexpr std::size_t WideRoutes = (WideColumns - 1) * Rows * 2;
static_assert(WideRoutes > NodeConnectGenerator::LinesPerFrame);

class SpreadLines : public SpreadBuildOf {
 protected:
  SpreadLines() : SpreadBuildOf(WideColumns) {}

  // Runs the opening to the frame its last route is made in: the lines are taken again over the
  // next two frames.
  void OpenToTheLastRoute() {
    Open();
    for (int i = 0; i < 20 && Graph::PLXSystemManager::Connections().size() < WideRoutes; ++i) runtime.Tick();
    ASSERT_EQ(Graph::PLXSystemManager::Connections().size(), WideRoutes);
  }
  static Graph::Node& NodeAt(int column, int row) {
    return *TimelineStory::FindNode(StoryTest::LargeStoryChart::Name(column, row));
  }
};

TEST_F(SpreadLines, EveryLineIsTakenAgainWithItsPortsOfTheFrameItsShareComesIn) {
  OpenToTheLastRoute();
  // Layout moving the last column now: its lines are in the second share.
  for (int r = 0; r < Rows; ++r) {
    auto* rect = Engine::RectTransform::Of(NodeAt(WideColumns - 1, r).Owner());
    rect->SetAnchoredPosition(rect->AnchoredPosition() + Engine::Vector2{37, -21});
  }
  runtime.TickFrames(4);
  ASSERT_TRUE(chart.story->HaveSetup());
  // Each line as a fresh take from its ports now gives it.
  int off = 0;
  for (const auto& connection : Graph::PLXSystemManager::Connections()) {
    const auto taken = connection->line.Points();
    connection->UpdateLine(false);
    if (taken != connection->line.Points()) ++off;
  }
  EXPECT_EQ(off, 0);
}

TEST_F(SpreadLines, ANodeGoneBetweenTheSharesIsPassedOver) {
  TestSupport::LogCapture log;
  OpenToTheLastRoute();
  Engine::GameObject::Destroy(NodeAt(WideColumns - 1, 3).OwnerRef());
  runtime.TickFrames(4);
  EXPECT_EQ(log.Count(Engine::LogLevel::Error), 0);
  // Its two routes in went with it.
  EXPECT_EQ(Graph::PLXSystemManager::Connections().size(), WideRoutes - 2);
}

}  // namespace
}  // namespace Halfday
