// The benchmark's chart: its node, connection, block and vertex counts.
#include "StoryGraphFixture.h"

#include "flowchart/graph/PLXSystemManager.h"

#include "engine/kernel/Runtime.h"
#include "engine/render/NullRenderer.h"
#include "engine/ui/UISystem.h"

#include <gtest/gtest.h>

namespace GraphTest {
namespace {

// Builds the benchmark's chart, runs three frames so the meshes are filled, and compares the
// totals with fixed numbers, so that a change to the chart or to the line geometry shows up here.
constexpr int kExpectedVertices = 155072;

TEST(StoryGraphFixture, HasTheCountsTheBenchmarkReports) {
  Engine::Runtime runtime;
  Engine::NullRenderer renderer{1080, 2400};
  Engine::UISystem ui{runtime, &renderer};
  StoryGraph chart;
  chart.Build();
  runtime.TickFrames(3);
  using Halfday::Graph::PLXSystemManager;
  EXPECT_EQ(PLXSystemManager::Nodes().size(), 1000u);
  EXPECT_EQ(chart.connections, 2000);
  EXPECT_EQ(PLXSystemManager::Connections().size(), 2000u);
  EXPECT_EQ(chart.manager->localConnections.size(), 2000u);
  // ASSERT stops at the first wrong connection instead of reporting up to 2000 of them.
  for (auto& c : chart.manager->localConnections) ASSERT_EQ(c->line.Points().size(), 12u);
  const auto& mesh = chart.Lines().Mesh();
  EXPECT_EQ(mesh.Blocks().size(), 125u);  // 16 connections a block
  EXPECT_EQ(mesh.CurrentVertCount(), kExpectedVertices);
  // Six indices for every four vertices, as two triangles make a quad: 155072 / 4 * 6 = 232608.
  EXPECT_EQ(mesh.CurrentIndexCount(), kExpectedVertices / 4 * 6);
}

}  // namespace
}  // namespace GraphTest
