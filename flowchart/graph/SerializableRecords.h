#pragma once
// The records a graph is written as and rebuilt from: plain values taken from the elements
// (ToSerializable) and put back on them (FromSerializable). The JSON form is GraphJson.h's.
#include "flowchart/graph/GraphEnums.h"
#include "flowchart/graph/Line.h"

#include "engine/kernel/Math.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {
class GameObject;
}

namespace Halfday::Graph {

class Connection;
class GraphManager;
class Node;
class Port;
class PlacementCache;

struct SerializableRectTransform {
  Engine::Vector3 position;
  Engine::Vector3 localPosition;
  Engine::Vector2 anchorMin{0.5f, 0.5f};
  Engine::Vector2 anchorMax{0.5f, 0.5f};
  Engine::Vector2 sizeDelta{100, 100};
  Engine::Vector3 scale{1, 1, 1};

  void ToSerializable(const Engine::GameObject& object);
  void ToSerializable(const Engine::GameObject& object, PlacementCache& placements);
  // Anchors, size and scale, then the local position, which decides where it lands (the world
  // position is kept for readers of the file).
  void FromSerializable(Engine::GameObject& object) const;
};

struct SerializablePort {
  SerializableRectTransform serializableRectTransform;
  std::string id;
  std::string sID;
  PolarityType polarity = PolarityType::All;
  int maxConnections = 0;
  Engine::Color iconColorDefault, iconColorHover, iconColorSelected, iconColorConnected;
  bool enableDrag = true, enableHover = true, disableClick = false;
  SerializableRectTransform controlPointSerializableRectTransform;
  std::uint64_t nodeInstanceID = 0;
  std::string nodeSID;

  void ToSerializable(Port& port, bool serializeWithNewSID);
  // With the SID its node's record got (a graph write makes the node's record first).
  void ToSerializable(Port& port, bool serializeWithNewSID, std::string_view nodeRecordSID,
                      PlacementCache& placements);
  // nodeInstanceID and nodeSID stay with the record.
  void FromSerializable(Port& port) const;
};

struct SerializableNode {
  SerializableRectTransform serializableRectTransform;
  std::string id;
  std::string sID;
  bool enableSelfConnection = true, enableDrag = true, enableHover = true, enableSelect = true;
  bool disableClick = false;
  Engine::Color defaultColor, outlineSelectedColor, outlineHoverColor;
  std::vector<SerializablePort> serializablePorts;

  void ToSerializable(Node& node, bool serializeWithNewSID, bool serializePorts);
  void ToSerializable(Node& node, bool serializeWithNewSID, bool serializePorts, PlacementCache& placements);
  // The node's own values; its ports are made by the serializer.
  void FromSerializable(Node& node) const;
};

struct SerializableConnection {
  std::string id;
  std::string sID;
  std::uint64_t port0InstanceID = 0, port1InstanceID = 0;
  std::string port0SID, port1SID;
  Engine::Color selectedColor, hoverColor, defaultColor;
  CurveStyle curveStyle = CurveStyle::Soft_Z_Shape;
  std::string label;
  Line line;
  bool enableDrag = true, enableHover = true, enableSelect = true, disableClick = false;

  void ToSerializable(Connection& connection, bool serializeWithNewSID);
  // With the SIDs its ports' records got.
  void ToSerializable(Connection& connection, bool serializeWithNewSID, std::string_view port0RecordSID,
                      std::string_view port1RecordSID);
  // Everything but the ports and the label, which the serializer sets.
  void FromSerializable(Connection& connection, GraphManager* graphManager) const;
};

struct SerializableGraph {
  std::vector<SerializableNode> serializableNodes;
  std::vector<SerializableConnection> serializableConnections;
};

// The run-time identifier written for an element's object (valid within one run).
std::uint64_t ObjectInstanceID(const Engine::GameObject& object);

}  // namespace Halfday::Graph
