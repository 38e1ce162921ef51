// The path highlight's index finds what the pair-by-pair scan finds, on a chart the size of the
// story flowchart with a journey of 200 scenes, ids shared by two nodes and entries without a
// node.
#include "flowchart/story/JourneyHighlight.h"

#include "tests/flowchart/graph/StoryGraphFixture.h"

#include "flowchart/graph/Connection.h"
#include "flowchart/graph/Port.h"

#include "engine/kernel/Runtime.h"
#include "engine/render/NullRenderer.h"
#include "engine/ui/UISystem.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Halfday::FindJourneyConnections;
using Halfday::FindJourneyConnectionsByScan;

std::string Name(int column, int row) { return "S" + std::to_string(column) + "_" + std::to_string(row); }

TEST(JourneyHighlight, TheIndexFindsWhatTheScanFinds) {
  Engine::Runtime runtime;
  Engine::NullRenderer renderer{1080, 2400};
  Engine::UISystem ui{runtime, &renderer};
  GraphTest::StoryGraph chart;
  chart.Build();
  using Rows = GraphTest::StoryGraph;
  for (int c = 0; c < Rows::Columns; ++c)
    for (int r = 0; r < Rows::Rows; ++r) {
      const auto i = static_cast<std::size_t>(c * Rows::Rows + r);
      chart.ins[i]->SetID(Name(c, r));
      chart.outs[i]->SetID(Name(c, r));
    }
  // Two nodes answering to one id: only the first connection in list order of each id pair.
  chart.ins[5 * Rows::Rows + 3]->SetID(Name(5, 2));
  chart.outs[4 * Rows::Rows + 3]->SetID(Name(4, 2));
  const auto& connections = chart.manager->localConnections;

  std::vector<std::string> journey;
  for (int c = 0; c < Rows::Columns; ++c) journey.push_back(Name(c, 0));
  for (int c = 0; c < Rows::Columns; ++c) journey.push_back(Name(c, 5));
  journey[150] = "Checkpoint_Missing";
  journey.push_back(Name(4, 2));
  journey.push_back(Name(5, 2));
  ASSERT_GE(journey.size(), 200u);

  struct Case {
    const char* name;
    std::vector<std::string> journey;
  };
  const Case cases[] = {
      {"200 entries", journey},
      {"one entry", {Name(3, 0)}},
      {"empty text", {""}},
      // Not adjacent on the journey, yet joined in the chart: S0_0 -> S2_0 comes from the first
      // columns' jump.
      {"non-adjacent pair", {Name(0, 0), "Teyra_Elsewhere", Name(2, 0)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FindJourneyConnections(connections, c.journey), FindJourneyConnectionsByScan(connections, c.journey));
  }
  EXPECT_EQ(FindJourneyConnections(connections, {Name(0, 0), "x", Name(2, 0)}).size(), 1u);
  EXPECT_TRUE(FindJourneyConnections(connections, {Name(3, 0)}).empty());

  // The shared id pair (S4_2 -> S5_2) is met twice in the list; the first one is taken.
  const auto found = FindJourneyConnections(connections, {Name(4, 2), Name(5, 2)});
  ASSERT_EQ(found.size(), 1u);
  for (const auto& connection : connections)
    if (connection->port0->ID() == Name(4, 2) && connection->port1->ID() == Name(5, 2)) {
      EXPECT_EQ(found[0], connection.get());
      break;
    }
}

TEST(JourneyHighlight, TheJourneyTextSplitsOnBars) {
  using Strings = std::vector<std::string>;
  EXPECT_EQ(Halfday::SplitJourney("A|B|C"), (Strings{"A", "B", "C"}));
  EXPECT_EQ(Halfday::SplitJourney("A"), (Strings{"A"}));
  EXPECT_EQ(Halfday::SplitJourney(""), (Strings{""}));
  EXPECT_EQ(Halfday::SplitJourney("A||"), (Strings{"A", "", ""}));
}

}  // namespace
