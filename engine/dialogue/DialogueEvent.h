#pragma once
// A notification of the dialogue system. Handlers run synchronously in the order they were
// added, over a snapshot: one removed before its turn is skipped, one added during delivery
// hears the next raise. A handler's exception is logged and delivery goes on.
#include "engine/kernel/Log.h"

#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Engine {

template <typename... Args>
class DialogueEvent {
 public:
  using Handler = std::function<void(const Args&...)>;

  explicit DialogueEvent(std::string name) : _name(std::move(name)) {}

  int Add(Handler handler) {
    int id = _nextId++;
    _handlers.push_back({id, std::make_shared<Handler>(std::move(handler))});
    return id;
  }
  void Remove(int id) {
    std::erase_if(_handlers, [id](const Entry& e) { return e.id == id; });
  }
  void Clear() { _handlers.clear(); }
  std::size_t Count() const { return _handlers.size(); }

  void Raise(const Args&... args) {
    if (_handlers.empty()) return;
    auto snapshot = _handlers;
    for (const auto& entry : snapshot) {
      if (!Contains(entry.id)) continue;
      try {
        (*entry.handler)(args...);
      } catch (const std::exception& e) {
        Log::Error("Dialogue event {}: a handler threw: {}", _name, e.what());
      } catch (...) {
        Log::Error("Dialogue event {}: a handler threw", _name);
      }
    }
  }

 private:
  struct Entry {
    int id;
    std::shared_ptr<Handler> handler;
  };
  bool Contains(int id) const {
    for (const auto& e : _handlers)
      if (e.id == id) return true;
    return false;
  }

  std::string _name;
  std::vector<Entry> _handlers;
  int _nextId = 1;
};

}  // namespace Engine
