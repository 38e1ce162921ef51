#pragma once
// A listener list for widget events (a button's click, a slider's value). Listeners may carry
// a tag so a binding can be recognised later; a listener's exception is logged and the others
// still run. Listeners added during an invocation hear the next one.
#include "engine/kernel/Log.h"

#include <exception>
#include <functional>
#include <string>
#include <vector>

namespace Engine {

template <typename... Args>
class UIEvent {
 public:
  using Listener = std::function<void(Args...)>;

  int AddListener(Listener listener, std::string tag = {}) {
    _listeners.push_back({_nextId, std::move(tag), std::move(listener)});
    return _nextId++;
  }
  void RemoveListener(int id) {
    std::erase_if(_listeners, [&](const Entry& e) { return e.id == id; });
  }
  void RemoveAllListeners() { _listeners.clear(); }
  bool HasListenerTagged(const std::string& tag) const {
    for (auto& e : _listeners)
      if (e.tag == tag) return true;
    return false;
  }
  std::size_t ListenerCount() const { return _listeners.size(); }

  void Invoke(Args... args) {
    auto snapshot = _listeners;
    for (auto& e : snapshot) {
      if (!StillListening(e.id)) continue;
      try {
        e.fn(args...);
      } catch (const std::exception& ex) {
        Log::Error("A UI event listener threw: {}", ex.what());
      } catch (...) {
        Log::Error("A UI event listener threw a non-standard exception");
      }
    }
  }

 private:
  struct Entry {
    int id;
    std::string tag;
    Listener fn;
  };
  bool StillListening(int id) const {
    for (auto& e : _listeners)
      if (e.id == id) return true;
    return false;
  }
  std::vector<Entry> _listeners;
  int _nextId = 1;
};

}  // namespace Engine
