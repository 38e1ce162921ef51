/*
 * Copies placements, ports, nodes and connections into records and writes them back onto objects
 * that already exist. Saving a node hands its record's SID and one shared placement cache down to
 * its ports, so the records refer to each other. Saving with new SIDs gives the records fresh
 * identities and leaves the instance IDs pointing at the live objects. Restoring does not rebuild
 * links: a node's ports, a port's node, and a connection's ends and label text are not applied
 * here.
 */
#include "flowchart/graph/SerializableRecords.h"

#include "flowchart/graph/Connection.h"
#include "flowchart/graph/ConnectionLabel.h"
#include "flowchart/graph/GraphManager.h"
#include "flowchart/graph/Node.h"
#include "flowchart/graph/PLXUtility.h"
#include "flowchart/graph/PlacementCache.h"
#include "flowchart/graph/Port.h"

#include "engine/ui/RectTransform.h"

namespace Halfday::Graph {

std::uint64_t ObjectInstanceID(const Engine::GameObject& object) { return object.InstanceId(); }

void SerializableRectTransform::ToSerializable(const Engine::GameObject& object) {
  // This cache lasts for one call; use the other overload to share placements across many objects.
  PlacementCache placements;
  ToSerializable(object, placements);
}

void SerializableRectTransform::ToSerializable(const Engine::GameObject& object, PlacementCache& placements) {
  const PlacementCache::Placement& placement = placements.Of(object);
  const Engine::RectTransform* rect = placement.rectTransform;
  const Engine::Transform& t = object.LocalTransform();
  scale = t.LocalScale;
  // Without a rectangle only scale and positions are written; anchors and size keep whatever the
  // record held before.
  if (!rect) {
    position = placement.position;
    localPosition = t.LocalPosition;
    return;
  }
  anchorMin = rect->AnchorMin();
  anchorMax = rect->AnchorMax();
  sizeDelta = rect->SizeDelta();
  Engine::Vector2 world = placement.rect.world.Apply({0, 0});
  // The rectangle supplies only x and y, so depth comes from the transform, here and for the local
  // position.
  position = {world.x, world.y, placement.position.z};
  Engine::Vector2 local = placement.rect.pivotPosition;
  localPosition = {local.x, local.y, t.LocalPosition.z};
}

void SerializableRectTransform::FromSerializable(Engine::GameObject& object) const {
  auto rect = Engine::RectTransform::Ensure(object);
  // Anchors and size come first because they can move the pivot; the remaining difference is
  // measured only afterwards.
  rect->SetAnchors(anchorMin, anchorMax);
  rect->SetSizeDelta(sizeDelta);
  object.LocalTransform().LocalScale = scale;
  Engine::Vector2 now = rect->LocalPivotPosition();
  // Corrects by the difference rather than assigning: a recorded local x of 30 with the pivot now
  // at 12 adds 18 to the anchored x. The record's world position is not used, so the result
  // follows the parent.
  rect->SetAnchoredPosition(rect->AnchoredPosition() + Engine::Vector2{localPosition.x - now.x, localPosition.y - now.y});
  object.LocalTransform().LocalPosition.z = localPosition.z;
}

void SerializablePort::ToSerializable(Port& port, bool serializeWithNewSID) {
  PlacementCache placements;
  // With new SIDs the node reference is a fresh one too, tied to no node record. To keep a port
  // linked to its copied node, use the overload that takes the node record's SID. A port without a
  // node otherwise records an empty SID.
  std::string node = serializeWithNewSID ? PLXUtility::GenerateSID() : port.node ? port.node->SID() : std::string();
  ToSerializable(port, serializeWithNewSID, node, placements);
}

// nodeRecordSID is the SID written in the node's record, which differs from the live node's when
// new SIDs are made.
void SerializablePort::ToSerializable(Port& port, bool serializeWithNewSID, std::string_view nodeRecordSID,
                                      PlacementCache& placements) {
  serializableRectTransform.ToSerializable(port.Owner(), placements);
  id = port.ID();
  sID = serializeWithNewSID ? PLXUtility::GenerateSID() : port.SID();
  polarity = port.Polarity();
  maxConnections = port.maxConnections;
  iconColorDefault = port.iconColorDefault;
  iconColorHover = port.iconColorHover;
  iconColorSelected = port.iconColorSelected;
  iconColorConnected = port.iconColorConnected;
  enableDrag = port.EnableDrag();
  enableHover = port.EnableHover();
  disableClick = port.DisableClick();
  // Without a control point, that part of the record is left as it was.
  if (port.controlPoint)
    controlPointSerializableRectTransform.ToSerializable(port.controlPoint->Owner(), placements);
  // Names the live node even when the SIDs are new; 0 stands for no node.
  nodeInstanceID = port.node ? ObjectInstanceID(port.node->Owner()) : 0;
  nodeSID = nodeRecordSID;
}

// Does not touch port.node: the node's SID and instance ID stay in the record for the caller to
// use.
void SerializablePort::FromSerializable(Port& port) const {
  serializableRectTransform.FromSerializable(port.Owner());
  port.SetID(id);
  port.SetSID(sID);
  port.SetPolarity(polarity);
  port.maxConnections = maxConnections;
  port.iconColorDefault = iconColorDefault;
  port.iconColorHover = iconColorHover;
  port.iconColorSelected = iconColorSelected;
  port.iconColorConnected = iconColorConnected;
  port.SetEnableDrag(enableDrag);
  port.SetEnableHover(enableHover);
  port.SetDisableClick(disableClick);
  if (port.controlPoint) controlPointSerializableRectTransform.FromSerializable(port.controlPoint->Owner());
}

void SerializableNode::ToSerializable(Node& node, bool serializeWithNewSID, bool serializePorts) {
  PlacementCache placements;
  ToSerializable(node, serializeWithNewSID, serializePorts, placements);
}

void SerializableNode::ToSerializable(Node& node, bool serializeWithNewSID, bool serializePorts,
                                      PlacementCache& placements) {
  serializableRectTransform.ToSerializable(node.Owner(), placements);
  id = node.ID();
  // Must be settled before the ports are saved, since each port record stores this value as its
  // nodeSID.
  sID = serializeWithNewSID ? PLXUtility::GenerateSID() : node.SID();
  enableSelfConnection = node.enableSelfConnection;
  enableDrag = node.EnableDrag();
  enableHover = node.EnableHover();
  enableSelect = node.EnableSelect();
  disableClick = node.DisableClick();
  defaultColor = node.defaultColor;
  outlineSelectedColor = node.outlineSelectedColor;
  outlineHoverColor = node.outlineHoverColor;
  // Cleared before the early return, so a reused record saved without ports does not keep old
  // ones.
  serializablePorts.clear();
  if (!serializePorts) return;
  serializablePorts.reserve(node.ports.size());
  // Each record is filled in place in the vector. Entries of node.ports must not be null, as each
  // is dereferenced.
  for (Port* port : node.ports)
    serializablePorts.emplace_back().ToSerializable(*port, serializeWithNewSID, sID, placements);
}

void SerializableNode::FromSerializable(Node& node) const {
  serializableRectTransform.FromSerializable(node.Owner());
  node.SetID(id);
  node.SetSID(sID);
  node.enableSelfConnection = enableSelfConnection;
  node.SetEnableDrag(enableDrag);
  node.SetEnableHover(enableHover);
  node.SetEnableSelect(enableSelect);
  node.SetDisableClick(disableClick);
  node.defaultColor = defaultColor;
  node.outlineSelectedColor = outlineSelectedColor;
  node.outlineHoverColor = outlineHoverColor;
  // Setting the defaultColor field is separate from colouring the element, so the restored colour
  // is also applied here.
  node.SetElementColor(defaultColor);
}

void SerializableConnection::ToSerializable(Connection& connection, bool serializeWithNewSID) {
  // With new SIDs each end gets its own fresh SID, even when it has no port, and these match no
  // port record. When ports are copied along with their connections, pass the SIDs of the port
  // records to the overload below instead.
  auto portSID = [serializeWithNewSID](const std::shared_ptr<Port>& port) {
    if (serializeWithNewSID) return PLXUtility::GenerateSID();
    return port ? port->SID() : std::string();
  };
  ToSerializable(connection, serializeWithNewSID, portSID(connection.port0), portSID(connection.port1));
}

void SerializableConnection::ToSerializable(Connection& connection, bool serializeWithNewSID,
                                            std::string_view port0RecordSID, std::string_view port1RecordSID) {
  id = connection.ID();
  sID = serializeWithNewSID ? PLXUtility::GenerateSID() : connection.SID();
  // The instance IDs identify the live ports whatever SIDs were passed in; an absent end gives 0.
  port0InstanceID = connection.port0 ? ObjectInstanceID(connection.port0->Owner()) : 0;
  port1InstanceID = connection.port1 ? ObjectInstanceID(connection.port1->Owner()) : 0;
  port0SID = port0RecordSID;
  port1SID = port1RecordSID;
  selectedColor = connection.selectedColor;
  hoverColor = connection.hoverColor;
  defaultColor = connection.defaultColor;
  curveStyle = connection.curveStyle;
  // The label can be destroyed while the connection still refers to it, so both cases are checked
  // and yield an empty text.
  label = connection.label && !connection.label->IsDestroyed() ? connection.label->text() : std::string();
  line = connection.line;
  enableDrag = connection.EnableDrag();
  enableHover = connection.EnableHover();
  enableSelect = connection.EnableSelect();
  disableClick = connection.DisableClick();
}

void SerializableConnection::FromSerializable(Connection& connection, GraphManager* graphManager) const {
  // A null graph manager leaves the connection with the one it has. Otherwise the manager must
  // already be owned by a shared_ptr, as shared_from_this requires.
  if (graphManager)
    connection.graphManager = std::static_pointer_cast<GraphManager>(graphManager->shared_from_this());
  connection.SetID(id);
  connection.SetSID(sID);
  connection.selectedColor = selectedColor;
  connection.hoverColor = hoverColor;
  connection.defaultColor = defaultColor;
  connection.curveStyle = curveStyle;
  connection.line = line;
  connection.SetEnableDrag(enableDrag);
  connection.SetEnableHover(enableHover);
  connection.SetEnableSelect(enableSelect);
  connection.SetDisableClick(disableClick);
  connection.SetElementColor(defaultColor);
}

}  // namespace Halfday::Graph
