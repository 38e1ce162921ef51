// The play-through chart built from journeys over the fixture tables: which nodes are shown,
// which are linked, where the drawn lines end, and what reopening and bad content leave.
#include "ChartFixture.h"

#include "engine/kernel/JsonRead.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace ChartTest {
namespace {

using Engine::Vector2;

// Builds play-through charts from journeys, which are node names joined by bars, and checks what
// is left: nodes under the content root, connections between ports, line mesh, fader and the load
// announcement. A test writes the journey into the gameplay record before it shows the panel, then
// runs the clock past the end of the build or stops part-way to look at an unfinished chart. The
// derived fixtures add a mesh check or put another asset folder under the same steps. Connections
// are read from a list shared by the whole graph system, so looping tests destroy their panel and
// run some frames before the next pass.
class PlayThroughChart : public ChartFixture {};

TEST_F(PlayThroughChart, JourneysGiveTheirShownNodesAndLinks) {
  struct Case {
    const char* name;
    std::string journey;
    std::vector<std::string> shown;  // in column order
    std::vector<std::string> links;  // sorted
    std::vector<std::string> connected;
  };
  // The fixture journey's six entries give seven nodes and five links, the extra node being
  // Teyra_Prologue_S3, which is shown but missing from the connected list. In the last case the
  // repeated event leaves three nodes and one link out of four entries.
  const Case cases[] = {
      {"checkpoints start events; a scene that may follow is shown unlinked; unreachable ones stay hidden",
       kJourney,
       {"Checkpoint_Start", "Teyra_Prologue_S1", "Teyra_Prologue_S2", "Teyra_Prologue_S3", "Checkpoint_Day2",
        "Teyra_Event1_S1", "Teyra_Event1_S2"},
       {"Checkpoint_Day2-Teyra_Event1_S1", "Checkpoint_Start-Teyra_Prologue_S1", "Teyra_Event1_S1-Teyra_Event1_S2",
        "Teyra_Prologue_S1-Teyra_Prologue_S2", "Teyra_Prologue_S2-Checkpoint_Day2"},
       {"Checkpoint_Start", "Teyra_Prologue_S1", "Teyra_Prologue_S2", "Checkpoint_Day2", "Teyra_Event1_S1",
        "Teyra_Event1_S2"}},
      {"a journey of one checkpoint makes its column but links nothing", "Checkpoint_Start", {}, {}, {}},
      {"the same event reached twice: its second copy stays hidden",
       "Checkpoint_Start|Teyra_Event1_S1|Checkpoint_Day2|Teyra_Event1_S1",
       {"Checkpoint_Start", "Teyra_Event1_S1", "Teyra_Event1_S2"},
       {"Checkpoint_Start-Teyra_Event1_S1"},
       {"Checkpoint_Start", "Teyra_Event1_S1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto panel = OpenChart(c.journey);
    EXPECT_EQ(ShownNodes(*panel), c.shown);
    EXPECT_EQ(ConnectionIds(), c.links);
    // The scaffolding went: only the shown nodes are left, under the content root.
    EXPECT_EQ(NodesBelow(panel->Owner()), static_cast<int>(c.shown.size()));
    // The one child left is the content root; the columns that stood beside it during the build
    // are gone.
    EXPECT_EQ(panel->contentRectTransform->Owner().Children().size(), 1u);
    for (auto& node : panel->activeNodes) {
      auto controller = node->GetComponent<TimelineNodeController>();
      const bool linked = std::find(c.connected.begin(), c.connected.end(), node->ID()) != c.connected.end();
      EXPECT_EQ(controller->IsNodeConnected(), linked) << node->ID();
    }
    // Expected for the journey without nodes too: an empty chart still counts as loaded and still
    // lifts the fader.
    EXPECT_EQ(loadsComplete, 1);
    EXPECT_EQ(FaderAlpha(*panel), 0);
    EXPECT_EQ(GameManager::Instance()->TimelineMode, TimelineMode::GameTimeline);
    // The panel must be gone before the next pass, or its nodes and connections would be counted
    // with the new ones.
    Engine::GameObject::Destroy(panel->OwnerRef());
    Run(0.1);
    loadsComplete = 0;
  }
  // Counted after the loop because the log runs through all three cases; just the journey that
  // reaches the event twice may write this line.
  EXPECT_EQ(Count(Engine::LogLevel::Error, "timeline Teyra_Event1_S1 already contains event"), 1);
}

TEST_F(PlayThroughChart, AColumnWhoseNodesAllStayedHiddenIsSwitchedOffUntilTheCleanup) {
  SetJourney(kJourney);
  auto panel = MakePanel();
  panel->Show();
  Run(0.15);  // generated, waiting for the one redraw
  // Columns are children of the content, next to the content root that holds the finished nodes,
  // so the root is left out by its address.
  std::vector<std::pair<std::string, bool>> columns;
  for (auto& child : panel->contentRectTransform->Owner().Children())
    if (child.get() != &panel->contentRootTransform->Owner()) columns.emplace_back(child->Name(), child->ActiveSelf());
  // The two hidden scenes still have columns at this point, but inactive ones. Teyra_Prologue_S3
  // is shown in the finished chart yet has no column under its own name.
  EXPECT_EQ(columns, (std::vector<std::pair<std::string, bool>>{{"Checkpoint_Start", true},
                                                                {"Teyra_Prologue_S1", true},
                                                                {"Teyra_Prologue_S2", true},
                                                                {"Checkpoint_Day2", true},
                                                                {"Teyra_Prologue_Hidden", false},
                                                                {"Teyra_Prologue_Hidden2", false},
                                                                {"Teyra_Event1_S1", true},
                                                                {"Teyra_Event1_S2", true}}));
  EXPECT_EQ(FaderAlpha(*panel), 1) << "the fader covers the chart while it is built";
}

TEST_F(PlayThroughChart, NodesTakeTheirSlotsAndColumnsFollowInJourneyOrder) {
  auto panel = OpenChart(kJourney);
  std::vector<float> xs;
  // Positions are read in the order of activeNodes, so a sorted list means that order runs left to
  // right; equal values pass.
  for (auto& node : panel->activeNodes) xs.push_back(Engine::RectTransform::Of(node->Owner())->AnchoredPosition().x);
  // One column after the other (the group column shares its x), left to right.
  EXPECT_TRUE(std::is_sorted(xs.begin(), xs.end()));
  auto slot = [&](const std::string& name) {
    return TimelineInstance::FindNode(name)->GetComponent<TimelineNodeController>()->GameSlot();
  };
  EXPECT_EQ(slot("Checkpoint_Day2"), 3);
  EXPECT_EQ(slot("Checkpoint_Start"), 1);  // looked up as the prologue's first scene
  // A scene without a save slot reports NoSlot, which keeps it apart from a real slot number.
  EXPECT_EQ(slot("Teyra_Prologue_S2"), TimelineSaveSlot::NoSlot);
  EXPECT_TRUE(TimelineInstance::FindNode("Checkpoint_Day2")->GetComponent<TimelineNodeController>()->IsCheckpoint());
  EXPECT_FALSE(TimelineInstance::FindNode("Teyra_Event1_S1")->GetComponent<TimelineNodeController>()->IsCheckpoint());
}

// Where each connection's line is drawn: its first and last segment ends, on screen.
class DrawnLines : public PlayThroughChart {
 protected:
  // Compares the two ends of each drawn line with the positions of the ports it joins. It needs
  // one mesh block per connection, in the same order, so the caller must set connectionsPerBlock
  // to 1 before the build.
  void ExpectLinesOnPorts(const TimelineInstance& panel, const char* when) {
    SCOPED_TRACE(when);
    auto& graph = *panel.graphManager;
    auto& lines = *graph.lineRenderer;
    const auto& mesh = lines.Mesh();
    ASSERT_EQ(mesh.Blocks().size(), graph.localConnections.size());
    // Mesh vertices are local to the line renderer; this matrix brings them into the space the
    // port positions are in.
    Engine::Affine2D m = lines.Rect().WorldMatrix();
    for (std::size_t b = 0; b < graph.localConnections.size(); ++b) {
      const auto& connection = *graph.localConnections[b];
      const auto& block = mesh.Blocks()[b];
      auto at = [&](std::uint32_t i) {
        auto& p = mesh.Vertices()[block.firstVertex + i].position;
        return m.Apply({p.x, p.y});
      };
      // Two quads at least: the joint test below reads back to last - 4, which would wrap below
      // zero in a block of one quad.
      ASSERT_GE(block.vertexCount, 8u);
      // First vertex of the last quad. With 12 vertices last is 8, and vertices 10 and 11 are
      // compared with 5 and 4; if they coincide, the last quad is a joint and last becomes 4.
      std::uint32_t last = block.vertexCount - 4;
      // A bend's joint quad follows its segment: step back over it.
      auto same = [&](std::uint32_t i, std::uint32_t j) { return Engine::Length(at(i) - at(j)) < 1e-3f; };
      if (same(last + 2, last - 3) && same(last + 3, last - 4)) last -= 4;
      // A quad's vertices 0 and 1 lie across its start and 2 and 3 across its end, so the
      // midpoints are the ends of the line's centre.
      Vector2 start = (at(0) + at(1)) * 0.5f, end = (at(last + 2) + at(last + 3)) * 0.5f;
      Vector2 from = Engine::RectTransform::Of(connection.port0->Owner())->WorldPosition();
      Vector2 to = Engine::RectTransform::Of(connection.port1->Owner())->WorldPosition();
      EXPECT_NEAR(start.x, from.x, 0.5) << connection.ID();
      EXPECT_NEAR(start.y, from.y, 0.5) << connection.ID();
      EXPECT_NEAR(end.x, to.x, 0.5) << connection.ID();
      EXPECT_NEAR(end.y, to.y, 0.5) << connection.ID();
    }
  }
};

TEST_F(DrawnLines, EndOnTheirPortsAfterTheBuildAPanAZoomAndAReopen) {
  SetJourney(kJourney);
  auto panel = MakePanel();
  // Gives each connection a block of its own, which the mesh check relies on; it has to be set
  // before Show() starts the build.
  panel->graphManager->connectionsPerBlock = 1;
  panel->Show();
  Run(2);
  ASSERT_EQ(panel->graphManager->localConnections.size(), 5u);
  ExpectLinesOnPorts(*panel, "built");

  auto content = panel->contentRectTransform;
  content->SetAnchoredPosition(content->AnchoredPosition() + Vector2{-260, 140});
  Run(0.1);
  ExpectLinesOnPorts(*panel, "panned");

  content->Owner().LocalTransform().LocalScale = {1.15f, 1.15f, 1.15f};
  Run(0.1);
  ExpectLinesOnPorts(*panel, "zoomed in");
  content->Owner().LocalTransform().LocalScale = {0.3f, 0.3f, 0.3f};
  // This zoom is followed by an explicit redraw request, while the pan and the first zoom are
  // checked without one.
  GamePlayEvents::UpdateLineRequest().OnNext(Engine::Unit{});
  Run(0.1);
  ExpectLinesOnPorts(*panel, "zoomed out, redrawn");

  // Closes the panel, and the next Show() builds it again. Five connections must be left, not ten,
  // so the first build's links have to be gone.
  panel->Show();
  Run(0.5);
  panel->Show();
  Run(2);
  ASSERT_EQ(panel->graphManager->localConnections.size(), 5u);
  ExpectLinesOnPorts(*panel, "reopened");
}

TEST_F(PlayThroughChart, ReopeningDuringTheBuildLeavesOneChart) {
  // At 60 frames a second these are 18, 60 and 69 frames into the build, so the cancel is tried at
  // different stages of it.
  for (double reopenAt : {0.3, 1.0, 1.15}) {
    SCOPED_TRACE(reopenAt);
    SetJourney(kJourney);
    auto panel = MakePanel();
    panel->Show();
    Run(reopenAt);
    // Hides the panel while it is building, which cancels the build. The fader is checked before
    // another frame runs, since it must be opaque at once.
    panel->Show();
    EXPECT_EQ(FaderAlpha(*panel), 1) << "the fader covers a hidden chart at once";
    Run(0.05);
    panel->Show();
    // Enough for the second build to finish, and for a leftover of the first to show up as extra
    // nodes, links or a second announcement.
    Run(2.5);
    EXPECT_EQ(ShownNodes(*panel).size(), 7u);
    EXPECT_EQ(NodesBelow(panel->Owner()), 7);
    EXPECT_EQ(Graph::PLXSystemManager::Connections().size(), 5u);
    EXPECT_EQ(loadsComplete, 1) << "the cancelled build announces nothing";
    EXPECT_EQ(FaderAlpha(*panel), 0);
    EXPECT_FALSE(panel->IsBuilding());
    Engine::GameObject::Destroy(panel->OwnerRef());
    Run(0.1);
    loadsComplete = 0;
  }
}

TEST_F(PlayThroughChart, BadContentIsLoggedByFileAndEntryAndTheChartStillOpens) {
  struct Case {
    const char* name;
    std::string journey;
    const char* nodeTemplate;
    std::vector<std::string> logged;
    std::size_t shown;
  };
  // An unknown entry is reported and passed over, and the rest of the journey still gives four
  // nodes. A missing template gives no nodes at all, yet the build reaches its end and is
  // announced.
  const Case cases[] = {
      {"a journey entry without a table key",
       "Checkpoint_Start|Teyra_Prologue_S1|Checkpoint_Day2|Nobody_Scene_S1",
       "FixtureNode",
       {"timeline Nobody_Scene_S1 does not contain event (tables/FixtureNodes.json)"},
       4},
      {"a missing node template",
       kJourney,
       "NoSuchNode",
       {"templates/NoSuchNode.json", "no node for 'Teyra_Prologue_S1': the node template NoSuchNode is missing"},
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetJourney(c.journey);
    auto panel = MakePanel();
    // Replaced on the made panel before it is shown, because the build creates its nodes from this
    // template.
    panel->_timelineNodeCharacterEvent->_nodePrefab = {c.nodeTemplate};
    panel->Show();
    Run(2);
    // At least one, not exactly one, since the same fault can be logged for several nodes.
    for (const auto& part : c.logged) EXPECT_GE(Count(Engine::LogLevel::Error, part), 1) << part;
    EXPECT_EQ(ShownNodes(*panel).size(), c.shown);
    EXPECT_EQ(loadsComplete, 1);
    EXPECT_EQ(FaderAlpha(*panel), 0);
    Engine::GameObject::Destroy(panel->OwnerRef());
    Run(0.1);
    loadsComplete = 0;
  }
}

// A mark whose copy fails, so a node made from a template holding it throws out of the build.
class UncopyableMark : public Engine::Component {
  // The registered name must match the type string that ThrowingBuild writes into its template.
  HALFDAY_COMPONENT(UncopyableMark, "ChartTest.UncopyableMark")

 public:
  static void DescribeFields(Engine::FieldList<UncopyableMark>& f) {
    // Copying a component writes its properties through their setters, so this one throws when a
    // node is instantiated, in the middle of the build.
    f.AddProperty<bool>(
        "copied", [](const UncopyableMark&) { return true; },
        [](UncopyableMark&, bool) { throw std::runtime_error("the mark cannot be copied"); });
  }
};

// The fixture assets with one more node template, "UncopyableNode": the fixture node with the mark.
class ThrowingBuild : public PlayThroughChart {
 protected:
  // Called from the base SetUp while the run is being made, so the extra template is in place
  // before anything is loaded. The copy has no overwrite option and would throw on files already
  // there, so it can be made once per data folder.
  std::filesystem::path Assets() const override {
    auto assets = _data / "assets";
    std::filesystem::copy(FixtureAssets(), assets, std::filesystem::copy_options::recursive);
    auto node = Engine::Json::Parse(ReadText(FixtureAssets() / "templates" / "FixtureNode.json"), "FixtureNode.json");
    // Added to the template's first object, beside the components the fixture node already has.
    node["objects"][0]["components"].push_back({{"type", "ChartTest.UncopyableMark"}});
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before the folder is handed on.
    std::ofstream(assets / "templates" / "UncopyableNode.json") << node.dump();
    return assets;
  }
  static std::string ReadText(const std::filesystem::path& path) {
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), {}};
  }
};

TEST_F(ThrowingBuild, ABuildsExceptionIsLoggedAndClearsTheFader) {
  // The type has to be known before the build loads the template that names it.
  Engine::ComponentRegistry::Global().Register<UncopyableMark>();
  SetJourney(kJourney);
  auto panel = MakePanel();
  panel->_timelineNodeCharacterEvent->_nodePrefab = {"UncopyableNode"};
  panel->Show();
  Run(0.1);
  // Stops the test if the fader is not up, because the later check for 0 would then prove nothing.
  ASSERT_EQ(FaderAlpha(*panel), 1) << "the fader covers the chart while it is built";
  Run(2);
  // The exception must end in the log and not escape from the frame that runs the build.
  EXPECT_EQ(Count(Engine::LogLevel::Error, "the chart build failed: the mark cannot be copied"), 1);
  EXPECT_EQ(FaderAlpha(*panel), 0) << "no fader left over a failed build";
  EXPECT_FALSE(panel->IsBuilding());
  EXPECT_EQ(loadsComplete, 0) << "a failed build announces no chart";
  // The panel still works: closed and opened again with a sound template, it builds the chart.
  panel->_timelineNodeCharacterEvent->_nodePrefab = {"FixtureNode"};
  // The panel still counts as shown after the failed build, so this call closes it and the next
  // one opens it and starts a new build.
  panel->Show();
  Run(0.1);
  panel->Show();
  Run(2.5);
  EXPECT_EQ(loadsComplete, 1);
  EXPECT_EQ(ShownNodes(*panel).size(), 7u);
  EXPECT_EQ(FaderAlpha(*panel), 0);
}

// The shipped chart: its panel, column and node templates, the demo's node and slot tables and
// its scene-picture atlases.
class DemoChart : public PlayThroughChart {
 protected:
  // Replaces the fixture folder with the shipped assets, so the tests here depend on real content
  // and change with it.
  std::filesystem::path Assets() const override { return HALFDAY_TEST_ASSETS_DIR; }
};

TEST_F(DemoChart, TheDemoPlayThroughShowsItsScenesLinkedInJourneyOrder) {
  auto panel = OpenChart(
      "Checkpoint_Start|Teyra_Prologue_S1|Teyra_Prologue_S2|Volmarin_Intro_D1_S1|Volmarin_Intro_D1_S2_CHAT|"
      "Checkpoint_Day2|Teyra_Event1_S1|Teyra_Event1_S2_End",
      "GameTimelineView");
  // Eight journey entries give ten nodes: Teyra_Event1_S2_True and Teyra_Event1_S2_Over are shown
  // beside the played Teyra_Event1_S2_End, but have no part in the seven links below.
  EXPECT_EQ(ShownNodes(*panel), (std::vector<std::string>{"Checkpoint_Start", "Teyra_Prologue_S1", "Teyra_Prologue_S2",
                                                          "Volmarin_Intro_D1_S1", "Volmarin_Intro_D1_S2_CHAT",
                                                          "Checkpoint_Day2", "Teyra_Event1_S1", "Teyra_Event1_S2_True",
                                                          "Teyra_Event1_S2_End", "Teyra_Event1_S2_Over"}));
  EXPECT_EQ(ConnectionIds(),
            (std::vector<std::string>{"Checkpoint_Day2-Teyra_Event1_S1", "Checkpoint_Start-Teyra_Prologue_S1",
                                      "Teyra_Event1_S1-Teyra_Event1_S2_End", "Teyra_Prologue_S1-Teyra_Prologue_S2",
                                      "Teyra_Prologue_S2-Volmarin_Intro_D1_S1",
                                      "Volmarin_Intro_D1_S1-Volmarin_Intro_D1_S2_CHAT",
                                      "Volmarin_Intro_D1_S2_CHAT-Checkpoint_Day2"}));
  EXPECT_EQ(TimelineInstance::FindNode("Checkpoint_Day2")->GetComponent<TimelineNodeController>()->GameSlot(), 3);
  EXPECT_EQ(loadsComplete, 1);
  EXPECT_EQ(FaderAlpha(*panel), 0);
  // Shipped content has to build without a single error line, and a failure prints the text of the
  // line at fault.
  for (const auto& line : _log.Lines()) EXPECT_NE(line.level, Engine::LogLevel::Error) << line.text;
}

}  // namespace
}  // namespace ChartTest
