#pragma once
// Whole graphs and selections to JSON text and back.
//
// Writing: nodes with their ports, then the connections whose two ports were both written; all
// with fresh SIDs, the connections naming the written ports' SIDs (ports are matched by
// identity, so elements that share SIDs, a file loaded twice, are still told apart).
//
// Reading takes the whole text and checks it before making anything (ElementSerializers.h):
// the JSON form, a template for every node and port, and both ports of every connection among
// the text's ports or the scene's. A fault refuses the whole text, naming the source and the
// element ("SavedFile.txt: serializableNodes[3].serializablePorts[1]: no port template "In"
// for polarity _in"); nothing is made, registered or raised.
#include "flowchart/graph/SerializableRecords.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {
class GameObject;
}

namespace Halfday::Graph {

class DeserializationTemplates;
class IGraphElement;
class ISelectable;

class GraphSerializer {
 public:
  // The graph's local nodes, then its local connections.
  static std::string ToJSON(GraphManager& graph);
  static std::string ToJSON(const std::vector<Node*>& nodes, const std::vector<std::shared_ptr<Connection>>& connections);
  // Mixed lists in their order (nodes and connections; anything else is skipped).
  static std::string ToJSON(const std::vector<IGraphElement*>& elements);
  static std::string ToJSON(const std::vector<ISelectable*>& selection);

  static bool FromJSONInstantiate(GraphManager& graph, std::string_view text, Engine::GameObject& parent,
                                  const DeserializationTemplates* templates, std::string_view source,
                                  std::string* error = nullptr);
  // Nodes, then connections (joined by SID, without labels), then OnGraphDeserialize.
  static bool FromSerializableInstantiate(const SerializableGraph& record, GraphManager& graph,
                                          Engine::GameObject& parent, const DeserializationTemplates* templates,
                                          std::string_view source, std::string* error = nullptr);

  // The record of a list of nodes and connections in order (null entries skipped), with fresh
  // SIDs or the elements' own; raises OnGraphSerialize.
  struct Element {
    Node* node = nullptr;
    Connection* connection = nullptr;
  };
  static SerializableGraph ToSerializable(const std::vector<Element>& elements, bool serializeWithNewSID = true);
};

}  // namespace Halfday::Graph
