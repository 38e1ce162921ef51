#pragma once
// Cancellation tokens. Cancel() marks the token and runs its registered callbacks at once, in
// registration order; waits on the frame loop that carry the token then end with
// OperationCanceledException at the next update stage.
#include <functional>
#include <memory>
#include <vector>

namespace Engine {

class CancellationToken {
 public:
  CancellationToken() = default;  // never cancelled
  bool CanBeCanceled() const { return _state != nullptr; }
  bool IsCancellationRequested() const { return _state && _state->cancelled; }
  void ThrowIfCancellationRequested() const;
  // Runs at once if already cancelled. Returns an id for Unregister.
  int Register(std::function<void()> callback) const;
  void Unregister(int id) const;

 private:
  friend class CancellationTokenSource;
  struct State {
    bool cancelled = false;
    int nextId = 1;
    std::vector<std::pair<int, std::function<void()>>> callbacks;
  };
  explicit CancellationToken(std::shared_ptr<State> state) : _state(std::move(state)) {}
  std::shared_ptr<State> _state;
};

class CancellationTokenSource {
 public:
  CancellationTokenSource() : _state(std::make_shared<CancellationToken::State>()) {}
  CancellationToken Token() const { return CancellationToken(_state); }
  bool IsCancellationRequested() const { return _state->cancelled; }
  void Cancel();

 private:
  std::shared_ptr<CancellationToken::State> _state;
};

}  // namespace Engine
