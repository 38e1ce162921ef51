#pragma once
// An asynchronous operation of the content system: status, completion fraction, error,
// completion callbacks (which also run on failure) and awaiting from tasks (an awaited failure
// throws ContentException; reading Status does not). Handles share one state; the operation
// stays valid until it is released as often as it was acquired.
#include <coroutine>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace Engine::Content {

enum class OperationStatus { None, Succeeded, Failed };

class ContentException : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

template <typename T>
class Operation {
  struct State {
    OperationStatus status = OperationStatus::None;
    float percent = 0;
    std::string error;
    std::optional<T> result;
    int references = 1;
    int nextCallbackId = 1;
    std::vector<std::pair<int, std::function<void(Operation)>>> callbacks;
    std::vector<std::coroutine_handle<>> waiters;
    std::function<void()> onReleased;
    long long downloadedBytes = 0;
    long long totalBytes = 0;
  };

 public:
  Operation() = default;
  static Operation Create() {
    Operation op;
    op._state = std::make_shared<State>();
    return op;
  }

  bool IsValid() const { return _state && _state->references > 0; }
  bool IsDone() const { return _state && _state->status != OperationStatus::None; }
  OperationStatus Status() const { return _state ? _state->status : OperationStatus::None; }
  float PercentComplete() const { return _state ? (IsDone() ? 1.0f : _state->percent) : 0.0f; }
  const std::string& Error() const {
    static const std::string none;
    return _state ? _state->error : none;
  }
  // The result of a succeeded operation; nullopt otherwise.
  const std::optional<T>& Result() const {
    static const std::optional<T> none;
    return _state ? _state->result : none;
  }

  // Runs at once when the operation is already done. Returns an id for RemoveCompleted.
  int AddCompleted(std::function<void(Operation)> callback) const {
    if (!_state) return 0;
    if (IsDone()) {
      callback(*this);
      return 0;
    }
    int id = _state->nextCallbackId++;
    _state->callbacks.emplace_back(id, std::move(callback));
    return id;
  }
  void RemoveCompleted(int id) const {
    if (_state) std::erase_if(_state->callbacks, [id](auto& p) { return p.first == id; });
  }

  void Acquire() const {
    if (_state) ++_state->references;
  }
  // The last release runs the owner's clean-up (unloads what the operation loaded).
  void Release() const {
    if (!_state || _state->references <= 0) return;
    if (--_state->references == 0 && _state->onReleased) std::exchange(_state->onReleased, nullptr)();
  }
  int ReferenceCount() const { return _state ? _state->references : 0; }

  // Downloads report bytes as well as the fraction.
  long long DownloadedBytes() const { return _state ? _state->downloadedBytes : 0; }
  long long TotalBytes() const { return _state ? _state->totalBytes : 0; }
  void SetBytes(long long downloaded, long long total) const {
    _state->downloadedBytes = downloaded;
    _state->totalBytes = total;
  }

  // For the content system.
  void SetPercent(float percent) const { _state->percent = percent; }
  void SetOnReleased(std::function<void()> onReleased) const { _state->onReleased = std::move(onReleased); }
  void Succeed(T value) const { Finish(OperationStatus::Succeeded, std::move(value), {}); }
  void Fail(std::string error) const { Finish(OperationStatus::Failed, std::nullopt, std::move(error)); }

  auto operator co_await() const {
    struct Awaiter {
      std::shared_ptr<State> state;
      bool await_ready() const { return !state || state->status != OperationStatus::None; }
      void await_suspend(std::coroutine_handle<> h) { state->waiters.push_back(h); }
      T await_resume() const {
        if (!state) throw ContentException("awaited an empty operation");
        if (state->status != OperationStatus::Succeeded) throw ContentException(state->error);
        return *state->result;
      }
    };
    return Awaiter{_state};
  }

  friend bool operator==(const Operation& a, const Operation& b) { return a._state == b._state; }

 private:
  void Finish(OperationStatus status, std::optional<T> value, std::string error) const {
    if (!_state || IsDone()) return;
    auto keep = _state;
    const Operation self = *this;  // a callback may drop the handle this was called on
    keep->result = std::move(value);
    keep->error = std::move(error);
    keep->percent = 1;
    keep->status = status;
    auto callbacks = std::move(keep->callbacks);
    keep->callbacks.clear();
    for (auto& [id, callback] : callbacks) callback(self);
    auto waiters = std::move(keep->waiters);
    keep->waiters.clear();
    for (auto h : waiters) h.resume();
  }

  std::shared_ptr<State> _state;
};

}  // namespace Engine::Content
