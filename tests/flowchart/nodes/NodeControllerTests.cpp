// The flowchart node: shown, locked or enterable by mode and flags, the watched mark, the
// picture, and entering: a replay in the story flowchart, the checkpoint confirmation (stop,
// then a frame later the slot's load) in the play-through chart.
#include "NodeFixture.h"

#include "authoring/common/TimelineTools.h"
#include "core/ui/UIFocusAnimation.h"
#include "devices/input/RegisterBackButton.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/SpriteAtlasLibrary.h"
#include "flowchart/graph/Node.h"
#include "flowchart/graph/Port.h"
#include "flowchart/nodes/NodeMappingImage.h"
#include "flowchart/nodes/UpdatePortID.h"
#include "flowchart/tables/NodeTables.h"
#include "flowchart/tables/TimelineSaveSlot.h"
#include "screens/popups/Popup.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

using namespace Halfday;
using Engine::LogLevel;
using NodeTests::NodeScene;

namespace {

// The node object's part of that name, anywhere below it.
Engine::Ref<Engine::GameObject> Part(const Engine::GameObject& root, const std::string& name) {
  // Depth first: a child is compared before its own subtree, and the first match in child order
  // wins. The root's own name is not compared, and the result is null when nothing matches.
  for (const auto& child : root.Children()) {
    if (child->Name() == name) return child;
    if (auto found = Part(*child, name)) return found;
  }
  return nullptr;
}

// The node must have a part of this name, as the result of the search is used without a check.
Engine::Ref<Engine::Image> Picture(const TimelineNodeController& node) {
  return Part(node.Owner(), "TimelineImg")->GetComponent<Engine::Image>();
}

TEST(FlowchartNode, ShowNodeAndTheLockFollowModeFlagsAndWatchedLists) {
  // The rows fill these fields by position, so a flag added or moved here shifts the meaning of
  // each row's values. Within a row, one flag at most is set, which shows that each is enough by
  // itself to open the node.
  struct Row {
    const char* name;
    TimelineMode mode;
    bool checkpoint, start, connected, playList, permanentList, showAll, canPlayPrevious;
    bool shown;
  };
  constexpr auto GT = TimelineMode::GameTimeline, ST = TimelineMode::Story;
  const Row rows[] = {
      {"nothing", GT, false, false, false, false, false, false, false, false},
      {"watched in this play-through", GT, false, false, false, true, false, false, false, true},
      {"play-through ignores the permanent list", GT, false, false, false, false, true, false, false, false},
      {"story reads the permanent list", ST, false, false, false, false, true, false, false, true},
      {"story ignores the play-through list", ST, false, false, false, true, false, false, false, false},
      {"checkpoint", GT, true, false, false, false, false, false, false, true},
      {"start node", ST, false, true, false, false, false, false, false, true},
      {"linked", GT, false, false, true, false, false, false, false, true},
      {"show every scene", ST, false, false, false, false, false, true, false, true},
      {"play previous scenes", GT, false, false, false, false, false, false, true, true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // A new scene for each row keeps the watched lists and flags of one row out of the next.
    NodeScene scene;
    scene.SetMode(row.mode);
    scene.SetFlags(row.showAll, row.canPlayPrevious);
    const std::string name = "Teyra_Event1_S1";
    if (row.playList) scene.Records().Watched->AddTimelineToWatchList(name);
    if (row.permanentList) scene.Records().Permanent->AddTimelineToWatchList(name);
    auto node = scene.Node(name);
    node->SetIsCheckpoint(row.checkpoint);
    node->_isStartNode = row.start;
    node->SetIsNodeConnected(row.connected);

    // Being watched depends on the list of the current mode only. With the permanent list set in
    // GameTimeline mode both halves are false, and the node stays locked.
    const bool watched = (row.playList && row.mode == GT) || (row.permanentList && row.mode == ST);
    // A chart build gathers the mode's list once for every node: it must read the same list.
    node->UpdateNodeStatus(TimelineNodeController::WatchedNow());
    EXPECT_EQ(node->HasWatched(), watched);
    EXPECT_EQ(node->ShowNode(), row.shown);
    // The call without a list has to find the same answer by itself, so the checks are repeated
    // after it.
    node->UpdateNodeStatus();
    EXPECT_EQ(node->HasWatched(), watched);
    EXPECT_EQ(node->ShowNode(), row.shown);
    // One decision drives all the parts: a shown node has its picture and a working button and no
    // lock, a hidden one has the lock alone.
    EXPECT_EQ(Picture(*node)->Enabled(), row.shown);
    EXPECT_EQ(node->_lockGameObject->ActiveSelf(), !row.shown);
    EXPECT_EQ(node->_enterTimelineBtn->Enabled(), row.shown);
    EXPECT_EQ(node->_enterTimelineBtn->Interactable(), row.shown);
  }
}

// The same node goes through both modes, so the second half also shows that the mode is read at
// each call and not kept from the first.
TEST(FlowchartNode, ActiveChildShowsOrHidesTheNodeAndKeepsStoryCheckpointsShut) {
  NodeScene scene;
  scene.SetMode(TimelineMode::GameTimeline);
  auto node = scene.Node("Checkpoint_Day2", true);
  node->ActiveChild(false);
  EXPECT_FALSE(node->IsChildActive());
  // These are the direct children only, the ones ActiveChild switches. What lies deeper may keep
  // its own state.
  for (const auto& child : node->Owner().Children()) EXPECT_FALSE(child->ActiveSelf()) << child->Name();
  node->ActiveChild(true);
  EXPECT_TRUE(node->IsChildActive());
  for (const auto& child : node->Owner().Children()) EXPECT_TRUE(child->ActiveSelf()) << child->Name();
  EXPECT_TRUE(node->_enterTimelineBtn->Interactable());

  scene.SetMode(TimelineMode::Story);
  node->ActiveChild(true);
  EXPECT_FALSE(node->IsChildActive()) << "a story-mode checkpoint shows no frame";
  EXPECT_FALSE(node->_enterTimelineBtn->Interactable());
  EXPECT_TRUE(node->_lockGameObject->ActiveSelf()) << "its children are shown all the same";
}

// What a press of the enter button does, after the node's start (two frames).
TEST(FlowchartNode, EnteringByModeCheckpointAndSlotHistory) {
  // The two ways in exclude each other, and each row checks both: a replay must open no popup, and
  // a confirmation must send no replay.
  enum Outcome { Nothing, Replay, Confirmation };
  struct Row {
    const char* name;
    TimelineMode mode;
    bool checkpoint, canPlayPrevious;
    const char* history;
    int slot;
    Outcome outcome;
    bool buttonShown;
  };
  constexpr auto GT = TimelineMode::GameTimeline, ST = TimelineMode::Story;
  // The history is a list parted by bars, and the slot must equal a whole entry. In \"0|3|7\" slot
  // 7 is found but 37 is not, and in \"0|37\" slot 3 is not, although the digit occurs in the
  // text.
  const Row rows[] = {
      {"story replay", ST, false, false, "0", 0, Replay, true},
      {"story checkpoint", ST, true, false, "0|3", 3, Nothing, true},
      {"checkpoint in the history", GT, true, false, "0|3|7", 3, Confirmation, true},
      {"last entry of the history", GT, true, false, "0|3|7", 7, Confirmation, true},
      {"whole entries only", GT, true, false, "0|3|7", 37, Nothing, true},
      {"not a prefix either", GT, true, false, "0|37", 3, Nothing, true},
      {"slot 0 of a fresh game", GT, true, false, "0", 0, Confirmation, true},
      {"a scene without a slot", GT, true, false, "0|3|7", -1, Nothing, true},
      {"a scene, not a checkpoint", GT, false, false, "0|3", 3, Nothing, false},
      {"a scene with previous scenes playable", GT, false, true, "0|3", 3, Confirmation, true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    NodeScene scene;
    scene.SetMode(row.mode);
    scene.SetFlags(false, row.canPlayPrevious);
    scene.SetSlotHistory(row.history);
    auto node = scene.Node(row.checkpoint ? "Checkpoint_Day2" : "Teyra_Event1_S1", row.checkpoint);
    // The slot is given before the two frames in which the node starts, so the start already sees
    // it.
    node->SetupSlot(row.slot);
    scene.Tick();
    scene.Tick();
    EXPECT_EQ(node->_enterTimelineBtn->Owner().ActiveSelf(), row.buttonShown);

    std::vector<std::string> replays;
    auto sub = GamePlayEvents::OnSelectVideoTimeline().Subscribe([&](const std::string& n) { replays.push_back(n); });
    // Pressed even where the button would not take it: the handler decides on its own.
    node->_enterTimelineBtn->SetInteractable(true);
    NodeScene::Press(node->_enterTimelineBtn);
    // The handler writes to a local vector, so the subscription is ended before that vector goes
    // out of scope.
    sub.Dispose();
    EXPECT_EQ(replays,
              row.outcome == Replay ? std::vector<std::string>{"Teyra_Event1_S1"} : std::vector<std::string>{});
    EXPECT_EQ(scene.Shown(std::string(TimelineNodeController::WarningPopupName)) != nullptr,
              row.outcome == Confirmation);
  }
}

// The constructor does all that leads up to the question: a checkpoint with slot 3, which the
// history contains, is started and its button pressed. Each test therefore begins with the popup
// open, and the events list records stop and load in the order they come.
class Confirmation : public ::testing::Test {
 protected:
  Confirmation() {
    scene.SetMode(TimelineMode::GameTimeline);
    scene.SetSlotHistory("0|3");
    node = scene.Node("Checkpoint_Day2", true);
    node->SetupSlot(3);
    scene.Tick();
    scene.Tick();
    GamePlayEvents::OnStopVideo().Subscribe([this](Engine::Unit) { events.push_back("stop"); }).AddTo(subscriptions);
    GamePlayEvents::OnLoadGameSlot()
        .Subscribe([this](const SaveSlotMappingData& d) {
          // The name and the slot go into one string, so a single comparison checks the order of
          // the events and what the load carries.
          events.push_back("load " + d.ClipName + " " + std::to_string(d.SaveSlot));
        })
        .AddTo(subscriptions);
    NodeScene::Press(node->_enterTimelineBtn);
    // This is null if no popup came up, so the tests assert on the popup or on a button before
    // they use it.
    popup = scene.Shown(std::string(TimelineNodeController::WarningPopupName));
  }
  // Gives null both when there is no popup and when it has no such button, so an assert on the
  // result covers the two.
  Engine::Ref<Engine::Button> Button(const std::string& name) const {
    auto object = popup ? Part(*popup, "Button_" + name) : nullptr;
    return object ? object->GetComponent<Engine::Button>() : nullptr;
  }
  // The popup must have been found. The reference held by the fixture keeps the object readable
  // after it is destroyed, which lets a closed popup be told from an open one.
  bool PopupOpen() const { return popup->ActiveInHierarchy() && !popup->IsDestroyed(); }

  NodeScene scene;
  Engine::Ref<TimelineNodeController> node;
  Engine::Ref<Engine::GameObject> popup;
  std::vector<std::string> events;
  // Declared last and so destroyed first, before the events list that the handlers write to.
  Engine::DisposableList subscriptions;
};

TEST_F(Confirmation, TheCancelButtonIsSelectedAndCarriesTheBackButton) {
  ASSERT_TRUE(popup);
  auto cancel = Button("Cancel");
  ASSERT_TRUE(cancel);
  ASSERT_TRUE(Button("Confirm"));
  // The safe answer has the selection when the popup opens: submitting at once cancels and does
  // not load.
  EXPECT_EQ(scene.Events->CurrentSelectedGameObject(), &cancel->Owner());
  EXPECT_TRUE(cancel->GetComponent<RegisterBackButton>());
}

TEST_F(Confirmation, ConfirmStopsTheVideoAndLoadsTheSlotOneFrameLater) {
  auto confirm = Button("Confirm");
  ASSERT_TRUE(confirm);
  NodeScene::Press(confirm);
  // The press itself sends only the stop. The load has to wait for the next frame, which the tick
  // further down supplies.
  EXPECT_EQ(events, (std::vector<std::string>{"stop"}));
  EXPECT_TRUE(PopupOpen()) << "closed with the load, not before";
  // A second Confirm (or a Cancel) while the load waits does nothing.
  NodeScene::Press(confirm);
  NodeScene::Press(Button("Cancel"));
  scene.Tick();
  EXPECT_EQ(events, (std::vector<std::string>{"stop", "load Checkpoint_Day2 3"}));
  scene.Tick();
  EXPECT_FALSE(PopupOpen());
  // More frames than the load needs, so that a load queued by the second Confirm would have time
  // to appear.
  for (int i = 0; i < 5; ++i) scene.Tick();
  EXPECT_EQ(events.size(), 2u) << "one load";
}

TEST_F(Confirmation, CancelOnlyCloses) {
  auto cancel = Button("Cancel");
  ASSERT_TRUE(cancel);
  NodeScene::Press(cancel);
  // Confirm is pressed before any frame has passed, while the button can still be reached. The
  // answer already given must hold.
  NodeScene::Press(Button("Confirm"));
  // The load comes one frame after a Confirm, so three frames are enough to see that none was
  // queued.
  for (int i = 0; i < 3; ++i) scene.Tick();
  EXPECT_TRUE(events.empty());
  EXPECT_FALSE(PopupOpen());
}

TEST(FlowchartNode, WithoutABasePopupTheCheckpointLogsAndOffersNothing) {
  // With false the scene lacks the shared templates: the popup base here, and the watched mark in
  // the test that logs its absence.
  NodeScene scene(false);
  scene.SetMode(TimelineMode::GameTimeline);
  auto node = scene.Node("Checkpoint_Day2", true);
  TestSupport::LogCapture log;
  // The missing popup is reported by a null result and an error naming both the node and the
  // popup, not by a crash.
  EXPECT_EQ(node->CreateWarningSelectPlayScenePopup({"Checkpoint_Day2", 3}), nullptr);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "Node Checkpoint_Day2: no 'UIWarningPopupBase' popup"));
}

TEST(FlowchartNode, TheWatchedMarkComesFromThePoolOnceAndGoesWithTheDisable) {
  NodeScene scene;
  scene.SetMode(TimelineMode::Story);
  scene.Records().Permanent->AddTimelineToWatchList("Teyra_Event1_S1");
  // The checkpoint is on the list as well, so it goes unmarked because it is a checkpoint and not
  // because it was never watched.
  scene.Records().Permanent->AddTimelineToWatchList("Checkpoint_Day2");
  auto node = scene.Node("Teyra_Event1_S1");
  auto checkpoint = scene.Node("Checkpoint_Day2", true);
  // The node is scaled before it gets its mark. The mark must still have a local scale of 1, and
  // so shrink with the node and not make up for its parent's scale.
  node->Owner().LocalTransform().LocalScale = {0.5f, 0.5f, 1};

  node->RequestUpdateHasWatched();
  checkpoint->RequestUpdateHasWatched();
  EXPECT_FALSE(checkpoint->HasWatched()) << "a checkpoint is never marked";
  EXPECT_FALSE(checkpoint->_watchIcon);
  // This second reference outlives the one in the node, so the test can still ask the icon whether
  // it was destroyed after the node has let go of it.
  auto icon = node->_watchIcon;
  ASSERT_TRUE(icon);
  EXPECT_EQ(icon->Name(), "WatchIcon");
  EXPECT_EQ(icon->Parent(), &node->Owner());
  EXPECT_EQ(icon->LocalTransform().LocalScale, (Engine::Vector3{1, 1, 1}));
  EXPECT_EQ(Engine::RectTransform::Ensure(*icon)->AnchoredPosition(), (Engine::Vector2{0, 0}));
  node->RequestUpdateHasWatched();
  // A second request finds the mark in place and keeps it. Without that, each refresh would stack
  // another icon on the node.
  EXPECT_EQ(node->_watchIcon, icon) << "one mark";

  // Disabling the node is enough to give up its mark: the node's reference is cleared and the icon
  // destroyed by the next frame.
  node->Owner().SetActive(false);
  scene.Tick();
  EXPECT_FALSE(node->_watchIcon);
  EXPECT_TRUE(icon->IsDestroyed());
}

TEST(FlowchartNode, AMissingWatchedMarkTemplateIsLoggedWithTheNode) {
  NodeScene scene(false);
  scene.SetMode(TimelineMode::Story);
  scene.Records().Permanent->AddTimelineToWatchList("Teyra_Event1_S1");
  auto node = scene.Node("Teyra_Event1_S1");
  TestSupport::LogCapture log;
  node->RequestUpdateHasWatched();
  // The watched state does not depend on the mark: it stays true even when there is no icon to
  // show it.
  EXPECT_TRUE(node->HasWatched());
  EXPECT_FALSE(node->_watchIcon);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "Node Teyra_Event1_S1: no 'WatchIcon' template"));
}

TEST(FlowchartNode, SelectingTheEnterButtonFocusesTheChartsOnTheNode) {
  NodeScene scene;
  scene.SetMode(TimelineMode::Story);
  auto node = scene.Node("Teyra_Event1_S1");
  std::vector<std::string> focused;
  auto sub = GamePlayEvents::OnFocusNode().Subscribe([&](const std::string& n) { focused.push_back(n); });
  // The node needs a frame to start before its button's selection is heard.
  scene.Tick();
  // The button is only selected, not pressed, as happens when moving through the chart with keys
  // or a pad.
  scene.Events->SetSelectedGameObject(node->_enterTimelineBtn->OwnerRef());
  sub.Dispose();
  EXPECT_EQ(focused, (std::vector<std::string>{"Teyra_Event1_S1"}));
}

TEST(FlowchartNode, StoryModeGivesUnlockedScenesTheFocusAnimation) {
  struct Row {
    const char* name;
    bool checkpoint, locked;
    bool animated;
  };
  const Row rows[] = {
      {"unlocked scene", false, false, true},
      {"locked scene", false, true, false},
      {"checkpoint", true, false, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    NodeScene scene;
    scene.SetMode(TimelineMode::Story);
    auto node = scene.Node(row.checkpoint ? "Checkpoint_Day2" : "Teyra_Event1_S1", row.checkpoint);
    // UpdateLock takes true for an open node, hence the negation. It is called before the start,
    // which decides on the animation by the lock it finds.
    node->UpdateLock(!row.locked);
    scene.Tick();
    scene.Tick();
    auto focus = node->_enterTimelineBtn->GetComponent<UIFocusAnimation>();
    EXPECT_EQ(focus != nullptr, row.animated);
    if (focus) {
      EXPECT_TRUE(focus->Enabled());
      // The component sits on the button, but its target is the rect transform of the node, so the
      // whole node is animated.
      EXPECT_EQ(focus->_image.get(), Engine::RectTransform::Ensure(node->Owner()).get());
    }
    if (row.checkpoint) {
      EXPECT_FALSE(node->_enterTimelineBtn->Interactable());
      EXPECT_FALSE(node->IsChildActive());
    }
  }
}

TEST(FlowchartNode, UpdatePortNamesTheNodeAndItsPortsAfterTheObject) {
  NodeScene scene;
  auto node = scene.Node("Teyra_Event1_S1");
  auto naming = node->GetComponent<UpdatePortID>();
  ASSERT_TRUE(naming);
  naming->UpdatePort();
  auto& graphNode = *naming->_node;
  EXPECT_EQ(graphNode.ID(), "Teyra_Event1_S1");
  // The order is fixed as well as the count: the in port first, then the out port. Both carry the
  // same id as the node, so polarity is what tells them apart.
  ASSERT_EQ(graphNode.ports.size(), 2u);
  EXPECT_EQ(graphNode.ports[0], naming->_portIn.get());
  EXPECT_EQ(graphNode.ports[1], naming->_portOut.get());
  EXPECT_EQ(naming->_portIn->ID(), "Teyra_Event1_S1");
  EXPECT_EQ(naming->_portOut->ID(), "Teyra_Event1_S1");
  EXPECT_EQ(naming->_portIn->Polarity(), Graph::PolarityType::In);
  EXPECT_TRUE(naming->PortIsActive());
  // One inactive port is enough to make the answer false.
  naming->_portIn->Owner().SetActive(false);
  EXPECT_FALSE(naming->PortIsActive());
}

}  // namespace

namespace {

class Pictures : public ::testing::Test {
 protected:
  Pictures() {
    auto* library = Engine::SpriteAtlasLibrary::Current();
    images = Engine::GameObject::Create("NodeMappingImage")->AddComponent<NodeMappingImage>();
    // Only these two prefixes have an atlas. The tests rely on others, such as Ossic and Mireva,
    // having none.
    images->_characterAtlas = {{"Teyra", library->Find("FlowchartTeyra")},
                               {"Volmarin", library->Find("FlowchartVolmarin")}};
  }
  // Declared before the images, so the scene already exists when the constructor creates the
  // mapping object in it.
  NodeScene scene;
  Engine::Ref<NodeMappingImage> images;
};

TEST_F(Pictures, TheStartPutsTheScenePictureOnTheNode) {
  struct Row {
    const char* scene;
    bool pictured;
    const char* error;  // part of the error logged; empty: none
  };
  // The prefix that picks the atlas is the text before the first underscore, the sprite name is
  // the whole scene name. So an unknown prefix and an unknown scene under a known prefix fail with
  // different errors, while a checkpoint has no picture and logs nothing.
  const Row rows[] = {
      {"Teyra_Prologue_S1", true, ""},
      {"Volmarin_Intro_D1_S2_CHAT", true, ""},
      {"Checkpoint_Day2", false, ""},
      {"Ossic_N1_S1", false, "no atlas for the prefix 'Ossic' of 'Ossic_N1_S1'"},
      {"Teyra_Case9_S1", false, "the atlas 'FlowchartTeyra' has no sprite 'Teyra_Case9_S1'"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.scene);
    auto node = scene.Node(row.scene);
    // The capture starts after the node is made and lasts one row, so it counts only the errors of
    // this node's start.
    TestSupport::LogCapture log;
    scene.Tick();
    auto sprite = Picture(*node)->GetSprite();
    EXPECT_EQ(sprite != nullptr, row.pictured);
    if (sprite) {
      EXPECT_EQ(sprite->name, row.scene);
    }
    if (*row.error) {
      EXPECT_TRUE(log.Contains(LogLevel::Error, row.error));
    } else {
      EXPECT_EQ(log.Count(LogLevel::Error), 0);
    }
  }
}

// The map is looked up once a frame for all the nodes starting then; a node starting on a later
// frame sees the map of its own frame, not one gone since.
TEST_F(Pictures, ANodeStartingLaterSeesTheMapOfItsFrame) {
  auto first = scene.Node("Teyra_Prologue_S1");
  auto second = scene.Node("Teyra_Prologue_S2");
  scene.Tick();
  EXPECT_TRUE(Picture(*first)->GetSprite());
  EXPECT_TRUE(Picture(*second)->GetSprite());

  // The first map is destroyed and a frame passes. S1 had its picture from that map, so a node of
  // the same name without one shows that the earlier find is not reused.
  Engine::GameObject::Destroy(images->OwnerRef());
  scene.Tick();
  auto unmapped = scene.Node("Teyra_Prologue_S1");
  scene.Tick();
  EXPECT_FALSE(Picture(*unmapped)->GetSprite());

  // A map made later is picked up by the next node to start, so a failed lookup is not remembered
  // either.
  auto again = Engine::GameObject::Create("NodeMappingImage")->AddComponent<NodeMappingImage>();
  again->_characterAtlas = {{"Teyra", Engine::SpriteAtlasLibrary::Current()->Find("FlowchartTeyra")}};
  auto mapped = scene.Node("Teyra_Prologue_S2");
  scene.Tick();
  EXPECT_TRUE(Picture(*mapped)->GetSprite());
}

TEST_F(Pictures, APrefixWithoutAnAtlasGivesNoSpriteAndIsLoggedOnce) {
  TestSupport::LogCapture log;
  // Three names share one prefix and give one error. The next prefix gives its own, so the count
  // goes to 2: once per prefix, not once per name or once in all.
  for (const char* name : {"Ossic_N1_S1", "Ossic_N1_S2", "Ossic_N2_S1"}) EXPECT_FALSE(images->GetTimelineSprite(name));
  EXPECT_EQ(log.Count(LogLevel::Error), 1);
  EXPECT_FALSE(images->GetTimelineSprite("Mireva_N1_S1"));
  EXPECT_EQ(log.Count(LogLevel::Error), 2);
}

TEST_F(Pictures, ANullSpriteChangesNothingAndTheImageIsFoundUnderContent) {
  auto node = scene.Node("Teyra_Prologue_S1");
  auto image = Picture(*node);
  // With the reference cleared, a null sprite must return before the image is even looked up, and
  // a real sprite must find the image again by itself.
  node->_timelineImage = nullptr;
  node->SetTimelineImage(nullptr);
  EXPECT_FALSE(node->_timelineImage);
  auto sprite = images->GetTimelineSprite("Teyra_Prologue_S2");
  ASSERT_TRUE(sprite);
  node->SetTimelineImage(sprite);
  EXPECT_EQ(node->_timelineImage, image);
  EXPECT_TRUE(image->Enabled());
  EXPECT_EQ(image->GetSprite(), sprite);
}

// Every node the shipped tables name is a scene with a timeline and a picture, or a checkpoint
// with a slot to reload.
TEST_F(Pictures, EveryShippedNodeHasItsTimelineOrItsSlot) {
  auto tables = Engine::GameObject::Create("Tables");
  // The object is switched off while the components are added, so that they wake only at
  // SetActive(true), when their file names are set.
  tables->SetActive(false);
  auto nodes = tables->AddComponent<NodeCollection>();
  nodes->_tableFile = "flowchart/NodeCollection.json";
  auto follows = tables->AddComponent<TimelineCollection>();
  follows->_tableFile = "flowchart/TimelineCollection.json";
  auto slots = tables->AddComponent<TimelineSaveSlot>();
  slots->CSVCheckpointSaveslot = "dialogue/CheckpointSaveSlot.csv";
  slots->CSVTimelineSaveslot = "dialogue/TimelineSaveSlot.csv";
  auto tools = tables->AddComponent<TimelineTools>();
  // The timeline assets are taken from the files on disk by name without extension, so a scene
  // whose file is absent is caught below.
  for (const auto& entry :
       std::filesystem::directory_iterator(std::filesystem::path(HALFDAY_TEST_ASSETS_DIR) / "timelines"))
    tools->TimelineAssets.push_back(entry.path().stem().string());
  // The capture begins before the tables wake, so errors from loading them count in the final
  // check too.
  TestSupport::LogCapture log;
  tables->SetActive(true);
  nodes->MergeEvent();
  follows->MergeEvent();
  // A name can occur in both tables, as a record or in a group. The set makes sure each is checked
  // once.
  std::set<std::string> named;
  for (const NodeTable* table : {static_cast<NodeTable*>(nodes.get()), static_cast<NodeTable*>(follows.get())})
    for (const auto& [key, list] : table->AllEvent())
      for (const auto& record : *list) {
        named.insert(record.Name);
        named.insert(record.Group.begin(), record.Group.end());
      }
  // Guards the loop below, which would pass without checking anything if the tables came out
  // empty.
  EXPECT_GE(named.size(), 10u);
  for (const auto& name : named) {
    SCOPED_TRACE(name);
    if (name.find("Checkpoint") != std::string::npos) {
      // Slot 0 is a valid slot, so the test is for 0 or more; a negative number means there is
      // none.
      EXPECT_GE(slots->GetSaveslot(name), 0);
    } else {
      EXPECT_TRUE(tools->GetTimelineAsset(name));
      EXPECT_TRUE(images->GetTimelineSprite(name));
    }
  }
  EXPECT_EQ(log.Count(LogLevel::Error), 0);
}

}  // namespace
