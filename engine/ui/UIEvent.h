#pragma once
// A widget event (a button's click, a slider's value): a listener list whose listeners may
// carry a tag and the object they act on, so a binding can be recognised later.
#include "engine/kernel/ListenerList.h"

#include <map>
#include <memory>
#include <string>

namespace Engine {

template <typename... Args>
class UIEvent {
 public:
  using Listener = typename ListenerList<Args...>::Listener;

  explicit UIEvent(std::string name = "UI event") : _listeners(std::move(name)) {}

  int AddListener(Listener listener, std::string tag = {}, std::weak_ptr<const void> target = {}) {
    const int id = _listeners.Add(std::move(listener));
    _tags.emplace(id, Tag{std::move(tag), std::move(target)});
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
      if (t.Name == tag) return true;
    return false;
  }
  // A listener with the tag that acts on target (the same object, compared by ownership).
  bool HasListenerTagged(const std::string& tag, const std::shared_ptr<const void>& target) const {
    for (const auto& [id, t] : _tags)
      if (t.Name == tag && !t.Target.owner_before(target) && !target.owner_before(t.Target)) return true;
    return false;
  }
  std::size_t ListenerCount() const { return _listeners.Count(); }

  void Invoke(Args... args) { _listeners.Invoke(args...); }

 private:
  struct Tag {
    std::string Name;
    std::weak_ptr<const void> Target;
  };
  ListenerList<Args...> _listeners;
  std::map<int, Tag> _tags;  // by listener id
};

}  // namespace Engine
