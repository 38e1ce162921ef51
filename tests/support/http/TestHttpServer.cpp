/*
 * Serves the files under a root folder over HTTP on the loopback address, and spoils answers on
 * request. One thread accepts connections and starts a thread for each, which reads requests in
 * turn, records them, takes a fault if one is due and sends the answer. Faults can replace the
 * status, alter headers and lengths, cut the body short or stall it. Counts, records, faults and
 * the connection list are shared under _mutex; _changed wakes both tests waiting for requests and
 * stalled answers. The destructor wakes and joins all the threads.
 */
#include "tests/support/http/TestHttpServer.h"

#include "engine/httpserve/RangeHeader.h"
#include "engine/httpserve/RequestReader.h"
#include "engine/httpserve/SocketSend.h"

#include <fmt/format.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/sendfile.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <stdexcept>

namespace TestSupport {

namespace {

constexpr std::size_t kMaxHeaderBytes = 64 * 1024;

const char* Reason(int status) {
  switch (status) {
    case 200: return "OK";
    case 206: return "Partial Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 400: return "Bad Request";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 416: return "Range Not Satisfiable";
    case 500: return "Internal Server Error";
    case 503: return "Service Unavailable";
    // A fault may ask for a status not listed here; 418 goes out as "418 Status".
    default: return "Status";
  }
}

using Engine::HttpServe::SendAll;
using Engine::HttpServe::ServedRange;

// The bytes of one answer's body: a text, or a region of a file followed by filler where a
// fault asks for more than the file holds.
struct BodySource {
  std::string text;
  int fileFd = -1;
  std::int64_t fileFirst = 0;
  std::int64_t fileSize = 0;

  // Sends body bytes [from, to).
  bool Send(int fd, std::int64_t from, std::int64_t to) const {
    if (fileFd < 0) {
      std::int64_t end = std::min<std::int64_t>(to, static_cast<std::int64_t>(text.size()));
      if (from < end && !SendAll(fd, std::string_view(text).substr(static_cast<std::size_t>(from),
                                                                     static_cast<std::size_t>(end - from))))
        return false;
      // Filler takes over where the text ends: for a 10-byte text and bytes [0, 15), 10 come from
      // the text and 5 are filler. A start beyond the text, say 12, stays 12.
      return SendFiller(fd, std::max(from, end), to);
    }
    off_t offset = static_cast<off_t>(fileFirst + from);
    // fileEnd is a position in the file, while from and to count from the start of the body. With
    // fileFirst 90, a 100-byte file and to 15, the file gives bytes 90 to 99 and filler covers
    // body bytes 10 to 14.
    std::int64_t fileEnd = std::min(fileFirst + to, fileSize);
    while (offset < fileEnd) {
      ssize_t n = ::sendfile(fd, fileFd, &offset, static_cast<std::size_t>(std::min<std::int64_t>(fileEnd - offset, 1 << 30)));
      if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
      // Zero means the file ended before the size measured earlier; without this exit the loop
      // would never finish. sendfile advances offset itself.
      if (n <= 0) return false;
    }
    return SendFiller(fd, std::max(from, fileEnd - fileFirst), to);
  }

  static bool SendFiller(int fd, std::int64_t from, std::int64_t to) {
    static const std::string filler(64 * 1024, 'Z');
    while (from < to) {
      std::size_t n = static_cast<std::size_t>(std::min<std::int64_t>(to - from, static_cast<std::int64_t>(filler.size())));
      if (!SendAll(fd, std::string_view(filler.data(), n))) return false;
      from += static_cast<std::int64_t>(n);
    }
    return true;
  }
};

std::string PercentDecode(const std::string& s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    // An incomplete or non-hex escape stays as it is: "%4" remains "%4", while "%41" becomes "A".
    if (s[i] == '%' && i + 2 < s.size() && std::isxdigit(static_cast<unsigned char>(s[i + 1])) &&
        std::isxdigit(static_cast<unsigned char>(s[i + 2]))) {
      out.push_back(static_cast<char>(std::stoi(s.substr(i + 1, 2), nullptr, 16)));
      i += 2;
    } else {
      out.push_back(s[i]);
    }
  }
  return out;
}

}  // namespace

std::string HttpServerRequest::Header(const std::string& lowerName) const {
  auto it = headers.find(lowerName);
  return it == headers.end() ? std::string() : it->second;
}

TestHttpServer::TestHttpServer(std::filesystem::path root) : _root(std::move(root)) {
  // This holds for the whole process and outlasts the server. Without it, a client that hangs up
  // early could end the test binary.
  std::signal(SIGPIPE, SIG_IGN);  // sendfile to a closed peer
  _listenFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (_listenFd < 0) throw std::runtime_error("test server: no socket");
  int one = 1;
  ::setsockopt(_listenFd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the system pick a free port, so test binaries can run side by side; the chosen one
  // is read back below.
  address.sin_port = 0;
  if (::bind(_listenFd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(_listenFd, 64) != 0) {
    ::close(_listenFd);
    throw std::runtime_error("test server: cannot listen on 127.0.0.1");
  }
  socklen_t length = sizeof address;
  ::getsockname(_listenFd, reinterpret_cast<sockaddr*>(&address), &length);
  _port = ntohs(address.sin_port);
  _acceptThread = std::thread([this] { AcceptLoop(); });
}

TestHttpServer::~TestHttpServer() {
  {
    std::lock_guard lock(_mutex);
    _stopping = true;
    for (auto& c : _connections)
      if (c->fd >= 0) ::shutdown(c->fd, SHUT_RDWR);
  }
  _changed.notify_all();
  ::shutdown(_listenFd, SHUT_RDWR);
  _acceptThread.join();
  ::close(_listenFd);
  // The accept thread is already joined, so the list no longer changes. _mutex must not be held
  // here, because each connection thread takes it once more before it ends.
  for (auto& c : _connections) c->thread.join();
}

std::string TestHttpServer::Url(const std::string& path) const {
  return fmt::format("http://127.0.0.1:{}/{}", _port, path.starts_with('/') ? path.substr(1) : path);
}

void TestHttpServer::AddFault(const std::string& path, HttpFault fault, int times) {
  std::lock_guard lock(_mutex);
  _faults[NormalPath(path)].push_back({std::move(fault), times});
}

void TestHttpServer::SetHook(std::function<std::optional<HttpFault>(const HttpServerRequest&)> hook) {
  std::lock_guard lock(_mutex);
  _hook = std::move(hook);
}

void TestHttpServer::ClearFaults() {
  std::lock_guard lock(_mutex);
  _faults.clear();
  _hook = nullptr;
}

void TestHttpServer::ReleaseStalls() {
  {
    std::lock_guard lock(_mutex);
    // Stalls wait for this number to change, so a call frees those already waiting; one that
    // begins later waits for the next call.
    ++_releaseGeneration;
  }
  _changed.notify_all();
}

int TestHttpServer::RequestCount(const std::string& path) const {
  std::lock_guard lock(_mutex);
  auto it = _counts.find(NormalPath(path));
  return it == _counts.end() ? 0 : it->second;
}

std::vector<HttpServerRecord> TestHttpServer::Requests() const {
  std::lock_guard lock(_mutex);
  return _records;
}

bool TestHttpServer::WaitForRequests(const std::string& path, int count, std::chrono::milliseconds timeout) const {
  std::unique_lock lock(_mutex);
  auto key = NormalPath(path);
  // Requests counted before the call are enough. A request is counted before it is answered, so
  // true does not mean that its answer has gone out.
  return _changed.wait_for(lock, timeout, [&] {
    auto it = _counts.find(key);
    return it != _counts.end() && it->second >= count;
  });
}

// The path relative to the root, or "" when it would leave the root or is malformed.
std::string TestHttpServer::NormalPath(const std::string& path) {
  // Decoding comes before the split, so "%2e%2e" is refused like "..". "a//./b/" becomes "a/b",
  // but "a/../b" gives "" even though it would stay inside the root.
  std::string decoded = PercentDecode(path);
  if (decoded.find('\0') != std::string::npos || decoded.find('\\') != std::string::npos) return {};
  std::string out;
  std::size_t start = 0;
  while (start <= decoded.size()) {
    auto end = decoded.find('/', start);
    if (end == std::string::npos) end = decoded.size();
    std::string segment = decoded.substr(start, end - start);
    start = end + 1;
    if (segment.empty() || segment == ".") continue;
    if (segment == "..") return {};
    if (!out.empty()) out += '/';
    out += segment;
  }
  return out;
}

void TestHttpServer::AcceptLoop() {
  for (;;) {
    int fd = ::accept4(_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
    std::lock_guard lock(_mutex);
    if (_stopping) {
      if (fd >= 0) ::close(fd);
      return;
    }
    if (fd < 0) continue;
    int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    // Finished connections are joined here so a long run does not pile up threads.
    std::erase_if(_connections, [](const std::unique_ptr<Connection>& c) {
      // The thread sets finished as its last step under _mutex, which is held here, so the join
      // cannot wait on that lock.
      if (!c->finished) return false;
      c->thread.join();
      return true;
    });
    auto connection = std::make_unique<Connection>();
    connection->fd = fd;
    Connection* raw = connection.get();
    connection->thread = std::thread([this, raw, fd] {
      Serve(fd);
      // AcceptLoop holds _mutex until the connection is in the list, so even a thread that ends at
      // once waits here until then.
      std::lock_guard served(_mutex);
      ::close(raw->fd);
      // Closed and marked under one lock, so the destructor cannot shut down a descriptor number
      // that has since been reused.
      raw->fd = -1;
      raw->finished = true;
    });
    _connections.push_back(std::move(connection));
  }
}

HttpFault TestHttpServer::TakeFault(const HttpServerRequest& request) {
  std::lock_guard lock(_mutex);
  if (_hook) {
    // The hook runs with _mutex held, so it should not call server methods that lock it. A fault
    // it returns wins and leaves the path's queue untouched; nullopt falls through to that queue.
    if (auto fault = _hook(request)) return *fault;
  }
  auto it = _faults.find(NormalPath(request.path));
  if (it == _faults.end() || it->second.empty()) return {};
  auto& front = it->second.front();
  HttpFault fault = front.fault;
  // With times 2, the second request drops the fault and the next in the queue follows. With zero
  // or less it stays until ClearFaults and holds back those behind it. The copy above is needed
  // because pop_front destroys front.
  if (front.remaining > 0 && --front.remaining == 0) it->second.pop_front();
  return fault;
}

bool TestHttpServer::WaitWhileStalled() {
  std::unique_lock lock(_mutex);
  auto generation = _releaseGeneration;
  _changed.wait(lock, [&] { return _stopping || _releaseGeneration != generation; });
  return !_stopping;
}

void TestHttpServer::Serve(int fd) {
  Engine::HttpServe::RequestReader reader(fd, kMaxHeaderBytes);
  for (;;) {
    auto head = reader.Next();
    if (!head) return;
    HttpServerRequest request;
    request.method = std::move(head->Method);
    std::string target = head->Target.substr(0, head->Target.find('?'));
    request.path = "/" + NormalPath(target);
    const bool asksToClose = head->AsksToClose();
    request.headers = std::move(head->Headers);
    bool validPath = !NormalPath(target).empty();

    // An index, not a reference: other connections append to _records meanwhile, which can move
    // its elements.
    std::size_t recordIndex;
    {
      std::lock_guard lock(_mutex);
      ++_counts[NormalPath(request.path)];
      recordIndex = _records.size();
      _records.push_back({request.method, request.path, request.Header("range"), 0, 0});
    }
    _changed.notify_all();
    HttpFault fault = TakeFault(request);

    if (fault.stallBeforeHeaders && !WaitWhileStalled()) return;

    int status = 200;
    BodySource body;
    std::int64_t length = 0;
    std::string contentRange;
    int fileFd = -1;
    if (fault.status) {
      status = fault.status;
      body.text = fmt::format("status {}\n", status);
      length = static_cast<std::int64_t>(body.text.size());
    } else if (request.method != "GET" && request.method != "HEAD") {
      status = 405;
    } else {
      std::filesystem::path file = _root / NormalPath(request.path);
      std::error_code error;
      if (validPath && std::filesystem::is_regular_file(file, error)) fileFd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
      if (fileFd < 0) {
        status = 404;
        body.text = "not found\n";
        length = static_cast<std::int64_t>(body.text.size());
      } else {
        std::int64_t size = static_cast<std::int64_t>(::lseek(fileFd, 0, SEEK_END));
        ServedRange range = fault.ignoreRange ? ServedRange{ServedRange::Kind::WholeFile, 0, size}
                                              : Engine::HttpServe::ParseRangeHeader(request.Header("range"), size);
        body.fileFd = fileFd;
        body.fileSize = size;
        switch (range.Answer) {
          case ServedRange::Kind::WholeFile:
            length = size;
            break;
          case ServedRange::Kind::Partial:
            status = 206;
            body.fileFirst = range.First;
            length = range.Length;
            // The last position is inclusive: First 10 and Length 10 of a 100-byte file give
            // "bytes 10-19/100".
            contentRange = fmt::format("bytes {}-{}/{}", range.First, range.First + range.Length - 1, size);
            break;
          case ServedRange::Kind::Unsatisfiable:
            status = 416;
            // Sending switches to the empty text; fileFd itself stays open and is closed after the
            // answer.
            body.fileFd = -1;
            contentRange = fmt::format("bytes */{}", size);
            break;
        }
      }
    }
    if (!fault.contentRange.empty()) contentRange = fault.contentRange;
    // bodyDelta changes the body and its stated length together, contentLengthDelta only the
    // stated one. For 100 bytes, -20 and 5 send 80 bytes under a Content-Length of 85.
    std::int64_t bodyLength = std::max<std::int64_t>(0, length + fault.bodyDelta);
    // When the stated length is absent or differs from what is sent, only closing the connection
    // marks the end of the body.
    bool closeAfter = fault.omitContentLength || fault.contentLengthDelta != 0 || fault.dropAfterBytes >= 0 ||
                      asksToClose;

    std::string headers = fmt::format("HTTP/1.1 {} {}\r\n", status, Reason(status));
    if (fileFd >= 0) headers += "Accept-Ranges: bytes\r\nContent-Type: application/octet-stream\r\n";
    else headers += "Content-Type: text/plain\r\n";
    if (!contentRange.empty()) headers += "Content-Range: " + contentRange + "\r\n";
    if (!fault.omitContentLength) headers += fmt::format("Content-Length: {}\r\n", bodyLength + fault.contentLengthDelta);
    if (!fault.location.empty()) headers += "Location: " + fault.location + "\r\n";
    for (auto& [name, value] : fault.extraHeaders) headers += name + ": " + value + "\r\n";
    if (closeAfter) headers += "Connection: close\r\n";
    headers += "\r\n";

    bool ok = SendAll(fd, headers);
    std::int64_t sent = 0;
    if (ok && request.method != "HEAD") {
      std::int64_t limit = fault.dropAfterBytes >= 0 ? std::min(bodyLength, fault.dropAfterBytes) : bodyLength;
      std::int64_t stallAt = fault.stallAfterBytes;
      // A stall point beyond the limit is ignored: with a drop at 50, a stall at 60 never happens.
      if (stallAt >= 0 && stallAt <= limit) {
        ok = body.Send(fd, 0, stallAt) && WaitWhileStalled();
        if (ok) sent = stallAt;
      }
      if (ok) ok = body.Send(fd, sent, limit);
      if (ok) sent = limit;
    }
    if (fileFd >= 0) ::close(fileFd);
    {
      // The record is filled in only after sending, so a client may have its whole body while
      // status still reads 0. bodyBytes counts completed pieces: a failure after the stall leaves
      // it at the stall point.
      std::lock_guard lock(_mutex);
      _records[recordIndex].status = status;
      _records[recordIndex].bodyBytes = sent;
    }
    if (!ok || closeAfter) return;
  }
}

}  // namespace TestSupport
