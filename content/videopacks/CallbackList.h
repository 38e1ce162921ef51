#pragma once
// Listeners that screens add while they are shown and remove when hidden.
#include <functional>
#include <utility>
#include <vector>

namespace Halfday::DownloadVideo {

template <typename... Args>
class CallbackList {
 public:
  int Add(std::function<void(Args...)> listener) {
    _listeners.emplace_back(++_nextId, std::move(listener));
    return _nextId;
  }
  void Remove(int id) {
    std::erase_if(_listeners, [id](const auto& l) { return l.first == id; });
  }
  void Invoke(Args... args) const {
    auto snapshot = _listeners;  // a listener may remove itself
    for (const auto& l : snapshot)
      if (l.second) l.second(args...);
  }
  bool Empty() const { return _listeners.empty(); }

 private:
  int _nextId = 0;
  std::vector<std::pair<int, std::function<void(Args...)>>> _listeners;
};

}  // namespace Halfday::DownloadVideo
