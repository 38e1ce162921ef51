/*
 * Serves files from one folder to HTTP clients on the local machine. Listen must succeed first;
 * Run then accepts connections and gives each one it keeps a thread in Serve, which answers
 * requests until the client or an error ends the connection. Stop, called from another thread,
 * wakes both the accept loop and the connection threads by shutting their sockets down. The mutex
 * guards the lists of open sockets and threads that these share.
 */
#include "tools/halfday-packserver/PackServer.h"

#include "engine/files/SafePath.h"
#include "engine/httpserve/RangeHeader.h"
#include "engine/httpserve/RequestReader.h"
#include "engine/httpserve/SocketSend.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/sendfile.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <fmt/format.h>

namespace Halfday::Tools {

namespace {

constexpr std::size_t kMaxHeaderBytes = 16384;

using Engine::HttpServe::SendAll;
using Engine::HttpServe::ServedRange;

// Sends length bytes from offset, looping because sendfile may send fewer than asked; it moves
// offset on itself. A result of 0 means the file ended early, which is a failure because the reply
// already promised the full length.
bool SendFile(int socket, int file, off_t offset, std::int64_t length) {
  while (length > 0) {
    ssize_t n = ::sendfile(socket, file, &offset, static_cast<std::size_t>(std::min<std::int64_t>(length, 1 << 30)));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    length -= n;
  }
  return true;
}

int FromHex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Percent-decoded path without query; nothing when malformed.
std::optional<std::string> DecodePath(std::string_view target) {
  target = target.substr(0, target.find('?'));
  std::string out;
  for (std::size_t i = 0; i < target.size(); ++i) {
    if (target[i] != '%') {
      out += target[i];
      continue;
    }
    // Both digits must be inside the text: "%4" at the very end is refused, while "%2F" becomes 2
    // * 16 + 15 = 47, a '/'.
    if (i + 2 >= target.size() || FromHex(target[i + 1]) < 0 || FromHex(target[i + 2]) < 0) return std::nullopt;
    char c = static_cast<char>(FromHex(target[i + 1]) * 16 + FromHex(target[i + 2]));
    // A zero byte would cut the path short when it is passed to open as a C string.
    if (c == '\0') return std::nullopt;
    out += c;
    i += 2;
  }
  return out;
}

}  // namespace

bool PackServer::Listen(std::filesystem::path root, std::uint16_t port, std::string& error) {
  _root = Engine::Files::NormalizeFolder(root);
  _listenFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (_listenFd < 0) {
    error = std::strerror(errno);
    return false;
  }
  int one = 1;
  ::setsockopt(_listenFd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(port);
  if (::bind(_listenFd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(_listenFd, 64) != 0) {
    error = fmt::format("cannot listen on 127.0.0.1:{}: {}", port, std::strerror(errno));
    return false;
  }
  // With port 0 the system picks the port, so the real one is read back from the socket.
  socklen_t length = sizeof address;
  ::getsockname(_listenFd, reinterpret_cast<sockaddr*>(&address), &length);
  _port = ntohs(address.sin_port);
  return true;
}

void PackServer::Run() {
  while (!_stopping) {
    int fd = ::accept4(_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) {
      // A signal, or a client that left before it was accepted, is no reason to stop serving.
      // Other errors end the loop, including the one that follows Stop's shutdown of the listening
      // socket.
      if (errno == EINTR || errno == ECONNABORTED) continue;
      break;
    }
    int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    std::lock_guard lock(_mutex);
    // Stop may have run between accept and this lock. It would not have seen this socket in the
    // list, so nothing would shut it down and the join below could wait on it without end.
    if (_stopping) {
      ::close(fd);
      break;
    }
    _openFds.push_back(fd);
    _threads.emplace_back([this, fd] {
      Serve(fd);
      std::lock_guard served(_mutex);
      // Taken off the list before the close and under the same lock, so Stop cannot shut down a
      // descriptor number that has since been reused.
      std::erase(_openFds, fd);
      ::close(fd);
    });
  }
  // The threads are moved out so that the joins run without the mutex. A connection thread needs
  // the mutex to finish, so joining while holding it would deadlock.
  std::vector<std::thread> threads;
  {
    std::lock_guard lock(_mutex);
    threads.swap(_threads);
  }
  for (auto& t : threads) t.join();
  ::close(_listenFd);
  _listenFd = -1;
}

// Only shuts the sockets down, which makes blocked calls return; closing them stays with Run and
// the connection threads.
void PackServer::Stop() {
  std::lock_guard lock(_mutex);
  _stopping = true;
  if (_listenFd >= 0) ::shutdown(_listenFd, SHUT_RDWR);
  for (int fd : _openFds) ::shutdown(fd, SHUT_RDWR);
}

void PackServer::Serve(int fd) {
  Engine::HttpServe::RequestReader reader(fd, kMaxHeaderBytes);
  for (;;) {
    auto head = reader.Next();
    if (!head) return;
    const std::string& method = head->Method;
    const bool close = head->Version == "HTTP/1.0" || head->AsksToClose();

    // Sends a short text reply and tells whether it went out. HEAD gets the same headers, with the
    // length of the body it does not receive.
    auto reply = [&](int status, const char* text) {
      std::string body = fmt::format("{} {}\n", status, text);
      std::string headers = fmt::format("HTTP/1.1 {} {}\r\nContent-Type: text/plain\r\nContent-Length: {}\r\n\r\n",
                                        status, text, body.size());
      return SendAll(fd, headers) && (method == "HEAD" || SendAll(fd, body));
    };
    if (method != "GET" && method != "HEAD") {
      reply(405, "Method Not Allowed");
      return;
    }
    auto decoded = DecodePath(head->Target);
    std::optional<std::filesystem::path> file;
    // The path is resolved after decoding, so an encoded ".." is judged in its plain form. The
    // leading '/' is dropped to make the path relative to the root.
    if (decoded && !decoded->empty() && decoded->front() == '/') file = Engine::Files::ResolveInside(_root, decoded->substr(1));
    struct stat info{};
    int fileFd = file ? ::open(file->c_str(), O_RDONLY | O_CLOEXEC) : -1;
    // Opening a folder for reading succeeds on Linux, so the file type is checked as well.
    if (fileFd < 0 || ::fstat(fileFd, &info) != 0 || !S_ISREG(info.st_mode)) {
      if (fileFd >= 0) ::close(fileFd);
      if (!reply(404, "Not Found") || close) return;
      continue;
    }
    const std::int64_t size = info.st_size;
    auto wanted = Engine::HttpServe::ParseRangeHeader(head->Header("range"), size);
    bool ok = true;
    if (wanted.Answer == ServedRange::Kind::Unsatisfiable) {
      std::string headers = fmt::format(
          "HTTP/1.1 416 Range Not Satisfiable\r\nContent-Range: bytes */{}\r\nContent-Length: 0\r\n\r\n", size);
      ok = SendAll(fd, headers);
    } else {
      const bool partial = wanted.Answer == ServedRange::Kind::Partial;
      const std::int64_t first = partial ? wanted.First : 0;
      const std::int64_t length = partial ? wanted.Length : size;
      // The last position in Content-Range is inclusive: 50 bytes from 100 of a 1000 byte file
      // read "bytes 100-149/1000".
      std::string headers = partial ? fmt::format("HTTP/1.1 206 Partial Content\r\nContent-Range: bytes {}-{}/{}\r\n",
                                                  first, first + length - 1, size)
                                    : std::string("HTTP/1.1 200 OK\r\n");
      headers += fmt::format("Accept-Ranges: bytes\r\nContent-Type: application/octet-stream\r\nContent-Length: {}\r\n\r\n",
                             length);
      ok = SendAll(fd, headers) &&
           (method == "HEAD" || SendFile(fd, fileFd, static_cast<off_t>(first), length));
    }
    ::close(fileFd);
    // After a failed send the client may hold half a reply, so the connection cannot carry another
    // one.
    if (!ok || close) return;
  }
}

}  // namespace Halfday::Tools
