// The story flowchart of tests/fixtures/flowchart (FixtureStoryChart: hand-laid nodes, three
// route tables, the fixture node tables) on the virtual clock: which nodes a watched list shows,
// the connections and the highlight, the content root over repeated openings and the lines on
// their ports.
#include "tests/flowchart/timeline/ChartFixture.h"

#include "flowchart/story/JourneyHighlight.h"
#include "flowchart/story/NodeConnectGenerator.h"
#include "flowchart/story/NodeConnectionController.h"
#include "flowchart/story/NodeHightlightConnection.h"
#include "flowchart/story/TimelineStory.h"
#include "flowchart/tables/NodeTables.h"

#include "engine/kernel/Await.h"

#include <set>

namespace StoryChartTest {
namespace {

using namespace ChartTest;
using Engine::LogLevel;
using Strings = std::vector<std::string>;

// Six scene names parted by '|' in path order, so the path has five adjacent pairs.
const char* kStoryJourney =
    "Checkpoint_Start|Teyra_Prologue_S1|Teyra_Prologue_S2|Checkpoint_Day2|Teyra_Event1_S1|Teyra_Event1_S2";

// Drives one panel through opening and closing, and reads back what it shows. The helpers that
// return name or id lists sort them, so expected lists go through Sorted unless they hold one
// entry or none.
class StoryChart : public ChartFixture {
 protected:
  // Null until Make runs or a test assigns a panel of its own. Open calls Make only while this is
  // null, so an assigned panel is kept.
  Ref<TimelineInstance> panel;
  Ref<TimelineStory> story;

  void Make() {
    panel = MakePanel("FixtureStoryChart");
    ASSERT_TRUE(panel);
    story = panel->GetComponent<TimelineStory>();
    ASSERT_TRUE(story);
  }
  // Replaces the whole list, so names from an earlier call do not linger.
  void Watch(const Strings& names) { run->Permanent->Data->VideoWatchedList = names; }
  // The journey and the watched list have to be in place before Show, because the opening works
  // from both. The half second on the virtual clock then lets the build and the highlight finish
  // before a test looks at them.
  void Open(const std::string& journey) {
    SetJourney(journey);
    if (!panel) Make();
    panel->Show();
    Run(0.5);
  }
  void Close() {
    GamePlayEvents::OnCloseGameTimeline().OnNext();
    panel->Show();
    Run(0.2);
  }
  Graph::Node* NodeOf(const std::string& name) { return TimelineStory::FindNode(name); }
  // A node is shown or hidden through its first child, while the node's own object stays active
  // and can still be found. ActiveSelf reads that child's own flag and ignores its parents. A null
  // node counts as not shown; any other needs at least one child.
  static bool Shown(Graph::Node* node) { return node && node->Owner().Children()[0]->ActiveSelf(); }
  // Walks only the direct children of the content root and passes over those without a Node
  // component.
  Strings ShownNames() {
    Strings names;
    for (auto& child : story->contentRootTransform->Owner().Children())
      if (auto node = child->GetComponent<Graph::Node>(); node && Shown(node.get())) names.push_back(child->Name());
    std::sort(names.begin(), names.end());
    return names;
  }
  // The curve style tells the two looks apart: Line is the highlight, any other style is a plain
  // route. So Ids(true) and Ids(false) together cover every connection once, and a route connected
  // twice shows up as a repeated id.
  static Strings Ids(bool highlighted) {
    Strings ids;
    for (auto& c : Graph::PLXSystemManager::Connections())
      if ((c->curveStyle == Graph::CurveStyle::Line) == highlighted) ids.push_back(c->ID());
    std::sort(ids.begin(), ids.end());
    return ids;
  }
  static Strings Sorted(Strings s) {
    std::sort(s.begin(), s.end());
    return s;
  }
};

// Calls the check directly, without opening the panel, so only the watched list decides which
// nodes become active and the journey plays no part.
TEST_F(StoryChart, AWatchedNameShowsTheFirstRecordThatHoldsIt) {
  Make();
  struct Row {
    const char* name;
    Strings watched;
    Strings active;      // activeNodes, in order
    const char* log;     // a line the check logs; empty: none of the two
    std::string hidden;  // a node switched off first, so the lookup misses it
  };
  // In the first row the watched S2 is found in the group of the record S1, so S1 comes first and
  // its group S2, S3 follows. In "each node once", S1 and S3 both lead to that same record and
  // Event1_S2 leads to Event1_S1: 3 + 2 = 5 nodes. The last two rows differ in what is missing:
  // without the record's own node nothing of the record is shown, while a missing group node drops
  // only itself.
  const Row rows[] = {
      {"by its group", {"Teyra_Prologue_S2"}, {"Teyra_Prologue_S1", "Teyra_Prologue_S2", "Teyra_Prologue_S3"}, "", ""},
      {"a part of a longer name",
       {"Prologue_S1"},
       {"Teyra_Prologue_S1", "Teyra_Prologue_S2", "Teyra_Prologue_S3"},
       "",
       ""},
      {"exactly in a group only",
       {"Teyra_Prologue_Hidden2"},
       {"Teyra_Prologue_Hidden", "Teyra_Prologue_Hidden2"},
       "",
       ""},
      // Its own record has no group, and no grouped record names it.
      {"a record without a group", {"Checkpoint_Day2"}, {}, "", ""},
      {"each node once",
       {"Teyra_Prologue_S1", "Teyra_Prologue_S3", "Teyra_Event1_S2"},
       {"Teyra_Prologue_S1", "Teyra_Prologue_S2", "Teyra_Prologue_S3", "Teyra_Event1_S1", "Teyra_Event1_S2"},
       "",
       ""},
      {"the record's node missing", {"Teyra_Event1_S2"}, {}, "nout out Teyra_Event1_S2 not found", "Teyra_Event1_S1"},
      {"a group's node missing",
       {"Teyra_Event1_S1"},
       {"Teyra_Event1_S1"},
       "node in Teyra_Event1_S2 not found",
       "Teyra_Event1_S2"},
  };
  // Shown content, so its nodes are in the kit's list.
  panel->ContentObject->SetActive(true);
  // One frame with the content active, before any lookup by name is made.
  Run(kFrame);
  // Opening is skipped here, so the table is merged by hand before the check looks up records in
  // it.
  story->_nodeCollection->MergeEvent();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The object is looked up while it is still active and its address kept, because FindNode
    // misses a node that is switched off. The same pointer switches it back on at the end of the
    // row.
    Engine::GameObject* hidden = row.hidden.empty() ? nullptr : &NodeOf(row.hidden)->Owner();
    if (hidden) hidden->SetActive(false);
    Watch(row.watched);
    // The counts of 1 below are per row, so lines of earlier rows must go first.
    _log.Clear();
    auto check = story->CheckTimelineJourney();
    // No frame has run since the call, so a check over this few nodes must complete at once.
    EXPECT_TRUE(check.IsDone());
    Strings active;
    for (auto& node : story->activeNodes) active.push_back(node->ID());
    // The order counts here, so the list is not sorted. Each check must also start its list anew:
    // the third row expects two nodes only, right after two rows that listed three others.
    EXPECT_EQ(active, row.active);
    for (auto& node : story->activeNodes) EXPECT_TRUE(Shown(node.get())) << node->ID();
    if (*row.log) {
      EXPECT_EQ(Count(LogLevel::Info, row.log), 1);
    }
    EXPECT_EQ(Count(LogLevel::Info, "Total active nodes: " + std::to_string(row.active.size())), 1);
    // Later rows expect this node to be found again.
    if (hidden) hidden->SetActive(true);
  }
}

TEST_F(StoryChart, OpeningConnectsTheShownScenesAndHighlightsThePath) {
  // Teyra_Prologue_S3, Checkpoint_Day2 and Teyra_Event1_S2 are left out on purpose: they must be
  // shown all the same, and S3 serves below as a shown but unwatched scene.
  Watch({"Checkpoint_Start", "Teyra_Prologue_S1", "Teyra_Prologue_S2", "Teyra_Event1_S1"});
  Open(kStoryJourney);
  // Shown: the watched records' nodes, and every journey scene with the scenes that may follow it.
  EXPECT_EQ(ShownNames(), Sorted({"Checkpoint_Day2", "Checkpoint_Start", "Teyra_Event1_S1", "Teyra_Event1_S2",
                                  "Teyra_Prologue_S1", "Teyra_Prologue_S2", "Teyra_Prologue_S3"}));
  // The path in the highlight look, the pair S1 -> Event1_S1 too though they are not adjacent.
  EXPECT_EQ(Ids(true), Sorted({"Checkpoint_Start-Teyra_Prologue_S1", "Teyra_Prologue_S1-Teyra_Prologue_S2",
                               "Teyra_Prologue_S1-Teyra_Event1_S1", "Teyra_Prologue_S2-Checkpoint_Day2",
                               "Checkpoint_Day2-Teyra_Event1_S1", "Teyra_Event1_S1-Teyra_Event1_S2"}));
  // The rest in the route look. The checkpoint table's S2 -> Hidden2 and the teyra table's
  // S1 -> Hidden lose their keys to the prologue table, so neither hidden scene is shown.
  EXPECT_EQ(Ids(false), Strings{"Teyra_Prologue_S1-Teyra_Prologue_S3"});
  for (auto& c : Graph::PLXSystemManager::Connections()) {
    EXPECT_FALSE(c->EnableSelect()) << c->ID();
    EXPECT_TRUE(c->DisableClick()) << c->ID();
  }
  auto highlight = panel->GetComponent<NodeHightlightConnection>();
  for (auto& c : Graph::PLXSystemManager::Connections()) {
    // The highlight and the generator each hold a line config of their own. The curve style picks
    // which of them the line must match, so a line that changed its style but kept the old width
    // or colour fails.
    const NodeLineConfig& look = c->curveStyle == Graph::CurveStyle::Line
                                     ? highlight->_lineColor
                                     : panel->GetComponent<NodeConnectGenerator>()->_lineColor;
    EXPECT_EQ(c->line.startWidth, look.StartWith) << c->ID();
    EXPECT_EQ(c->line.color.r, look.Color.r) << c->ID();
  }
  EXPECT_EQ(highlight->TimelinePath(), kStoryJourney);
  // Unwatched scenes stay locked; the mode was the story's when their states were read.
  EXPECT_EQ(GameManager::Instance()->TimelineMode, TimelineMode::Story);
  // Both scenes are shown, so the lock overlay alone has to tell the unwatched S3 from the watched
  // S1.
  auto s3 = NodeOf("Teyra_Prologue_S3")->GetComponent<TimelineNodeController>();
  auto s1 = NodeOf("Teyra_Prologue_S1")->GetComponent<TimelineNodeController>();
  EXPECT_TRUE(s1->HasWatched());
  EXPECT_FALSE(s3->HasWatched());
  EXPECT_TRUE(Alive(s3->_lockGameObject) && s3->_lockGameObject->ActiveSelf());
  EXPECT_FALSE(s1->_lockGameObject->ActiveSelf());
}

TEST_F(StoryChart, NodeStatesReadTheStoryModeAfterThePlayThroughChartSetItsOwn) {
  // Watched in the story's permanent list only: the play-through mode would lock it.
  Watch({"Teyra_Prologue_S1"});
  // Set before opening, so the opening has to put the story mode back before the nodes read their
  // states. A node that read its state earlier would keep S1 locked.
  GameManager::Instance()->TimelineMode = TimelineMode::GameTimeline;
  Open("Teyra_Prologue_S1");
  auto s1 = NodeOf("Teyra_Prologue_S1")->GetComponent<TimelineNodeController>();
  EXPECT_TRUE(s1->HasWatched());
  EXPECT_FALSE(s1->_lockGameObject->ActiveSelf());
}

// A single entry forms no pair with another scene, so the opening highlights nothing. Only a
// connection from the scene to itself has both ends on such a path.
TEST_F(StoryChart, AOneEntryJourneyRestylesOnlyASelfConnection) {
  Watch({"Teyra_Prologue_S1"});
  Open("Teyra_Prologue_S1");
  EXPECT_TRUE(Ids(true).empty());
  // The route tables name Teyra_Event1_S1 as a third follower of S1, but S1's record brings in
  // only S2 and S3, so two routes are connected.
  EXPECT_EQ(Ids(false), Sorted({"Teyra_Prologue_S1-Teyra_Prologue_S2", "Teyra_Prologue_S1-Teyra_Prologue_S3"}));
  auto* s1 = NodeOf("Teyra_Prologue_S1");
  // Joins two ports of the same node. The id set below tells it from the two routes already there.
  auto self = Graph::Connection::NewConnection(*s1->ports[1], *s1->ports[0]);
  ASSERT_TRUE(self);
  self->SetID("self");
  // Run again by hand, since the pass made while opening came before this connection existed.
  panel->GetComponent<NodeHightlightConnection>()->UpdateTimelinePath();
  EXPECT_EQ(Ids(true), Strings{"self"});
}

// An empty path is an error for the highlight only. The two routes from S1 are still connected and
// keep the route look.
TEST_F(StoryChart, AnEmptyJourneyKeepsItsConnectionsAndLogsTheHighlightError) {
  Watch({"Teyra_Prologue_S1"});
  Open("");
  EXPECT_EQ(Count(LogLevel::Error, "Timeline path is null or empty. Cannot highlight connections."), 1);
  EXPECT_EQ(Ids(false).size(), 2u);
  EXPECT_TRUE(Ids(true).empty());
}

TEST_F(StoryChart, ASecondGeneratorRunReturnsAtOnce) {
  Make();
  Watch({"Teyra_Prologue_S1"});
  auto generator = panel->GetComponent<NodeConnectGenerator>();
  panel->ContentObject->SetActive(true);
  story->_nodeCollection->MergeEvent();
  // Fills activeNodes, the nodes the generator connects, so it has to come before the first run.
  auto check = story->CheckTimelineJourney();
  auto first = generator->UpdateNodeConnection();
  EXPECT_TRUE(generator->IsUpdate());
  // The first run waits for a later frame, which leaves it under way while the second is started.
  EXPECT_FALSE(first.IsDone());
  // Overwrites the route ids, so that a second pass over the same routes would be seen by the ids
  // it sets.
  for (auto& c : Graph::PLXSystemManager::Connections()) c->SetID("built");
  auto second = generator->UpdateNodeConnection();
  EXPECT_TRUE(second.IsDone());
  // It built nothing: no connection took a route id again.
  for (auto& c : Graph::PLXSystemManager::Connections()) EXPECT_EQ(c->ID(), "built");
  // One frame completes the first run, which also clears the flag that turned the second away.
  Run(kFrame);
  EXPECT_TRUE(first.IsDone());
  EXPECT_FALSE(generator->IsUpdate());
}

TEST_F(StoryChart, RepeatedOpeningsNeitherDriftNorGatherSubscriptions) {
  Watch({"Checkpoint_Start", "Teyra_Prologue_S1", "Teyra_Prologue_S2", "Teyra_Event1_S1"});
  Make();
  auto root = story->contentRootTransform;
  // Taken before the first opening; each close must bring the root back to exactly this position.
  const Engine::Vector2 start = root->AnchoredPosition();
  std::optional<Engine::Vector2> opened;
  const auto controller = panel->GetComponent<NodeConnectionController>();
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    Open(kStoryJourney);
    const Engine::Vector2 now = root->AnchoredPosition();
    // The first round sets the position that the four later rounds must repeat without any
    // tolerance, so even a small shift per opening fails.
    if (!opened) opened = now;
    EXPECT_EQ(now.x, opened->x);
    EXPECT_EQ(now.y, opened->y);
    const float width = story->contentRectTransform->SizeDelta().x;
    // The root is placed from the content's width: a width of 3500 gives -1750 + 1000 = -750.
    EXPECT_FLOAT_EQ(now.x, -width / 2 + 1000);
    // Checked after every opening, so one that added a subscription and kept the old one would
    // fail in the second round.
    EXPECT_EQ(controller->SubscriptionCount(), 1u);
    Close();
    EXPECT_EQ(root->AnchoredPosition().x, start.x);
    EXPECT_EQ(root->AnchoredPosition().y, start.y);
  }
  // The content is the nodes' extent and 750 on each side.
  const float extent = story->bounds[1] - story->bounds[0];
  // The viewport's width is the lower limit: an extent of 400 in a viewport 2400 wide gives 2400,
  // not 1900, while an extent of 2000 gives 3500.
  EXPECT_FLOAT_EQ(story->contentRectTransform->SizeDelta().x,
                  std::max(extent + 1500, story->viewportRectTransform->Size().x));
}

TEST_F(StoryChart, EnteringPlaySwitchesThePanelContentOff) {
  Watch({"Teyra_Prologue_S1"});
  Open("Teyra_Prologue_S1");
  ASSERT_TRUE(panel->ContentObject->ActiveSelf());
  GamePlayEvents::OnSceneChanged().OnNext(SceneEnum::GamePlay);
  // No frame runs after the event, so the content must be switched off within OnNext itself.
  EXPECT_FALSE(panel->ContentObject->ActiveSelf());
}

// Where the one straight highlighted line is drawn, against its ports, after a reopen, a pan
// and a zoom.
TEST_F(StoryChart, TheLineMeetsItsPortsAfterAReopenAPanAndAZoom) {
  // This record holds just S1 and S2 of the event, which leaves one connection and so one line in
  // the mesh.
  Watch({"Teyra_Event1_S1"});
  const char* journey = "Teyra_Event1_S1|Teyra_Event1_S2";
  Open(journey);
  ASSERT_EQ(Graph::PLXSystemManager::Connections().size(), 1u);
  auto connection = Graph::PLXSystemManager::Connections()[0];
  ASSERT_EQ(connection->curveStyle, Graph::CurveStyle::Line);
  auto lines = panel->graphManager->lineRenderer;
  auto expectOnPorts = [&](const char* when) {
    const auto& mesh = lines->Mesh();
    // A straight line is a single quad: vertices 0 and 1 lie at its start, 2 and 3 at its end.
    ASSERT_EQ(mesh.CurrentVertCount(), 4) << when;
    // The vertices are in the line renderer's own space and the ports are read in world space, so
    // the vertices are carried over before comparing.
    const Engine::Affine2D m = lines->Rect().WorldMatrix();
    auto at = [&](int i) {
      auto& p = mesh.Vertices()[static_cast<std::size_t>(i)].position;
      return m.Apply({p.x, p.y});
    };
    // The middle of each pair of corners lies on the centre line, whatever the width: corners at y
    // 10 and 14 give 12.
    const Engine::Vector2 start = (at(0) + at(1)) * 0.5f, end = (at(2) + at(3)) * 0.5f;
    const Engine::Vector2 from = Engine::RectTransform::Of(connection->port0->Owner())->WorldPosition();
    const Engine::Vector2 to = Engine::RectTransform::Of(connection->port1->Owner())->WorldPosition();
    EXPECT_NEAR(start.x, from.x, 0.5) << when;
    EXPECT_NEAR(start.y, from.y, 0.5) << when;
    EXPECT_NEAR(end.x, to.x, 0.5) << when;
    EXPECT_NEAR(end.y, to.y, 0.5) << when;
  };
  expectOnPorts("opened");
  // Closing puts the root back and opening moves it again, so a line kept from the first opening
  // could miss its ports.
  Close();
  Open(journey);
  expectOnPorts("reopened");
  auto content = story->contentRectTransform;
  content->SetAnchoredPosition(content->AnchoredPosition() + Engine::Vector2{-150, 60});
  Run(kFrame);
  expectOnPorts("panned");
  // The pan stays in force, so this last check covers both changes together.
  content->Owner().LocalTransform().LocalScale = {0.7f, 0.7f, 0.7f};
  Run(kFrame);
  expectOnPorts("zoomed");
}

TEST_F(StoryChart, ClosingAnyFlowchartAndDisablingPutTheRootBack) {
  Watch({"Teyra_Prologue_S1"});
  Open("Teyra_Prologue_S1");
  auto root = story->contentRootTransform;
  ASSERT_TRUE(story->HaveSetup());
  const Engine::Vector2 saved = story->SavedRootPosition();
  // Without a real shift the checks for the return below would pass even if nothing were put back.
  ASSERT_NE(root->AnchoredPosition().x, saved.x);
  GamePlayEvents::OnCloseGameTimeline().OnNext();
  EXPECT_FALSE(story->HaveSetup());
  EXPECT_EQ(root->AnchoredPosition().x, saved.x);
  // The chart is already closed here, so disabling must restore the saved position again, even
  // after a move made between the two.
  root->SetAnchoredPosition({123, 45});
  story->SetEnabled(false);
  EXPECT_EQ(root->AnchoredPosition().x, saved.x);
  EXPECT_EQ(root->AnchoredPosition().y, saved.y);
}

TEST_F(StoryChart, RouteTablesMergeInTheirOrder) {
  Make();
  auto routes = panel->GetComponent<NodeConnectGenerator>();
  // The panel is not opened in this test, so the merge that Followers reads from is run by hand.
  routes->MergeAllConnections();
  const Strings* s1 = routes->Followers("Teyra_Prologue_S1");
  ASSERT_TRUE(s1);
  // A key takes its whole list from one table: neither this list nor the one for S2 gains the
  // hidden scene that another table names for the same key.
  EXPECT_EQ(*s1, (Strings{"Teyra_Prologue_S2", "Teyra_Prologue_S3", "Teyra_Event1_S1"}));
  ASSERT_TRUE(routes->Followers("Teyra_Prologue_S2"));
  EXPECT_EQ(*routes->Followers("Teyra_Prologue_S2"), Strings{"Checkpoint_Day2"});
  ASSERT_TRUE(routes->Followers("Checkpoint_Start"));
}

// The shipped story template with the demo's first run up to day 2.
class ShippedStoryChart : public StoryChart {
 protected:
  std::filesystem::path Assets() const override { return HALFDAY_TEST_ASSETS_DIR; }
};

TEST_F(ShippedStoryChart, TheDemoJourneyIsHighlightedAsTheScanFindsIt) {
  const char* journey =
      "Checkpoint_Start|Teyra_Prologue_S1|Teyra_Prologue_S2|Volmarin_Intro_D1_S1|Volmarin_Intro_D1_S2_CHAT|"
      "Checkpoint_Day2|Teyra_Event1_S1";
  // Checkpoint_Start is not in the watched list, yet its route is expected in the highlight below,
  // because the journey names it.
  Watch({"Teyra_Prologue_S1", "Teyra_Prologue_S2", "Volmarin_Intro_D1_S1", "Volmarin_Intro_D1_S2_CHAT",
         "Checkpoint_Day2", "Teyra_Event1_S1"});
  // Assigned before Open, which would otherwise make the fixture's panel.
  panel = MakePanel("GameStoryView");
  ASSERT_TRUE(panel);
  story = panel->GetComponent<TimelineStory>();
  ASSERT_TRUE(story);
  Open(journey);
  const auto& connections = panel->graphManager->localConnections;
  const auto highlighted = FindJourneyConnections(connections, SplitJourney(journey));
  // Two ways to find the path's connections must agree on the same input. The literal list below
  // then pins the result, so both being wrong in the same way still fails.
  EXPECT_EQ(highlighted, FindJourneyConnectionsByScan(connections, SplitJourney(journey)));
  EXPECT_EQ(Ids(true),
            Sorted({"Checkpoint_Start-Teyra_Prologue_S1", "Teyra_Prologue_S1-Teyra_Prologue_S2",
                    "Teyra_Prologue_S2-Volmarin_Intro_D1_S1", "Volmarin_Intro_D1_S1-Volmarin_Intro_D1_S2_CHAT",
                    "Volmarin_Intro_D1_S2_CHAT-Checkpoint_Day2", "Checkpoint_Day2-Teyra_Event1_S1"}));
  // The day-2 scene's endings may follow it: shown and joined, not on the path.
  EXPECT_EQ(Ids(false), Sorted({"Teyra_Event1_S1-Teyra_Event1_S2_End", "Teyra_Event1_S1-Teyra_Event1_S2_Over",
                                "Teyra_Event1_S1-Teyra_Event1_S2_True"}));
  EXPECT_EQ(GameManager::Instance()->CurrentScene, SceneEnum::MainMenu);  // the replay's manager switched nothing
}

}  // namespace
}  // namespace StoryChartTest
