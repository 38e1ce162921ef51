/*
 * Runs HTTP requests on one transfer thread that drives libcurl's multi interface. Send queues a
 * shared request state and wakes the thread, which builds a Transfer for it; curl then feeds
 * headers and body bytes through the Transfer's callbacks into the state, memory or a file sink.
 * Complete turns the end of a transfer into a response, and for file downloads the commit or
 * removal is posted to a serial queue first. Each request taken by Send ends in one call to
 * Finish, which also lowers the active count.
 */
#include "engine/http/HttpClient.h"

#include "engine/http/HttpFileSink.h"
#include "engine/http/HttpRequestState.h"
#include "engine/http/SerialQueue.h"
#include "engine/kernel/PendingWork.h"

#include <curl/curl.h>
#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <mutex>
#include <thread>
#include <vector>

namespace Engine {

namespace {

using State = Detail::HttpRequestState;

constexpr long kReceiveBufferBytes = 512 * 1024;
// Applies to error answers of file downloads; a request without a file keeps its whole body,
// limited by MaxBodyBytes alone.
constexpr std::size_t kMaxErrorBodyBytes = 64 * 1024;

// Clients may be created more than once, but curl's global set-up must run once, before other curl
// calls.
void InitCurlOnce() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Lets any thread wake the transfer thread until the client goes away.
struct Wakeup {
  std::mutex mutex;
  CURLM* multi = nullptr;
  // Holding the lock during the wake-up keeps the destructor from cleaning up the multi handle in
  // the middle of it.
  void Wake() {
    std::lock_guard lock(mutex);
    if (multi) curl_multi_wakeup(multi);
  }
};

std::string_view TrimLine(std::string_view s) {
  while (!s.empty() && (s.back() == '\r' || s.back() == '\n' || s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  return s;
}

// One request on the transfer thread.
struct Transfer {
  std::shared_ptr<State> state;
  CURL* easy = nullptr;
  curl_slist* headers = nullptr;
  std::shared_ptr<Detail::HttpFileSink> sink;
  // The whole body without a sink; with one, only the start of an error answer.
  std::string body;
  // This flag and the next tell Complete why OnBody stopped the transfer, since curl reports the
  // same write error for both.
  bool fileFailed = false;
  bool bodyOverCap = false;
  // curl keeps a pointer to this buffer, so it must live as long as the easy handle. An empty
  // string means curl left no details.
  char errorBuffer[CURL_ERROR_SIZE] = {};

  ~Transfer() {
    if (headers) curl_slist_free_all(headers);
    if (easy) curl_easy_cleanup(easy);
  }

  // Returning fewer bytes than were offered makes curl end the transfer with an error; that is how
  // an abort, the size cap and a failed file write stop it.
  static std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    std::size_t bytes = size * count;
    if (t->state->abortRequested.load(std::memory_order_relaxed)) return 0;
    const std::int64_t cap = t->state->options.MaxBodyBytes;
    // Tested before anything is stored. With a cap of 100 and 90 bytes received, a chunk of 10
    // passes and one of 11 is refused whole. A cap of 0 or less means no limit.
    if (cap > 0 && t->state->downloaded.load(std::memory_order_relaxed) + static_cast<std::int64_t>(bytes) > cap) {
      t->bodyOverCap = true;
      return 0;
    }
    bool httpError = t->state->status.load(std::memory_order_relaxed) >= 400;
    if (t->sink && !httpError) {
      if (!t->sink->Write(data, bytes)) {
        t->fileFailed = true;
        return 0;
      }
    } else if (!t->sink || t->body.size() < kMaxErrorBodyBytes) {
      // An error answer's body is kept in memory (trimmed) and never lands in the file.
      std::size_t keep = t->sink ? std::min(bytes, kMaxErrorBodyBytes - t->body.size()) : bytes;
      // With 60 KiB kept and a chunk of 10 KiB, 4 KiB are added. Bytes beyond that are dropped but
      // still reported as taken, so the transfer can end normally.
      t->body.append(data, keep);
    }
    t->state->downloaded.fetch_add(static_cast<std::int64_t>(bytes), std::memory_order_relaxed);
    return bytes;
  }

  static std::size_t OnHeader(char* data, std::size_t size, std::size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    std::size_t bytes = size * count;
    std::string_view line = TrimLine(std::string_view(data, bytes));
    if (line.starts_with("HTTP/")) {
      // A new answer (after a redirect, say): its headers replace the previous ones.
      long code = 0;
      auto space = line.find(' ');
      if (space != std::string_view::npos) {
        // For "HTTP/1.1 206 Partial Content" the code grows 2, 20, 206. A status line without
        // digits leaves 0.
        for (std::size_t i = space + 1; i < line.size() && std::isdigit(static_cast<unsigned char>(line[i])); ++i)
          code = code * 10 + (line[i] - '0');
      }
      std::lock_guard lock(t->state->mutex);
      t->state->headers.Clear();
      t->state->status.store(code);
    } else if (auto colon = line.find(':'); colon != std::string_view::npos) {
      std::lock_guard lock(t->state->mutex);
      // Only the first colon splits, so "X-Time: 10:20" keeps "10:20" as its value. The blank line
      // that ends the headers has no colon and is ignored.
      t->state->headers.Add(std::string(TrimLine(line.substr(0, colon))), std::string(TrimLine(line.substr(colon + 1))));
    }
    return bytes;
  }
};

}  // namespace

// While the thread runs, it alone uses the multi handle, apart from the wake-up, which curl allows
// from other threads. The constructor and destructor touch it only before the thread starts and
// after it is joined.
class HttpClient::Worker {
 public:
  Worker() : _wakeup(std::make_shared<Wakeup>()) {
    InitCurlOnce();
    _multi = curl_multi_init();
    _wakeup->multi = _multi;
    _thread = std::thread([this] { Run(); });
  }

  // The order matters. The thread is joined before the file queue stops, because its last
  // completions still post jobs there. The wake-up then forgets the multi handle before it is
  // cleaned up, so a request handle that outlives the client can still call wake without effect.
  ~Worker() {
    {
      std::lock_guard lock(_mutex);
      _stopping = true;
    }
    _wakeup->Wake();
    _thread.join();
    _files.Stop();
    {
      std::lock_guard lock(_wakeup->mutex);
      _wakeup->multi = nullptr;
    }
    curl_multi_cleanup(_multi);
  }

  HttpRequest Send(HttpRequestOptions options) {
    auto state = std::make_shared<State>();
    state->options = std::move(options);
    // Held weakly because the state may outlive the client.
    std::weak_ptr<Wakeup> wakeup = _wakeup;
    state->wake = [wakeup] {
      if (auto w = wakeup.lock()) w->Wake();
    };
    if (state->options.Token.CanBeCanceled()) {
      // The token's callback must not keep a finished request alive, so it holds the state weakly.
      std::weak_ptr<State> weak = state;
      state->options.Token.Register([weak] {
        if (auto s = weak.lock()) s->RequestAbort();
      });
    }
    // Both counts go up before the request is visible to the thread, which could otherwise finish
    // it and count down first.
    _active.fetch_add(1);
    Engine::PendingWork::Begin();
    {
      std::lock_guard lock(_mutex);
      _pending.push_back(state);
    }
    _wakeup->Wake();
    return HttpRequest(state);
  }

  int ActiveCount() const { return _active.load(); }

 private:
  // Each round takes new requests, starts them, drops aborted ones, lets curl work, collects
  // finished transfers and then sleeps until something happens.
  void Run() {
    for (;;) {
      std::vector<std::shared_ptr<State>> added;
      bool stopping;
      {
        std::lock_guard lock(_mutex);
        // Swapping keeps the lock short, so Send does not wait while transfers are set up or files
        // opened.
        added.swap(_pending);
        stopping = _stopping;
      }
      if (stopping) {
        // These were never started, but their callers still need an answer and the counts must
        // come down.
        for (auto& s : added) {
          s->abortRequested = true;
          Finish(*s, Aborted(*s));
        }
        break;
      }
      for (auto& s : added) Start(std::move(s));

      // Complete erases the entry at i and the next one moves into its place, so i advances only
      // when nothing was removed.
      for (std::size_t i = 0; i < _transfers.size();) {
        if (_transfers[i]->state->abortRequested.load()) {
          Complete(i, CURLE_ABORTED_BY_CALLBACK);
        } else {
          ++i;
        }
      }

      int running = 0;
      curl_multi_perform(_multi, &running);
      int left = 0;
      while (CURLMsg* message = curl_multi_info_read(_multi, &left)) {
        if (message->msg != CURLMSG_DONE) continue;
        auto it = std::find_if(_transfers.begin(), _transfers.end(),
                               [&](const std::unique_ptr<Transfer>& t) { return t->easy == message->easy_handle; });
        // Copied out first, because the message is no longer valid once Complete removes the
        // handle from the multi.
        CURLcode result = message->data.result;
        if (it != _transfers.end()) Complete(static_cast<std::size_t>(it - _transfers.begin()), result);
      }
      // Sleeps for at most a second. A wake-up that comes before the poll is remembered and ends
      // it at once, so a request queued after the swap above is not left waiting.
      curl_multi_poll(_multi, nullptr, 0, 1000, nullptr);
    }
    // Setting the flag makes Complete report these as aborted.
    while (!_transfers.empty()) {
      _transfers.back()->state->abortRequested = true;
      Complete(_transfers.size() - 1, CURLE_ABORTED_BY_CALLBACK);
    }
  }

  static HttpResponse Aborted(State& s) {
    HttpResponse r;
    r.Outcome = HttpOutcome::Aborted;
    r.Error = "Request aborted";
    r.StatusCode = s.status.load();
    r.DownloadedBytes = s.downloaded.load();
    return r;
  }

  // The response is stored before the counts drop, so a request is not counted as done before its
  // answer is there. Runs on the transfer thread or in a file job.
  void Finish(State& s, HttpResponse response) {
    s.Finish(std::move(response));
    _active.fetch_sub(1);
    Engine::PendingWork::End();
  }

  void Start(std::shared_ptr<State> state) {
    if (state->abortRequested.load()) {
      Finish(*state, Aborted(*state));
      return;
    }
    const HttpRequestOptions& o = state->options;
    auto t = std::make_unique<Transfer>();
    t->state = state;
    t->easy = curl_easy_init();
    CURL* e = t->easy;
    curl_easy_setopt(e, CURLOPT_URL, o.Url.c_str());
    curl_easy_setopt(e, CURLOPT_PRIVATE, t.get());
    // Keeps curl from using signals for timeouts, which does not suit a process with several
    // threads.
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR,
                     o.RedirectProtocols.empty() ? "http,https" : o.RedirectProtocols.c_str());
    // With no redirects allowed, a 3xx answer is delivered as it is and counts as a success.
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, o.MaxRedirects > 0 ? 1L : 0L);
    // Clamped because curl reads -1 as unlimited.
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, static_cast<long>(std::max(0, o.MaxRedirects)));
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    // 0 means no time limit; negative values are treated the same way.
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, static_cast<long>(std::max<std::int64_t>(0, o.Timeout.count())));
    curl_easy_setopt(e, CURLOPT_BUFFERSIZE, kReceiveBufferBytes);
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->errorBuffer);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Transfer::OnBody);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &Transfer::OnHeader);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, t.get());
    // Makes the request a HEAD, so curl does not wait for a body.
    if (o.Method == HttpMethod::Head) curl_easy_setopt(e, CURLOPT_NOBODY, 1L);
    for (auto& [name, value] : o.Headers.Fields())
      t->headers = curl_slist_append(t->headers, (name + ": " + value).c_str());
    if (t->headers) curl_easy_setopt(e, CURLOPT_HTTPHEADER, t->headers);

    if (!o.File.empty() && o.Method != HttpMethod::Head) {
      std::optional<std::uint64_t> writeAt;
      if (o.FileOffset) writeAt = static_cast<std::uint64_t>(std::max<std::int64_t>(0, *o.FileOffset));
      t->sink = std::make_shared<Detail::HttpFileSink>(o.File, writeAt);
      // A file that cannot be opened ends the request before any network traffic; the handle was
      // never added to the multi, and the Transfer frees it on return.
      if (!t->sink->Open()) {
        HttpResponse r;
        r.Outcome = HttpOutcome::FileError;
        r.Error = t->sink->Error();
        Finish(*state, std::move(r));
        return;
      }
    }
    curl_multi_add_handle(_multi, e);
    // The callbacks hold raw pointers to the Transfer, so the vector stores unique_ptrs: growing
    // it must not move the objects.
    _transfers.push_back(std::move(t));
  }

  void Complete(std::size_t index, CURLcode result) {
    std::unique_ptr<Transfer> t = std::move(_transfers[index]);
    _transfers.erase(_transfers.begin() + static_cast<std::ptrdiff_t>(index));
    // The handle has to leave the multi before the Transfer's destructor cleans it up.
    curl_multi_remove_handle(_multi, t->easy);
    State& s = *t->state;

    HttpResponse r;
    r.StatusCode = s.status.load();
    r.DownloadedBytes = s.downloaded.load();
    {
      std::lock_guard lock(s.mutex);
      r.Headers = s.headers;
    }
    // Tested first, because an abort seen in OnBody reaches this point as a write error. It also
    // wins over a transfer that finished successfully, whose file is then discarded.
    if (s.abortRequested.load()) {
      r.Outcome = HttpOutcome::Aborted;
      r.Error = "Request aborted";
    } else if (result == CURLE_OK && r.StatusCode >= 400) {
      r.Outcome = HttpOutcome::HttpError;
      r.Error = fmt::format("HTTP error {}", r.StatusCode);
      r.Body = std::move(t->body);
    } else if (result == CURLE_OK) {
      r.Outcome = HttpOutcome::Success;
      r.Body = std::move(t->body);
    } else if (t->bodyOverCap) {
      r.Outcome = HttpOutcome::TransportError;
      r.Error = fmt::format("the body is larger than {} bytes", t->state->options.MaxBodyBytes);
    } else if (t->fileFailed) {
      r.Outcome = HttpOutcome::FileError;
      r.Error = t->sink->Error();
    } else {
      r.Outcome = HttpOutcome::TransportError;
      r.TimedOut = result == CURLE_OPERATION_TIMEDOUT;
      // The buffer holds the more specific text when curl wrote one; otherwise the general text
      // for the code is used.
      r.Error = t->errorBuffer[0] ? std::string(t->errorBuffer) : std::string(curl_easy_strerror(result));
    }
    if (!t->sink) {
      Finish(s, std::move(r));
      return;
    }
    // Syncing, renaming and removing files can take a while; other transfers go on meanwhile.
    _files.Post([this, sink = std::move(t->sink), state = t->state, r = std::move(r)]() mutable {
      // Only a success is committed; error answers, aborts and failed transfers go straight to
      // Discard.
      if (r.Outcome == HttpOutcome::Success && !sink->Commit(state->options.SyncFile)) {
        r.Outcome = HttpOutcome::FileError;
        r.Error = sink->Error();
      }
      sink->Discard();  // removes the temporary file unless committed
      // Comes last, so that a caller who sees success finds the file in place.
      Finish(*state, std::move(r));
    });
  }

  std::shared_ptr<Wakeup> _wakeup;
  Detail::SerialQueue _files;
  CURLM* _multi = nullptr;
  std::thread _thread;
  std::mutex _mutex;
  // Guarded by _mutex, like _stopping.
  std::vector<std::shared_ptr<State>> _pending;
  bool _stopping = false;
  std::atomic<int> _active{0};
  std::vector<std::unique_ptr<Transfer>> _transfers;  // transfer thread only
};

HttpClient::HttpClient() : _worker(std::make_unique<Worker>()) {}
// Defined here because Worker is incomplete in the header and unique_ptr needs the full type to
// delete it.
HttpClient::~HttpClient() = default;

HttpRequest HttpClient::Send(HttpRequestOptions options) { return _worker->Send(std::move(options)); }

HttpRequest HttpClient::Get(std::string url, HttpHeaders headers, CancellationToken token) {
  HttpRequestOptions o;
  o.Url = std::move(url);
  o.Headers = std::move(headers);
  o.Token = std::move(token);
  return Send(std::move(o));
}

HttpRequest HttpClient::Head(std::string url, std::chrono::milliseconds timeout, CancellationToken token) {
  HttpRequestOptions o;
  o.Url = std::move(url);
  o.Method = HttpMethod::Head;
  o.Timeout = timeout;
  o.Token = std::move(token);
  return Send(std::move(o));
}

// FileOffset stays unset, so the body goes to a temporary file that replaces the target only on
// success.
HttpRequest HttpClient::Download(std::string url, std::filesystem::path file, HttpHeaders headers,
                                 CancellationToken token) {
  HttpRequestOptions o;
  o.Url = std::move(url);
  o.File = std::move(file);
  o.Headers = std::move(headers);
  o.Token = std::move(token);
  return Send(std::move(o));
}

int HttpClient::ActiveCount() const { return _worker->ActiveCount(); }

}  // namespace Engine
