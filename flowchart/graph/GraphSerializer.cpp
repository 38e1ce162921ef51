/*
 * Turns graph elements into records and JSON text, and builds nodes and connections back from
 * them. The ToJSON overloads reduce their input to one element list for ToSerializable, which
 * writes nodes and ports first so that connections can refer to the SIDs just written. Loading
 * parses the text, checks the whole record, and only then builds nodes followed by connections,
 * because a connection needs its ports to exist. Each direction ends by raising its event from
 * SerializationEvents.
 */
#include "flowchart/graph/GraphSerializer.h"

#include "flowchart/graph/Connection.h"
#include "flowchart/graph/DeserializationTemplates.h"
#include "flowchart/graph/ElementSerializers.h"
#include "flowchart/graph/GraphJson.h"
#include "flowchart/graph/GraphManager.h"
#include "flowchart/graph/Node.h"
#include "flowchart/graph/PLXSystemManager.h"
#include "flowchart/graph/PlacementCache.h"
#include "flowchart/graph/Port.h"
#include "flowchart/graph/SerializationEvents.h"

#include "engine/kernel/Log.h"

#include <fmt/format.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <unordered_map>
#include <unordered_set>

namespace Halfday::Graph {

namespace {

// The ports written so far and the SIDs their records got, looked up by identity (elements that
// share SIDs, a file loaded twice, are still told apart). A sorted list: one allocation for a
// whole graph's ports, where a map makes one per port.
class WrittenPorts {
 public:
  explicit WrittenPorts(std::size_t ports) { _ports.reserve(ports); }
  // Stores the address of the SID, not a copy, so the record holding it must neither move nor be
  // destroyed while lookups go on.
  void Add(const Port* port, const std::string& sid) { _ports.push_back({port, &sid}); }
  void Sort() {
    // Stable, so entries for the same port stay in the order they were written, which Find depends
    // on.
    std::stable_sort(_ports.begin(), _ports.end(),
                     [](const Entry& a, const Entry& b) { return Before(a.port, b.port); });
  }
  // After Sort; a port written twice (a node listed twice) has its last record's SID.
  const std::string* Find(const Port* port) const {
    // Finds the first entry beyond the port and steps back one. For sorted entries A, B, B a
    // search for B stops at the end and steps back to the second B. The test against begin covers
    // an empty list and a port that sorts before all others.
    auto after = std::upper_bound(_ports.begin(), _ports.end(), port,
                                  [](const Port* p, const Entry& e) { return Before(p, e.port); });
    return after != _ports.begin() && std::prev(after)->port == port ? std::prev(after)->sid : nullptr;
  }

 private:
  struct Entry {
    const Port* port;
    const std::string* sid;
  };
  // std::less orders pointers from unrelated allocations consistently, which the plain operator
  // does not promise.
  static bool Before(const Port* a, const Port* b) { return std::less<const Port*>()(a, b); }
  std::vector<Entry> _ports;
};

}  // namespace

SerializableGraph GraphSerializer::ToSerializable(const std::vector<Element>& elements, bool serializeWithNewSID) {
  SerializableGraph graph;
  std::vector<Connection*> pending;
  std::size_t ports = 0;
  for (const Element& e : elements) ports += e.node ? e.node->ports.size() : 0;
  WrittenPorts written(ports);
  // There are never more node records than elements, so the vector does not reallocate in the loop
  // and the reference to the current record stays valid.
  graph.serializableNodes.reserve(elements.size());
  PlacementCache placements;
  for (const Element& e : elements) {
    // Connections wait until the nodes are written, so one may stand before its nodes in the list.
    if (e.connection) pending.push_back(e.connection);
    if (!e.node) continue;
    SerializableNode& record = graph.serializableNodes.emplace_back();
    record.ToSerializable(*e.node, serializeWithNewSID, false, placements);
    record.serializablePorts.reserve(e.node->ports.size());
    for (Port* port : e.node->ports)
      record.serializablePorts.emplace_back().ToSerializable(*port, serializeWithNewSID, record.sID, placements);
    // The records are in place now: the list may point at their SIDs.
    for (std::size_t i = 0; i < e.node->ports.size(); ++i)
      written.Add(e.node->ports[i], record.serializablePorts[i].sID);
  }
  // Node records no longer move: the pointers into them hold until the graph is changed.
  written.Sort();
  graph.serializableConnections.reserve(pending.size());
  for (Connection* connection : pending) {
    const std::string* end0 = written.Find(connection->port0.get());
    const std::string* end1 = written.Find(connection->port1.get());
    // A connection is left out unless the nodes of both its ports were written too; saving part of
    // a graph drops the lines that lead out of it.
    if (!end0 || !end1) continue;
    // Takes the SIDs from the records, not from the ports, so the ends still match when new SIDs
    // were handed out.
    graph.serializableConnections.emplace_back().ToSerializable(*connection, serializeWithNewSID, *end0, *end1);
  }
  SerializationEvents::OnGraphSerialize().Invoke(graph);
  return graph;
}

std::string GraphSerializer::ToJSON(GraphManager& graph) {
  std::vector<Element> elements;
  elements.reserve(graph.localNodes.size() + graph.localConnections.size());
  for (Node* node : graph.localNodes) elements.push_back({node, nullptr});
  for (auto& connection : graph.localConnections) elements.push_back({nullptr, connection.get()});
  return GraphJson::Write(ToSerializable(elements));
}

std::string GraphSerializer::ToJSON(const std::vector<Node*>& nodes,
                                    const std::vector<std::shared_ptr<Connection>>& connections) {
  std::vector<Element> elements;
  elements.reserve(nodes.size() + connections.size());
  for (Node* node : nodes) elements.push_back({node, nullptr});
  for (auto& connection : connections) elements.push_back({nullptr, connection.get()});
  return GraphJson::Write(ToSerializable(elements));
}

std::string GraphSerializer::ToJSON(const std::vector<IGraphElement*>& list) {
  std::vector<Element> elements;
  // One of the two casts normally gives null. An element that is neither a node nor a connection
  // gives two nulls, which ToSerializable passes over.
  for (IGraphElement* e : list) elements.push_back({dynamic_cast<Node*>(e), dynamic_cast<Connection*>(e)});
  return GraphJson::Write(ToSerializable(elements));
}

std::string GraphSerializer::ToJSON(const std::vector<ISelectable*>& selection) {
  std::vector<Element> elements;
  for (ISelectable* e : selection) elements.push_back({dynamic_cast<Node*>(e), dynamic_cast<Connection*>(e)});
  return GraphJson::Write(ToSerializable(elements));
}

bool GraphSerializer::FromJSONInstantiate(GraphManager& graph, std::string_view text, Engine::GameObject& parent,
                                          const DeserializationTemplates* templates, std::string_view source,
                                          std::string* error) {
  SerializableGraph record;
  // A fault in the text is logged, copied to error when the caller gave one, and returned as false
  // before anything is built. Only ReadError is handled; other exceptions pass through.
  try {
    record = GraphJson::ReadGraph(text, source);
  } catch (const Engine::Json::ReadError& e) {
    Engine::Log::Error(e.what());
    if (error) *error = e.what();
    return false;
  }
  return FromSerializableInstantiate(record, graph, parent, templates, source, error);
}

namespace {

// "<element>: <what>" for the first connection end found neither in the text nor in the scene.
std::optional<std::string> CheckEnds(const SerializableGraph& record) {
  // Views into the record's own strings, which saves copying them; the record must outlive the
  // set.
  std::unordered_set<std::string_view> inText;
  for (auto& node : record.serializableNodes)
    for (auto& port : node.serializablePorts) inText.insert(port.sID);
  std::unordered_set<std::string_view> inScene;
  bool sceneRead = false;
  auto found = [&](const std::string& sid) {
    if (inText.contains(sid)) return true;
    // The scene is walked once, at the first SID the text lacks, so a text that holds all its own
    // ports never pays for it.
    if (!sceneRead) {
      for (Node* node : PLXSystemManager::Nodes())
        for (Port* port : node->ports) inScene.insert(port->SID());
      sceneRead = true;
    }
    return inScene.contains(sid);
  };
  for (std::size_t i = 0; i < record.serializableConnections.size(); ++i) {
    const SerializableConnection& c = record.serializableConnections[i];
    // Repeated here because a record handed straight to FromSerializableInstantiate has not been
    // through the reader's range checks. A value of 4 is refused.
    int curve = static_cast<int>(c.curveStyle);
    if (curve < 0 || curve > 3)
      return fmt::format("serializableConnections[{}].curveStyle: {} is out of range (0 to 3)", i, curve);
    if (!found(c.port0SID))
      return fmt::format("serializableConnections[{}].port0SID: no port \"{}\" in the text or the scene", i, c.port0SID);
    if (!found(c.port1SID))
      return fmt::format("serializableConnections[{}].port1SID: no port \"{}\" in the text or the scene", i, c.port1SID);
  }
  return std::nullopt;
}

}  // namespace

bool GraphSerializer::FromSerializableInstantiate(const SerializableGraph& record, GraphManager& graph,
                                                  Engine::GameObject& parent,
                                                  const DeserializationTemplates* templates, std::string_view source,
                                                  std::string* error) {
  // All checks come before the first Build, so a refused record leaves the scene as it was. The
  // index is passed along so that the message names the faulty node.
  for (std::size_t i = 0; i < record.serializableNodes.size(); ++i)
    if (auto fault = NodeSerializer::CheckTemplates(record.serializableNodes[i], templates,
                                                    fmt::format("serializableNodes[{}]", i)))
      return Detail::Refuse(source, *fault, error);
  if (auto fault = CheckEnds(record)) return Detail::Refuse(source, *fault, error);

  // The text's own ports come first: a file loaded twice holds equal SIDs, and each load's
  // connections must join that load's ports.
  std::unordered_map<std::string_view, Port*> made;
  for (auto& nodeRecord : record.serializableNodes) {
    Node* node = NodeSerializer::Build(nodeRecord, parent, *templates);
    if (!node) continue;
    // If the text repeats a SID, the port built last takes it.
    for (Port* port : node->ports) made[port->SID()] = port;
  }
  std::unordered_map<std::string, Port*> scene;
  bool sceneRead = false;
  auto find = [&](const std::string& sid) -> Port* {
    if (auto it = made.find(sid); it != made.end()) return it->second;
    // Read after the text's nodes are built, so it may list their ports too; that does no harm, as
    // the lookup in made comes first.
    if (!sceneRead) {
      for (Node* node : PLXSystemManager::Nodes())
        for (Port* port : node->ports) scene[port->SID()] = port;  // the last match wins
      sceneRead = true;
    }
    auto it = scene.find(sid);
    return it == scene.end() ? nullptr : it->second;
  };
  for (auto& c : record.serializableConnections) {
    Port* port0 = find(c.port0SID);
    Port* port1 = find(c.port1SID);
    // CheckEnds tested the SIDs in the record, while this looks up the ports actually built. If a
    // node came back null, its connections are skipped and the load still returns true.
    if (port0 && port1) ConnectionSerializer::Build(c, &graph, *port0, *port1, false);
  }
  SerializationEvents::OnGraphDeserialize().Invoke(graph);
  return true;
}

}  // namespace Halfday::Graph
