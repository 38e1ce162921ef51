#pragma once
// One node, port or connection to JSON text and back (GraphSerializer does whole graphs).
//
// Every read takes the whole text and checks it before it changes or makes anything: the JSON
// form (GraphJson.h), a template for the element and each of its ports, the ports a connection
// joins. A fault refuses the whole text: the error "<source>: <element>: <what>" is logged and
// given in *error, nothing is made or changed and no event is raised. A missing template also
// logs "No template available".
#include "flowchart/graph/SerializableRecords.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace Engine {
class GameObject;
}

namespace Halfday::Graph {

class DeserializationTemplates;

class NodeSerializer {
 public:
  static std::string ToJSON(Node& node, bool serializeWithNewSID, bool serializePorts);
  // Applies a node record (not its ports) to an existing node.
  static bool FromJSON(Node& node, std::string_view text, std::string_view source, std::string* error = nullptr);
  static Node* FromJSONInstantiate(std::string_view text, Engine::GameObject& parent,
                                   const DeserializationTemplates* templates, std::string_view source,
                                   std::string* error = nullptr);
  // The node from its template under parent, with the record's ports, registered.
  static Node* FromSerializableInstantiate(const SerializableNode& record, Engine::GameObject& parent,
                                           const DeserializationTemplates* templates, std::string_view source,
                                           std::string* error = nullptr);

  // "<element>: <what>" when a template of the node or of one of its ports is missing (then
  // "No template available" is logged); element names the record ("serializableNodes[3]").
  static std::optional<std::string> CheckTemplates(const SerializableNode& record,
                                                   const DeserializationTemplates* templates,
                                                   std::string_view element);
  // The rebuild itself, once the record was checked.
  static Node* Build(const SerializableNode& record, Engine::GameObject& parent,
                     const DeserializationTemplates& templates);
};

class PortSerializer {
 public:
  // With fresh SIDs.
  static std::string ToJSON(Port& port);
  static bool FromJSON(Port& port, std::string_view text, std::string_view source, std::string* error = nullptr);
  static Port* FromJSONInstantiate(std::string_view text, Engine::GameObject& parent,
                                   const DeserializationTemplates* templates, std::string_view source,
                                   std::string* error = nullptr);
  static Port* FromSerializableInstantiate(const SerializablePort& record, Engine::GameObject& parent,
                                           const DeserializationTemplates* templates, std::string_view source,
                                           std::string* error = nullptr);

  static std::optional<std::string> CheckTemplate(const SerializablePort& record,
                                                  const DeserializationTemplates* templates,
                                                  std::string_view element);
  // The port from its template under parent, the record applied (no event).
  static Port* Build(const SerializablePort& record, Engine::GameObject& parent,
                     const DeserializationTemplates& templates);
};

class ConnectionSerializer {
 public:
  // With the elements' own SIDs.
  static std::string ToJSON(Connection& connection);
  // Re-targets an existing connection; false (and nothing changed) when either port is not in
  // the scene.
  static bool FromJSON(Connection& connection, std::string_view text, GraphManager* graphManager,
                       bool findByInstanceID, std::string_view source, std::string* error = nullptr);
  // A new registered connection between the scene's ports named by the record; none when
  // either is missing.
  static std::shared_ptr<Connection> FromJSONInstantiate(std::string_view text, GraphManager* graphManager,
                                                         bool findByInstanceID, bool createLabel,
                                                         std::string_view source, std::string* error = nullptr);
  static std::shared_ptr<Connection> FromSerializableInstantiate(const SerializableConnection& record,
                                                                 GraphManager* graphManager, bool findByInstanceID,
                                                                 bool createLabel, std::string_view source,
                                                                 std::string* error = nullptr);

  struct Ends {
    Port* port0 = nullptr;
    Port* port1 = nullptr;
  };
  // The scene's ports of a record: every port of every listed node in order, the last match
  // winning.
  static Ends FindPorts(const SerializableConnection& record, bool findByInstanceID);
  // Registers a new connection between two ports found for the record, with the record's label
  // when asked and the record has one.
  static std::shared_ptr<Connection> Build(const SerializableConnection& record, GraphManager* graphManager,
                                           Port& port0, Port& port1, bool createLabel);
};

namespace Detail {
// Logs "<source>: <what>" and hands it to *error; always false.
bool Refuse(std::string_view source, std::string_view what, std::string* error);
}  // namespace Detail

}  // namespace Halfday::Graph
