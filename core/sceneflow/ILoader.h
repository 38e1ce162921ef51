#pragma once
// A queued loader: something that loads in steps and reports progress and completion to the
// loading layer. Setting a callback adds it to those already there.
#include "engine/kernel/Task.h"

#include <functional>

namespace Halfday {

class ILoader {
 public:
  virtual ~ILoader() = default;
  virtual std::function<void()> OnComplete() const = 0;
  virtual void SetOnComplete(std::function<void()> callback) = 0;
  virtual std::function<void(float)> OnProgress() const = 0;
  virtual void SetOnProgress(std::function<void(float)> callback) = 0;
  virtual void PrepareLoad(bool showPopup) = 0;
  virtual void AddLoadingQueue() = 0;
  virtual Engine::Task<void> LoadStart() = 0;
};

// Callbacks that can be added to one another, as the loaders keep them.
template <typename... Args>
class CallbackList {
 public:
  void Add(std::function<void(Args...)> callback) {
    if (callback) _callbacks.push_back(std::move(callback));
  }
  void Invoke(Args... args) const {
    auto callbacks = _callbacks;
    for (auto& c : callbacks) c(args...);
  }
  bool Empty() const { return _callbacks.empty(); }
  std::size_t Count() const { return _callbacks.size(); }
  // One function that runs them all (what the getter hands out).
  std::function<void(Args...)> AsFunction() const {
    if (_callbacks.empty()) return nullptr;
    auto callbacks = _callbacks;
    return [callbacks](Args... args) {
      for (auto& c : callbacks) c(args...);
    };
  }

 private:
  std::vector<std::function<void(Args...)>> _callbacks;
};

}  // namespace Halfday
