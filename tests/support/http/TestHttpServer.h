#pragma once
// An HTTP/1.1 file server on 127.0.0.1 (a free port) for tests and benchmarks. It serves the
// files of one folder to GET and HEAD, answers one byte range with 206 and Content-Range (416
// when unsatisfiable), keeps connections alive, and misbehaves on request: per path (a queue
// of faults) or per request (a hook). It counts and records every request.
//
// Not a production server: one thread per connection, no TLS, no chunked bodies.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace TestSupport {

struct HttpServerRequest {
  std::string method;
  std::string path;                            // percent-decoded, without the query; starts with '/'
  std::map<std::string, std::string> headers;  // names in lower case
  std::string Header(const std::string& lowerName) const;
};

// What one answer does wrong. Fields combine; the defaults answer correctly.
struct HttpFault {
  int status = 0;                        // answer with this status and a short text body
  std::string location;                  // a Location header (with a 3xx status)
  bool ignoreRange = false;              // 200 with the whole file although a range was asked
  std::int64_t dropAfterBytes = -1;      // close the connection after this many body bytes
  std::int64_t stallAfterBytes = -1;     // send nothing more after this many body bytes until released
  bool stallBeforeHeaders = false;       // answer nothing until released
  std::int64_t bodyDelta = 0;            // a body this much shorter (<0) or longer (>0); Content-Length agrees
  std::int64_t contentLengthDelta = 0;   // Content-Length off by this much; the body is right
  std::string contentRange;              // sent instead of the right Content-Range
  bool omitContentLength = false;        // no Content-Length (a GET body then ends at close)
  std::vector<std::pair<std::string, std::string>> extraHeaders;
};

struct HttpServerRecord {
  std::string method;
  std::string path;
  std::string range;  // the Range header as sent
  int status = 0;
  std::int64_t bodyBytes = 0;  // body bytes sent (known once the answer ends)
};

class TestHttpServer {
 public:
  explicit TestHttpServer(std::filesystem::path root);
  ~TestHttpServer();
  TestHttpServer(const TestHttpServer&) = delete;
  TestHttpServer& operator=(const TestHttpServer&) = delete;

  std::uint16_t Port() const { return _port; }
  const std::filesystem::path& Root() const { return _root; }
  // "http://127.0.0.1:<port>/" + path (a leading '/' is optional).
  std::string Url(const std::string& path) const;

  // The next `times` requests for path (-1: every one) get the fault; faults queue in order.
  void AddFault(const std::string& path, HttpFault fault, int times = 1);
  // Asked first for every request; a fault it returns is used instead of the path's queue.
  void SetHook(std::function<std::optional<HttpFault>(const HttpServerRequest&)> hook);
  void ClearFaults();
  // Stalled answers go on, also those that have sent their part but not yet begun to wait;
  // answers that begin after the call stall again.
  void ReleaseStalls();

  int RequestCount(const std::string& path) const;
  std::vector<HttpServerRecord> Requests() const;
  // Waits until count requests for path have arrived; false when the time-out passes first.
  bool WaitForRequests(const std::string& path, int count, std::chrono::milliseconds timeout) const;

 private:
  struct Connection {
    int fd = -1;
    std::thread thread;
    bool finished = false;
  };
  void AcceptLoop();
  void Serve(int fd);
  HttpFault TakeFault(const HttpServerRequest& request);
  std::uint64_t ReleaseGeneration() const;
  // Waits until a release newer than `since` (taken before the answer's part was sent).
  bool WaitWhileStalled(std::uint64_t since);
  static std::string NormalPath(const std::string& path);

  std::filesystem::path _root;
  int _listenFd = -1;
  std::uint16_t _port = 0;
  std::thread _acceptThread;

  mutable std::mutex _mutex;
  mutable std::condition_variable _changed;
  bool _stopping = false;
  std::uint64_t _releaseGeneration = 0;
  std::vector<std::unique_ptr<Connection>> _connections;
  struct QueuedFault {
    HttpFault fault;
    int remaining;
  };
  std::map<std::string, std::deque<QueuedFault>> _faults;
  std::function<std::optional<HttpFault>(const HttpServerRequest&)> _hook;
  std::map<std::string, int> _counts;
  std::vector<HttpServerRecord> _records;
};

}  // namespace TestSupport
