#include "engine/http/HttpRequest.h"

#include "engine/http/HttpRequestState.h"
#include "engine/kernel/Runtime.h"
#include "engine/kernel/Task.h"

namespace Engine {

std::string_view HttpOutcomeName(HttpOutcome outcome) {
  switch (outcome) {
    case HttpOutcome::InProgress: return "in progress";
    case HttpOutcome::Success: return "success";
    case HttpOutcome::HttpError: return "HTTP error";
    case HttpOutcome::TransportError: return "transport error";
    case HttpOutcome::FileError: return "file error";
    case HttpOutcome::Aborted: return "aborted";
  }
  return "unknown";
}

std::string HttpResponse::ErrorText() const {
  return Error.empty() ? std::string(HttpOutcomeName(Outcome)) : Error;
}

bool HttpRequest::IsDone() const { return !_state || _state->done.load(std::memory_order_acquire); }

std::int64_t HttpRequest::DownloadedBytes() const { return _state ? _state->downloaded.load() : 0; }

long HttpRequest::StatusCode() const { return _state ? _state->status.load() : 0; }

std::optional<std::string> HttpRequest::ResponseHeader(std::string_view name) const {
  if (!_state) return std::nullopt;
  std::lock_guard lock(_state->mutex);
  return _state->done ? _state->response.Headers.Get(name) : _state->headers.Get(name);
}

void HttpRequest::Abort() const {
  if (_state) _state->RequestAbort();
}

HttpResponse HttpRequest::Response() const {
  if (!_state) return {};
  std::lock_guard lock(_state->mutex);
  return _state->response;
}

bool HttpRequest::Wait(std::chrono::milliseconds timeout) const {
  if (!_state) return true;
  std::unique_lock lock(_state->mutex);
  return _state->finished.wait_for(lock, timeout, [&] { return _state->done.load(); });
}

bool HttpRequest::Awaiter::await_ready() const {
  // A finished request is not taken up here: its answer waits for the next frame like any other.
  if (!_state) return true;
  return _state->options.Token.IsCancellationRequested() || Runtime::Current().Tasks().ShuttingDown();
}

void HttpRequest::Awaiter::await_suspend(std::coroutine_handle<> handle) {
  // Polled at each update stage from the next frame on: one atomic read per frame, and the
  // scheduler's own shutdown and token handling resume the task without any pointer into the
  // transfer thread. Never in the frame the await began, even when the answer is already in:
  // otherwise a quick server would move everything after it a frame earlier than a slow one
  // (a settled frame loop has waited for the request before the next frame).
  Scheduler& scheduler = Runtime::Current().Tasks();
  _waiter = scheduler.MakeWaiter(handle, _state->options.Token);
  const std::int64_t began = scheduler.Time().FrameCount;
  scheduler.WhenTrue(
      [state = _state, eachFrame = _eachFrame, began, &scheduler] {
        if (scheduler.Time().FrameCount <= began) return false;
        if (eachFrame) eachFrame();
        return state->done.load(std::memory_order_acquire);
      },
      _waiter);
}

HttpResponse HttpRequest::Awaiter::await_resume() const {
  if (!_state) return {};
  if (_state->options.Token.IsCancellationRequested() || (_waiter && _waiter->cancelled))
    throw OperationCanceledException();
  if (_waiter && _waiter->exception) std::rethrow_exception(_waiter->exception);
  if (!_state->done.load()) throw OperationCanceledException();
  std::lock_guard lock(_state->mutex);
  return _state->response;
}

}  // namespace Engine
