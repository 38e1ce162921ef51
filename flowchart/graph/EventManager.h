#pragma once
// The kit's event hub: one listener list per event type, made on first use. Listeners run in
// the order they were added, on the caller's thread.
#include "flowchart/graph/GraphEnums.h"

#include "engine/kernel/ListenerList.h"

#include <functional>
#include <map>
#include <memory>

namespace Halfday::Graph {

class IElement;

class EventManager {
 public:
  using Listener = std::function<void(IElement*)>;
  // Returns an id for StopListening.
  int StartListening(PLXEventType type, Listener listener) {
    auto& list = _events[type];
    if (!list) list = std::make_unique<Engine::ListenerList<IElement*>>("graph event");
    return list->Add(std::move(listener));
  }
  void StopListening(PLXEventType type, int id) {
    if (auto it = _events.find(type); it != _events.end()) it->second->Remove(id);
  }
  void TriggerEvent(PLXEventType type, IElement* element) {
    if (auto it = _events.find(type); it != _events.end()) it->second->Invoke(element);
  }

 private:
  std::map<PLXEventType, std::unique_ptr<Engine::ListenerList<IElement*>>> _events;
};

}  // namespace Halfday::Graph
