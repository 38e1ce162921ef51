#pragma once
// One HTTP request: what to ask (HttpRequestOptions), what came back (HttpResponse), and the
// handle that follows it while in flight (HttpRequest). Requests are sent by HttpClient.
//
// A body goes to memory, or straight to a file: the bytes are written to "<file>.part" beside
// it and renamed to the file only when the request succeeds (transport done, status below
// 400), so an aborted, failed or refused download never leaves a file that looks complete.
// The folder must exist. A texture target is not here yet; it comes with the UI layer.
#include "engine/http/HttpHeaders.h"
#include "engine/kernel/Cancellation.h"
#include "engine/kernel/Scheduler.h"

#include <chrono>
#include <coroutine>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace Engine {

enum class HttpMethod { Get, Head };

struct HttpRequestOptions {
  std::string Url;  // http or https only
  HttpMethod Method = HttpMethod::Get;
  HttpHeaders Headers;  // sent as given; nothing is added (no Accept-Encoding, no decoding)
  // Whole request, connection included; zero: no time-out.
  std::chrono::milliseconds Timeout{0};
  // Empty: the body is kept in memory. Otherwise the body goes to this file (see above).
  std::filesystem::path File;
  // Set: the body is written into File itself from this offset, which must be the file's
  // length (no "<file>.part"); a request that does not succeed cuts the file back to it.
  std::optional<std::int64_t> FileOffset;
  // Flushes the file to disk before the rename (a temporary chunk that is merged and
  // deleted right after can skip it).
  bool SyncFile = true;
  int MaxRedirects = 5;
  // Body bytes past which the request ends as a TransportError (memory and file targets);
  // zero: no cap.
  std::int64_t MaxBodyBytes = 0;
  // Schemes a redirect may lead to, as curl lists them ("https"); empty: http and https.
  std::string RedirectProtocols;
  // Cancelling aborts the request; an await on it then throws OperationCanceledException.
  CancellationToken Token;
};

enum class HttpOutcome {
  InProgress,
  Success,         // the transfer completed with a status below 400
  HttpError,       // the transfer completed with a status of 400 or more
  TransportError,  // no complete answer: refused, dropped, timed out, too many redirects, bad URL
  FileError,       // the target file could not be written or put in place
  Aborted,         // Abort(), a cancelled token, or the client shut down
};

std::string_view HttpOutcomeName(HttpOutcome outcome);

struct HttpResponse {
  HttpOutcome Outcome = HttpOutcome::InProgress;
  long StatusCode = 0;  // of the last answer; 0 when none came
  std::string Error;    // empty on success
  bool TimedOut = false;
  HttpHeaders Headers;  // of the last answer
  std::string Body;     // memory target, and the body of an HTTP error
  std::int64_t DownloadedBytes = 0;  // body bytes received

  bool Succeeded() const { return Outcome == HttpOutcome::Success; }
  // Error, or the outcome's name when there is no message.
  std::string ErrorText() const;
};

namespace Detail {
struct HttpRequestState;
}

// A handle to one request; copies share it. Its queries are for the main thread, but the
// in-flight counters may be read from anywhere.
class HttpRequest {
 public:
  HttpRequest() = default;
  explicit HttpRequest(std::shared_ptr<Detail::HttpRequestState> state) : _state(std::move(state)) {}

  bool IsValid() const { return _state != nullptr; }
  bool IsDone() const;
  // While in flight: body bytes so far, and the status of the answer being received (0 before).
  std::int64_t DownloadedBytes() const;
  long StatusCode() const;
  // A response header of the answer being received (complete once its body starts).
  std::optional<std::string> ResponseHeader(std::string_view name) const;
  // Stops the transfer; the outcome becomes Aborted and a file target is removed. Nothing
  // happens once the request is done.
  void Abort() const;
  // The result; Outcome is InProgress until done.
  HttpResponse Response() const;
  // Blocks the calling thread until done (tests and tools; never on the frame loop).
  bool Wait(std::chrono::milliseconds timeout) const;

  // co_await from a task: resumes at an update stage once done, with the response, never in
  // the frame the await began (an answer already in is taken up at the next frame's update
  // stage), so how quickly the server answers moves no frame. Throws
  // OperationCanceledException when the request's token is cancelled or the runtime stops.
  class Awaiter {
   public:
    Awaiter(std::shared_ptr<Detail::HttpRequestState> state, std::function<void()> eachFrame)
        : _state(std::move(state)), _eachFrame(std::move(eachFrame)) {}
    bool await_ready() const;
    void await_suspend(std::coroutine_handle<> handle);
    HttpResponse await_resume() const;

   private:
    std::shared_ptr<Detail::HttpRequestState> _state;
    std::function<void()> _eachFrame;
    Scheduler::WaiterRef _waiter;
  };
  Awaiter operator co_await() const { return Awaiter(_state, {}); }
  // The same await, and eachFrame runs at every update stage while the await lasts, from the
  // frame after the await began, just before the check for its end: progress reports
  // and watchdogs (which may Abort() it). An exception from it ends the await with that
  // exception. Name the awaiter before awaiting it (auto w = request.Watching(...); co_await w;).
  Awaiter Watching(std::function<void()> eachFrame) const { return Awaiter(_state, std::move(eachFrame)); }

 private:
  std::shared_ptr<Detail::HttpRequestState> _state;
};

}  // namespace Engine
