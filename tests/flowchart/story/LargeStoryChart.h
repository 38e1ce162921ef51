/*
 * Lays out a story chart in code and fills the records that go with it. StoryRecords is made
 * first, because Build takes its two records and writes the watched list and the journey while it
 * creates the nodes. The strings from Name tie the parts together: the same text is a node's id,
 * the id of its ports, its table entry, its route key and its watched entry. Build leaves the
 * chart active but transparent, and the caller opens it by raising the alpha of group.
 */
#pragma once
// A large story chart built in code, with the records it reads; the opening bench and the
// tests of a build spread over frames share it.
#include "core/persistence/PersistentDataCenter.h"
#include "flowchart/graph/GraphManager.h"
#include "flowchart/graph/Node.h"
#include "flowchart/graph/PLXLineRenderer.h"
#include "flowchart/graph/Port.h"
#include "flowchart/nodes/TimelineNodeController.h"
#include "flowchart/story/NodeConnectGenerator.h"
#include "flowchart/story/NodeConnectionController.h"
#include "flowchart/story/NodeHightlightConnection.h"
#include "flowchart/story/TimelineStory.h"
#include "flowchart/tables/NodeTables.h"
#include "story/state/GameplayRecords.h"

#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

#include <string>
#include <utility>

namespace Halfday::StoryTest {

// The records a story chart reads, under a data center saving to the runtime's data folder:
// the permanent watched list and the gameplay record with its journey.
struct StoryRecords {
  Engine::Ref<Engine::GameObject> centerObject;
  Engine::Ref<GameplayData> gameplay;
  Engine::Ref<VideoPermanantWatchedData> watched;

  StoryRecords() {
    centerObject = Engine::GameObject::Create("PersistentDataCenter");
    // Kept inactive until the holders are handed over, so the data center does not come up without
    // its records.
    centerObject->SetActive(false);
    PersistentDataCenter::Holders holders;
    gameplay = Engine::GameObject::Create("GameplayData", centerObject)->AddComponent<GameplayData>();
    watched = Engine::GameObject::Create("Permanent", centerObject)->AddComponent<VideoPermanantWatchedData>();
    // The casts give the list one element type. Both records share a directory, so they need
    // different file names to keep one from overwriting the other.
    for (PersistentDataHolderBase* holder : {static_cast<PersistentDataHolderBase*>(gameplay.get()),
                                             static_cast<PersistentDataHolderBase*>(watched.get())}) {
      holder->DirectoryPath = "Gameplay";
      holder->Filename = holder == gameplay.get() ? "GameplayData" : "Permanent";
    }
    holders.Gameplay = gameplay;
    holders.PermanentWatched = watched;
    auto center = centerObject->AddComponent<PersistentDataCenter>();
    center->SetHolders(std::move(holders));
    centerObject->SetActive(true);
  }
};

// A story chart of hand-laid nodes in columns (the bench opens 100 columns of 10), each scene
// followed by two in the next column, every scene watched and a journey along the first row;
// the node table holds a record a column (its first scene, the rest grouped under it), as the
// shipped tables group a scene's variants. Its canvas group starts at alpha 0: raising it opens
// the chart.
struct LargeStoryChart {
  LargeStoryChart(int columns, int rows) : Columns(columns), Rows(rows) {}

  int Columns, Rows;
  Engine::Ref<Engine::GameObject> root;
  Engine::Ref<Engine::CanvasGroup> group;
  Engine::Ref<TimelineStory> story;

  // Meant to run once per chart, with at least one row. It appends to the watched list but
  // replaces the current journey, so entries already in the list stay there.
  void Build(VideoPermanantWatchedData& watched, GameplayData& gameplay) {
    root = Engine::GameObject::Create("StoryChart");
    Engine::RectTransform::Ensure(*root);
    root->AddComponent<Engine::Canvas>();
    group = root->AddComponent<Engine::CanvasGroup>();
    group->SetAlpha(0);
    auto viewport = Engine::GameObject::Create("Viewport", root);
    Engine::RectTransform::Ensure(*viewport)->Stretch();
    auto contentObject = Engine::GameObject::Create("Content", viewport);
    auto content = Engine::RectTransform::Ensure(*contentObject);
    // Anchors and pivot sit at the top left, so the chart grows to the right and down; this is why
    // AddNode uses negative y positions.
    content->SetAnchors({0, 1}, {0, 1});
    content->SetPivot({0, 1});
    contentObject->LocalTransform().LocalScale = {0.6f, 0.6f, 0.6f};
    auto contentRoot = Engine::GameObject::Create("ContentRoot", contentObject);
    auto rootRect = Engine::RectTransform::Ensure(*contentRoot);
    rootRect->SetAnchors({0, 1}, {0, 1});
    auto lines = Engine::GameObject::Create("Lines", contentRoot);
    Engine::RectTransform::Ensure(*lines);
    auto renderer = lines->AddComponent<Graph::PLXLineRenderer>();
    // The lines sit below the content, which is scaled to 0.6, so the renderer is told to make up
    // for its parents' scale.
    renderer->SetCompensateScaleOfParents(true);
    auto graph = root->AddComponent<Graph::GraphManager>();
    graph->lineRenderer = renderer;

    auto nodes = root->AddComponent<NodeCollection>();
    NodeConnectionList* list = nodes->List("_teyraNodePrologue");
    auto generator = root->AddComponent<NodeConnectGenerator>();
    generator->_graphManager = graph;
    for (int c = 0; c < Columns; ++c)
      for (int r = 0; r < Rows; ++r) {
        const std::string name = Name(c, r);
        AddNode(*contentRoot, name, c, r);
        // Relies on rows being the inner loop: row 0 opens a record and the later rows join the
        // newest one. With 10 rows, column 3 gives the record S3_0 with S3_1 to S3_9 grouped under
        // it.
        if (r == 0) list->push_back({name, {}});
        else list->back().Group.push_back(name);
        watched.Data->VideoWatchedList.push_back(name);
        // The last column gets no route. The second follower wraps round at the bottom: with 10
        // rows, S4_9 leads to S5_9 and S5_0. With a single row both followers would be the same
        // node.
        if (c + 1 < Columns)
          generator->_prologueConnection.push_back({name, {Name(c + 1, r), Name(c + 1, (r + 1) % Rows)}});
      }
    std::string journey;
    // The bar goes before each name except the first, so three columns give "S0_0|S1_0|S2_0" with
    // no empty entry at either end.
    for (int c = 0; c < Columns; ++c) journey += (c ? "|" : "") + Name(c, 0);
    gameplay.Data->CurrentTimeline = journey;

    auto highlight = root->AddComponent<NodeHightlightConnection>();
    highlight->_graphManager = graph;
    auto controller = root->AddComponent<NodeConnectionController>();
    controller->_nodeConnectGenerator = generator;
    controller->_nodeHightlightConnection = highlight;
    // TimelineStory is added while the root is inactive, so its references are all assigned before
    // the root is switched back on.
    root->SetActive(false);
    story = root->AddComponent<TimelineStory>();
    story->_nodeConnectionController = controller;
    story->_nodeCollection = nodes;
    story->_canvasGroup = group;
    story->contentRectTransform = content;
    story->contentRootTransform = rootRect;
    story->viewportRectTransform = Engine::RectTransform::Ensure(*viewport);
    story->graphManager = graph;
    root->SetActive(true);
  }

  // The underscore keeps ids unique: column 1, row 11 is S1_11, while column 11, row 1 is S11_1.
  static std::string Name(int column, int row) { return "S" + std::to_string(column) + "_" + std::to_string(row); }

  static void AddNode(Engine::GameObject& parent, const std::string& name, int column, int row) {
    // shared_from_this needs a parent that is already owned by a shared pointer, so a GameObject
    // on the stack would not do.
    auto object = Engine::GameObject::Create(name, parent.shared_from_this());
    auto rect = Engine::RectTransform::Ensure(*object);
    rect->SetAnchors({0, 1}, {0, 1});
    rect->SetSizeDelta({200, 100});
    // Column 2, row 3 lands at (950, -850). Steps of 400 and 250 around a 200 by 100 node leave
    // gaps of 200 across and 150 down.
    rect->SetAnchoredPosition({150 + column * 400.0f, -(100 + row * 250.0f)});
    auto frame = Engine::GameObject::Create("Content", object);
    Engine::RectTransform::Ensure(*frame)->Stretch();
    auto image = frame->AddComponent<Engine::Image>();
    auto ports = Engine::GameObject::Create("Ports", object);
    Engine::RectTransform::Ensure(*ports)->Stretch();
    auto node = object->AddComponent<Graph::Node>();
    node->SetID(name);
    // The offsets are half the node's width of 200, which puts the In port on the left edge and
    // the Out port on the right.
    for (auto [polarity, x] :
         {std::pair{Graph::PolarityType::In, -100.0f}, std::pair{Graph::PolarityType::Out, 100.0f}}) {
      auto portObject = Engine::GameObject::Create(polarity == Graph::PolarityType::In ? "In" : "Out", ports);
      auto portRect = Engine::RectTransform::Ensure(*portObject);
      portRect->SetSizeDelta({20, 20});
      portRect->SetAnchoredPosition({x, 0});
      auto port = portObject->AddComponent<Graph::Port>();
      port->SetPolarity(polarity);
      // Both ports carry the node's own id, and their polarity tells them apart.
      port->SetID(name);
    }
    auto controller = object->AddComponent<TimelineNodeController>();
    controller->_imgFrame = image;
    // Image and ports start switched off, so a new node shows neither until something activates
    // them.
    frame->SetActive(false);
    ports->SetActive(false);
  }
};

}  // namespace Halfday::StoryTest
