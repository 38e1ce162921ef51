/*
 * Turns single nodes, ports and connections into JSON text, and applies such text to living
 * elements or to new ones made for it. A read goes through ReadChecked to a record, then through a
 * check for templates or ports where the element needs them, and the scene is touched after that:
 * by FromSerializable on an existing element, or by a Build method that makes a new one. The Build
 * methods dereference what the checks looked up, so they rely on those having passed. Connections
 * reach their ports through PLXSystemManager's node list, so nodes have to be listed before the
 * connections between them are read.
 */
#include "flowchart/graph/ElementSerializers.h"

#include "flowchart/graph/Connection.h"
#include "flowchart/graph/DeserializationTemplates.h"
#include "flowchart/graph/GraphJson.h"
#include "flowchart/graph/Node.h"
#include "flowchart/graph/PLXSystemManager.h"
#include "flowchart/graph/Port.h"
#include "flowchart/graph/SerializationEvents.h"

#include "engine/kernel/Log.h"
#include "engine/kernel/SceneData.h"

#include <fmt/format.h>

namespace Halfday::Graph {

namespace Detail {
// The constant false lets a bool caller refuse in one return statement, as
// ConnectionSerializer::FromJSON does; callers that return pointers ignore it. error may be null.
bool Refuse(std::string_view source, std::string_view what, std::string* error) {
  std::string message = fmt::format("{}: {}", source, what);
  Engine::Log::Error(message);
  // The move comes last because the log call above still needs the text.
  if (error) *error = std::move(message);
  return false;
}
}  // namespace Detail

namespace {

// A template that is listed but already destroyed counts as missing, the same as a null one.
bool Usable(const Engine::GameObject* object) { return object && !object->IsDestroyed(); }

// A copy of a template under parent, at the origin without rotation, woken and enabled.
Engine::Ref<Engine::GameObject> Copy(Engine::GameObject& original, Engine::GameObject& parent) {
  // shared_from_this needs both objects to be owned by a shared_ptr already; otherwise it throws
  // std::bad_weak_ptr.
  auto copy = Engine::Instantiate(original.shared_from_this(), parent.shared_from_this());
  if (!copy) return nullptr;
  // Reset before the callers apply the record, so that this cannot overwrite a placement the
  // record brings.
  copy->LocalTransform().LocalPosition = {};
  copy->LocalTransform().LocalRotation = {};
  if (!copy->ActiveSelf()) copy->SetActive(true);
  return copy;
}

// The read as a value, or the refusal: ReadError texts already name the source and element.
template <typename R, typename Read>
std::optional<R> ReadChecked(Read&& read, std::string_view text, std::string_view source, std::string* error) {
  try {
    return read(text, source);
  } catch (const Engine::Json::ReadError& e) {
    // Refuse is bypassed here because it would put the source in front a second time. Exceptions
    // other than ReadError pass through to the caller.
    Engine::Log::Error(e.what());
    if (error) *error = e.what();
    return std::nullopt;
  }
}

// Looks through the direct children and takes the first one named "Ports"; a node without such a
// child holds its ports itself.
Engine::GameObject& PortsParent(Engine::GameObject& node) {
  for (auto& child : node.Children())
    if (child->Name() == "Ports") return *child;
  return node;
}

}  // namespace

// --- nodes ---

std::string NodeSerializer::ToJSON(Node& node, bool serializeWithNewSID, bool serializePorts) {
  SerializableNode record;
  record.ToSerializable(node, serializeWithNewSID, serializePorts);
  // Raised between filling and writing, so listeners see the complete record before the text
  // exists.
  SerializationEvents::OnNodeSerialize().Invoke(record);
  return GraphJson::Write(record);
}

bool NodeSerializer::FromJSON(Node& node, std::string_view text, std::string_view source, std::string* error) {
  auto record = ReadChecked<SerializableNode>(GraphJson::ReadNode, text, source, error);
  // A refused text leaves here, ahead of the event and of any change to the node.
  if (!record) return false;
  SerializationEvents::OnNodeSerialize().Invoke(*record);
  record->FromSerializable(node);
  return true;
}

// Stops at the first fault, the node's own template before those of its ports. Null templates
// count as a fault, which is what lets FromSerializableInstantiate dereference the pointer after a
// clean result.
std::optional<std::string> NodeSerializer::CheckTemplates(const SerializableNode& record,
                                                          const DeserializationTemplates* templates,
                                                          std::string_view element) {
  if (!templates || !Usable(templates->nodeTemplates.Find(record.id))) {
    Engine::Log::Error("No template available for node \"{}\"", record.id);
    return fmt::format("{}: no node template \"{}\"", element, record.id);
  }
  // The index goes into the element name: port 1 of "serializableNodes[3]" is reported as
  // "serializableNodes[3].serializablePorts[1]".
  for (std::size_t i = 0; i < record.serializablePorts.size(); ++i)
    if (auto fault = PortSerializer::CheckTemplate(record.serializablePorts[i], templates,
                                                   fmt::format("{}.serializablePorts[{}]", element, i)))
      return fault;
  return std::nullopt;
}

// Find's result is dereferenced unchecked, so CheckTemplates must have passed for this record and
// these templates. Returns null when the copy fails or carries no Node component; the caller words
// the refusal.
Node* NodeSerializer::Build(const SerializableNode& record, Engine::GameObject& parent,
                            const DeserializationTemplates& templates) {
  auto object = Copy(*templates.nodeTemplates.Find(record.id), parent);
  Node* node = object ? object->GetComponent<Node>().get() : nullptr;
  if (!node) {
    // The copy already hangs under parent, so it is destroyed lest a failed build leave a stray
    // object in the scene.
    if (object) Engine::GameObject::Destroy(object);
    return nullptr;
  }
  record.FromSerializable(*node);
  Engine::GameObject& portsParent = PortsParent(*object);
  for (auto& portRecord : record.serializablePorts) PortSerializer::Build(portRecord, portsParent, templates);
  // Listed once its ports are built, because FindPorts looks for ports through the listed nodes.
  // The event follows, so its listeners meet a node that is already listed.
  PLXSystemManager::AddNodeToList(*node);
  SerializationEvents::OnNodeDeserialize().Invoke(*node);
  return node;
}

// Adds just the parsing; template checks and building are left to the record version, so text and
// records meet the same refusals.
Node* NodeSerializer::FromJSONInstantiate(std::string_view text, Engine::GameObject& parent,
                                          const DeserializationTemplates* templates, std::string_view source,
                                          std::string* error) {
  auto record = ReadChecked<SerializableNode>(GraphJson::ReadNode, text, source, error);
  if (!record) return nullptr;
  return FromSerializableInstantiate(*record, parent, templates, source, error);
}

Node* NodeSerializer::FromSerializableInstantiate(const SerializableNode& record, Engine::GameObject& parent,
                                                  const DeserializationTemplates* templates, std::string_view source,
                                                  std::string* error) {
  if (auto fault = CheckTemplates(record, templates, "node")) {
    Detail::Refuse(source, *fault, error);
    return nullptr;
  }
  Node* node = Build(record, parent, *templates);
  // The template exists, as the check showed, but its copy gave no Node. Build has cleaned up by
  // now, so this merely reports.
  if (!node) Detail::Refuse(source, fmt::format("node: the template \"{}\" holds no node", record.id), error);
  return node;
}

// --- ports ---

std::string PortSerializer::ToJSON(Port& port) {
  SerializablePort record;
  // true asks for new SIDs, where ConnectionSerializer::ToJSON passes false to keep the existing
  // ones.
  record.ToSerializable(port, true);
  SerializationEvents::OnPortSerialize().Invoke(record);
  return GraphJson::Write(record);
}

bool PortSerializer::FromJSON(Port& port, std::string_view text, std::string_view source, std::string* error) {
  auto record = ReadChecked<SerializablePort>(GraphJson::ReadPort, text, source, error);
  if (!record) return false;
  SerializationEvents::OnPortSerialize().Invoke(*record);
  record->FromSerializable(port);
  return true;
}

// Yields nullopt when a usable template exists for the record's polarity and id, otherwise the
// text of the fault without the source, which the caller adds through Refuse.
std::optional<std::string> PortSerializer::CheckTemplate(const SerializablePort& record,
                                                         const DeserializationTemplates* templates,
                                                         std::string_view element) {
  // Records can also be filled by code instead of ReadPort, and an enum class can hold any int.
  // The range is therefore tested before polarity selects a template list: 3 on element "port"
  // gives "port.polarity: 3 is out of range (0 to 2)".
  int polarity = static_cast<int>(record.polarity);
  if (polarity < 0 || polarity > 2) return fmt::format("{}.polarity: {} is out of range (0 to 2)", element, polarity);
  if (templates && Usable(templates->PortTemplates(record.polarity).Find(record.id))) return std::nullopt;
  Engine::Log::Error("No template available for port \"{}\" ({})", record.id, GraphJson::PolarityName(record.polarity));
  return fmt::format("{}: no port template \"{}\" for polarity {}", element, record.id,
                     GraphJson::PolarityName(record.polarity));
}

// Needs a passed CheckTemplate, since Find's result is dereferenced unchecked.
// NodeSerializer::Build calls this for the ports of a new node, so those ports raise no
// OnPortDeserialize from here; the node's own event follows instead.
Port* PortSerializer::Build(const SerializablePort& record, Engine::GameObject& parent,
                            const DeserializationTemplates& templates) {
  auto object = Copy(*templates.PortTemplates(record.polarity).Find(record.id), parent);
  Port* port = object ? object->GetComponent<Port>().get() : nullptr;
  if (port) record.FromSerializable(*port);
  return port;
}

Port* PortSerializer::FromJSONInstantiate(std::string_view text, Engine::GameObject& parent,
                                          const DeserializationTemplates* templates, std::string_view source,
                                          std::string* error) {
  auto record = ReadChecked<SerializablePort>(GraphJson::ReadPort, text, source, error);
  if (!record) return nullptr;
  return FromSerializableInstantiate(*record, parent, templates, source, error);
}

Port* PortSerializer::FromSerializableInstantiate(const SerializablePort& record, Engine::GameObject& parent,
                                                  const DeserializationTemplates* templates, std::string_view source,
                                                  std::string* error) {
  if (auto fault = CheckTemplate(record, templates, "port")) {
    Detail::Refuse(source, *fault, error);
    return nullptr;
  }
  Port* port = Build(record, parent, *templates);
  if (!port) {
    Detail::Refuse(source, fmt::format("port: the template \"{}\" holds no port", record.id), error);
    return nullptr;
  }
  // Raised here and not in Build, so it announces a port that was asked for by itself, with its
  // record already applied.
  SerializationEvents::OnPortDeserialize().Invoke(*port);
  return port;
}

// --- connections ---

std::string ConnectionSerializer::ToJSON(Connection& connection) {
  SerializableConnection record;
  record.ToSerializable(connection, false);
  SerializationEvents::OnConnectionSerialize().Invoke(record);
  return GraphJson::Write(record);
}

// Scans to the end without an early exit, and leaves an end null when nothing matches. The two
// ends are tested independently, so a record that names the same port twice gets it as both.
ConnectionSerializer::Ends ConnectionSerializer::FindPorts(const SerializableConnection& record,
                                                           bool findByInstanceID) {
  Ends ends;
  for (Node* node : PLXSystemManager::Nodes())
    for (Port* port : node->ports) {
      if (findByInstanceID) {
        // The id compared is that of the object owning the port, not of the port component.
        std::uint64_t id = ObjectInstanceID(port->Owner());
        if (id == record.port0InstanceID) ends.port0 = port;
        if (id == record.port1InstanceID) ends.port1 = port;
      } else {
        const std::string& sid = port->SID();
        if (sid == record.port0SID) ends.port0 = port;
        if (sid == record.port1SID) ends.port1 = port;
      }
    }
  return ends;
}

namespace {
// Call this with at least one end missing. When both are, port 0 is the one reported; with port 0
// found and port1SID "x" unmatched, the text is: connection.port1SID: no port "x" in the scene.
std::string MissingEnd(const SerializableConnection& record, const ConnectionSerializer::Ends& ends,
                       bool findByInstanceID) {
  bool first = !ends.port0;
  if (findByInstanceID)
    return fmt::format("connection.port{}InstanceID: no port {} in the scene", first ? 0 : 1,
                       first ? record.port0InstanceID : record.port1InstanceID);
  return fmt::format("connection.port{}SID: no port \"{}\" in the scene", first ? 0 : 1,
                     first ? record.port0SID : record.port1SID);
}

// A listed connection is indexed by its ports: it leaves the list while they change.
void SetEnds(Connection& connection, Port& port0, Port& port1) {
  // Holds an owning pointer while the connection is off the list, so that leaving the list cannot
  // free it. It stays null for an unlisted connection, which then gets its ports without being
  // listed.
  std::shared_ptr<Connection> listed;
  // The loop ends before the removal below, so the list does not change while it is being walked.
  for (auto& c : PLXSystemManager::Connections())
    if (c.get() == &connection) listed = c;
  if (listed) PLXSystemManager::RemoveConnectionFromList(listed);
  connection.port0 = std::static_pointer_cast<Port>(port0.shared_from_this());
  connection.port1 = std::static_pointer_cast<Port>(port1.shared_from_this());
  if (listed) PLXSystemManager::AddConnectionToList(listed);
}
}  // namespace

// Both ends are looked up before the connection is touched, which keeps a refusal free of side
// effects. The curve style needs no test here, because ReadConnection has already refused values
// outside 0 to 3.
bool ConnectionSerializer::FromJSON(Connection& connection, std::string_view text, GraphManager* graphManager,
                                    bool findByInstanceID, std::string_view source, std::string* error) {
  auto record = ReadChecked<SerializableConnection>(GraphJson::ReadConnection, text, source, error);
  if (!record) return false;
  Ends ends = FindPorts(*record, findByInstanceID);
  if (!ends.port0 || !ends.port1) return Detail::Refuse(source, MissingEnd(*record, ends, findByInstanceID), error);
  record->FromSerializable(connection, graphManager);
  SetEnds(connection, *ends.port0, *ends.port1);
  // The line is updated after SetEnds so that it runs between the new ports; the event comes last
  // and shows the finished connection.
  connection.UpdateLine(true);
  SerializationEvents::OnConnectionDeserialize().Invoke(connection);
  return true;
}

// The ends are set before listing because the list is indexed by them, and the line is updated
// once they are in place. Without createLabel the record's label is not passed to SetLabel.
std::shared_ptr<Connection> ConnectionSerializer::Build(const SerializableConnection& record,
                                                        GraphManager* graphManager, Port& port0, Port& port1,
                                                        bool createLabel) {
  auto connection = std::make_shared<Connection>();
  record.FromSerializable(*connection, graphManager);
  connection->port0 = std::static_pointer_cast<Port>(port0.shared_from_this());
  connection->port1 = std::static_pointer_cast<Port>(port1.shared_from_this());
  if (createLabel && !record.label.empty()) connection->SetLabel(record.label);
  PLXSystemManager::AddConnectionToList(connection);
  connection->UpdateLine(true);
  SerializationEvents::OnConnectionDeserialize().Invoke(*connection);
  return connection;
}

std::shared_ptr<Connection> ConnectionSerializer::FromJSONInstantiate(std::string_view text,
                                                                      GraphManager* graphManager,
                                                                      bool findByInstanceID, bool createLabel,
                                                                      std::string_view source, std::string* error) {
  auto record = ReadChecked<SerializableConnection>(GraphJson::ReadConnection, text, source, error);
  if (!record) return nullptr;
  return FromSerializableInstantiate(*record, graphManager, findByInstanceID, createLabel, source, error);
}

std::shared_ptr<Connection> ConnectionSerializer::FromSerializableInstantiate(
    const SerializableConnection& record, GraphManager* graphManager, bool findByInstanceID,
    bool createLabel, std::string_view source, std::string* error) {
  // ReadConnection checks this for text, but a record handed in directly may hold any int cast to
  // CurveStyle, so the test is repeated before anything is made.
  if (static_cast<int>(record.curveStyle) < 0 || static_cast<int>(record.curveStyle) > 3) {
    Detail::Refuse(source, fmt::format("connection.curveStyle: {} is out of range (0 to 3)",
                                       static_cast<int>(record.curveStyle)),
                   error);
    return nullptr;
  }
  Ends ends = FindPorts(record, findByInstanceID);
  if (!ends.port0 || !ends.port1) {
    Detail::Refuse(source, MissingEnd(record, ends, findByInstanceID), error);
    return nullptr;
  }
  // Both ends are non-null from here on, which Build's reference parameters need.
  return Build(record, graphManager, *ends.port0, *ends.port1, createLabel);
}

}  // namespace Halfday::Graph
