#pragma once
// Shared between a request's handle (main thread) and the client's transfer thread.
#include "engine/http/HttpRequest.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>

namespace Engine::Detail {

struct HttpRequestState {
  HttpRequestOptions options;
  std::atomic<bool> done{false};
  std::atomic<bool> abortRequested{false};
  std::atomic<std::int64_t> downloaded{0};
  std::atomic<long> status{0};
  // Wakes the transfer thread so it sees abortRequested; set by the client.
  std::function<void()> wake;

  mutable std::mutex mutex;
  std::condition_variable finished;
  HttpHeaders headers;  // of the answer being received
  HttpResponse response;

  void RequestAbort() {
    if (done.load()) return;
    abortRequested.store(true);
    if (wake) wake();
  }
  void Finish(HttpResponse result) {
    {
      std::lock_guard lock(mutex);
      response = std::move(result);
      done.store(true, std::memory_order_release);
    }
    finished.notify_all();
  }
};

}  // namespace Engine::Detail
