/*
 * Ends shared states exactly once and ties them to a component's destruction or to a list. Every
 * route, be it a handle, an owner's listener or a list, leads to DisposeState.
 */
#include "engine/reactive/Disposable.h"

#include "engine/kernel/Object.h"

namespace Engine {

Disposable::Disposable(std::function<void()> onDispose) : _state(std::make_shared<State>()) {
  _state->onDispose = std::move(onDispose);
}

void Disposable::DisposeState(const std::shared_ptr<State>& state) {
  if (state->disposed) return;
  // The flag is set and the functions moved out before any of them runs, so a handler that
  // disposes the same state again returns at once.
  state->disposed = true;
  auto onDispose = std::move(state->onDispose);
  auto unbind = std::move(state->unbind);
  state->onDispose = nullptr;
  state->unbind.clear();
  if (onDispose) onDispose();
  for (auto& u : unbind) u();
}

void Disposable::Dispose() {
  if (_state) DisposeState(_state);
}

Disposable Disposable::AddTo(Component& owner) const {
  if (IsDisposed()) return *this;
  std::shared_ptr<State> state = _state;
  int id = owner.AddDestroyListener([state] { DisposeState(state); });
  // The listener may already have run inside AddDestroyListener, in which case there is nothing to
  // unbind. Otherwise early disposal removes the listener, so the owner does not hold the state
  // until its destruction.
  if (id != 0 && !state->disposed) {
    std::weak_ptr<Component> weakOwner = owner.weak_from_this();
    state->unbind.push_back([weakOwner, id] {
      if (auto o = weakOwner.lock()) o->RemoveDestroyListener(id);
    });
  }
  return *this;
}

Disposable Disposable::AddTo(DisposableList& list) const {
  list.Add(*this);
  return *this;
}

DisposableList& DisposableList::operator=(DisposableList&& other) noexcept {
  if (this != &other) {
    Clear();
    _items = std::move(other._items);
    other._items.clear();
  }
  return *this;
}

void DisposableList::Clear() {
  // An entry's disposal may add to this list; those wait for the next Clear.
  auto items = std::move(_items);
  _items.clear();
  for (auto& d : items) d.Dispose();
}

}  // namespace Engine
