#pragma once
// The eight events the serializers raise, so an application can add data of its own or act on
// what was rebuilt. Listeners run inside the operation and may change a record before it is
// written or applied. One set per Runtime, from its first use to the runtime's teardown.
#include "engine/kernel/ListenerList.h"

namespace Halfday::Graph {

class Connection;
class GraphManager;
class Node;
class Port;
struct SerializableConnection;
struct SerializableGraph;
struct SerializableNode;
struct SerializablePort;

namespace SerializationEvents {
Engine::ListenerList<SerializableGraph&>& OnGraphSerialize();
Engine::ListenerList<GraphManager&>& OnGraphDeserialize();
Engine::ListenerList<SerializableNode&>& OnNodeSerialize();
Engine::ListenerList<Node&>& OnNodeDeserialize();
Engine::ListenerList<SerializablePort&>& OnPortSerialize();
Engine::ListenerList<Port&>& OnPortDeserialize();
Engine::ListenerList<SerializableConnection&>& OnConnectionSerialize();
Engine::ListenerList<Connection&>& OnConnectionDeserialize();
}  // namespace SerializationEvents

}  // namespace Halfday::Graph
