#pragma once
// Subscriptions and other things that end. A Disposable is a shared handle: copies end the
// same thing, Dispose is idempotent, and dropping the last handle does not end it (a
// subscription lives until it is disposed, its owner is destroyed or its source completes).
#include <functional>
#include <memory>
#include <vector>

namespace Engine {

class Component;
class DisposableList;

class Disposable {
 public:
  Disposable() = default;  // nothing to end
  explicit Disposable(std::function<void()> onDispose);

  void Dispose();
  bool IsDisposed() const { return !_state || _state->disposed; }

  // Ends at the component's destruction (not at its disable); at once if it is already destroyed.
  Disposable AddTo(Component& owner) const;
  template <typename T>
  Disposable AddTo(const std::shared_ptr<T>& owner) const {
    return AddTo(static_cast<Component&>(*owner));
  }
  Disposable AddTo(DisposableList& list) const;

 private:
  struct State {
    bool disposed = false;
    std::function<void()> onDispose;
    std::vector<std::function<void()>> unbind;  // lifetime bindings to drop once disposed
  };
  static void DisposeState(const std::shared_ptr<State>& state);
  std::shared_ptr<State> _state;
};

// Disposables ended together, in the order they were added. Clear() leaves the list usable
// (owners empty it when disabled and fill it again when enabled). A list that goes away
// disposes what it still holds, so a freed owner leaves no handler behind.
class DisposableList {
 public:
  DisposableList() = default;
  DisposableList(const DisposableList&) = delete;
  DisposableList& operator=(const DisposableList&) = delete;
  DisposableList(DisposableList&& other) noexcept : _items(std::move(other._items)) { other._items.clear(); }
  DisposableList& operator=(DisposableList&& other) noexcept;
  ~DisposableList() { Clear(); }

  void Add(Disposable disposable) { _items.push_back(std::move(disposable)); }
  // Disposes every entry in order, then empties the list.
  void Clear();
  std::size_t Count() const { return _items.size(); }
  bool Empty() const { return _items.empty(); }

 private:
  std::vector<Disposable> _items;
};

}  // namespace Engine
