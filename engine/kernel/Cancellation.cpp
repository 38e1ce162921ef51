/*
 * Runs callbacks kept in a state that a source shares with its tokens; cancelling takes effect
 * once.
 */
#include "engine/kernel/Cancellation.h"

#include "engine/kernel/Task.h"

namespace Engine {

void CancellationToken::ThrowIfCancellationRequested() const {
  if (IsCancellationRequested()) throw OperationCanceledException();
}

// Id 0 means nothing stayed registered, and Unregister ignores it.
int CancellationToken::Register(std::function<void()> callback) const {
  if (!_state) return 0;
  if (_state->cancelled) {
    callback();
    return 0;
  }
  int id = _state->nextId++;
  _state->callbacks.emplace_back(id, std::move(callback));
  return id;
}

void CancellationToken::Unregister(int id) const {
  if (!_state || id == 0) return;
  std::erase_if(_state->callbacks, [id](auto& p) { return p.first == id; });
}

void CancellationTokenSource::Cancel() {
  if (_state->cancelled) return;
  _state->cancelled = true;
  // Moved out first, so an Unregister made inside a callback cannot erase from the vector being
  // walked.
  auto callbacks = std::move(_state->callbacks);
  _state->callbacks.clear();
  for (auto& [id, callback] : callbacks) callback();
}

}  // namespace Engine
