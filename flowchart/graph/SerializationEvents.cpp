/*
 * Hands out the eight listener lists from a set that belongs to the current Runtime. Each accessor
 * goes through State(), so a subscriber and a raiser meet in the same list only when both run
 * under the same Runtime.
 */
#include "flowchart/graph/SerializationEvents.h"

#include "engine/kernel/PerRuntime.h"
#include "engine/kernel/Runtime.h"

namespace Halfday::Graph::SerializationEvents {

namespace {

// The serialize lists pass the record being written and the deserialize lists the live object,
// both by reference, so a listener edits them in place.
struct Events {
  Engine::ListenerList<SerializableGraph&> graphSerialize{"OnGraphSerialize"};
  Engine::ListenerList<GraphManager&> graphDeserialize{"OnGraphDeserialize"};
  Engine::ListenerList<SerializableNode&> nodeSerialize{"OnNodeSerialize"};
  Engine::ListenerList<Node&> nodeDeserialize{"OnNodeDeserialize"};
  Engine::ListenerList<SerializablePort&> portSerialize{"OnPortSerialize"};
  Engine::ListenerList<Port&> portDeserialize{"OnPortDeserialize"};
  Engine::ListenerList<SerializableConnection&> connectionSerialize{"OnConnectionSerialize"};
  Engine::ListenerList<Connection&> connectionDeserialize{"OnConnectionDeserialize"};
};

// The set is looked up again on each call. A list reference obtained under one Runtime must not be
// kept for use under another, because it would still lead to the first one's listeners.
Events& State() {
  static Events detached;  // no runtime: listeners added then hear only calls made without one
  if (!Engine::Runtime::HasCurrent()) return detached;
  static Engine::PerRuntime<Events> states;
  return states.Get(Engine::Runtime::Current());
}

}  // namespace

Engine::ListenerList<SerializableGraph&>& OnGraphSerialize() { return State().graphSerialize; }
Engine::ListenerList<GraphManager&>& OnGraphDeserialize() { return State().graphDeserialize; }
Engine::ListenerList<SerializableNode&>& OnNodeSerialize() { return State().nodeSerialize; }
Engine::ListenerList<Node&>& OnNodeDeserialize() { return State().nodeDeserialize; }
Engine::ListenerList<SerializablePort&>& OnPortSerialize() { return State().portSerialize; }
Engine::ListenerList<Port&>& OnPortDeserialize() { return State().portDeserialize; }
Engine::ListenerList<SerializableConnection&>& OnConnectionSerialize() { return State().connectionSerialize; }
Engine::ListenerList<Connection&>& OnConnectionDeserialize() { return State().connectionDeserialize; }

}  // namespace Halfday::Graph::SerializationEvents
