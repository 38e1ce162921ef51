#pragma once
// A widget event (a button's click, a slider's value): a listener list whose listeners may
// carry a tag, so a binding can be recognised later.
#include "engine/kernel/ListenerList.h"

#include <map>
#include <string>

namespace Engine {

template <typename... Args>
class UIEvent {
 public:
  using Listener = typename ListenerList<Args...>::Listener;

  explicit UIEvent(std::string name = "UI event") : _listeners(std::move(name)) {}

  int AddListener(Listener listener, std::string tag = {}) {
    const int id = _listeners.Add(std::move(listener));
    _tags.emplace(id, std::move(tag));
    return id;
  }
  void RemoveListener(int id) {
    _listeners.Remove(id);
    _tags.erase(id);
  }
  void RemoveAllListeners() {
    _listeners.Clear();
    _tags.clear();
  }
  bool HasListenerTagged(const std::string& tag) const {
    for (const auto& [id, t] : _tags)
      if (t == tag) return true;
    return false;
  }
  std::size_t ListenerCount() const { return _listeners.Count(); }

  void Invoke(Args... args) { _listeners.Invoke(args...); }

 private:
  ListenerList<Args...> _listeners;
  std::map<int, std::string> _tags;  // by listener id
};

}  // namespace Engine
