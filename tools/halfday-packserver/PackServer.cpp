#include "tools/halfday-packserver/PackServer.h"

#include "engine/files/SafePath.h"
#include "tests/support/http/HttpRangeRequest.h"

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

bool SendAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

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
    if (i + 2 >= target.size() || FromHex(target[i + 1]) < 0 || FromHex(target[i + 2]) < 0) return std::nullopt;
    char c = static_cast<char>(FromHex(target[i + 1]) * 16 + FromHex(target[i + 2]));
    if (c == '\0') return std::nullopt;
    out += c;
    i += 2;
  }
  return out;
}

std::string Lower(std::string s) {
  for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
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
  socklen_t length = sizeof address;
  ::getsockname(_listenFd, reinterpret_cast<sockaddr*>(&address), &length);
  _port = ntohs(address.sin_port);
  return true;
}

void PackServer::Run() {
  while (!_stopping) {
    int fd = ::accept4(_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) {
      if (errno == EINTR || errno == ECONNABORTED) continue;
      break;
    }
    int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    std::lock_guard lock(_mutex);
    if (_stopping) {
      ::close(fd);
      break;
    }
    _openFds.push_back(fd);
    _threads.emplace_back([this, fd] {
      Serve(fd);
      std::lock_guard served(_mutex);
      std::erase(_openFds, fd);
      ::close(fd);
    });
  }
  std::vector<std::thread> threads;
  {
    std::lock_guard lock(_mutex);
    threads.swap(_threads);
  }
  for (auto& t : threads) t.join();
  ::close(_listenFd);
  _listenFd = -1;
}

void PackServer::Stop() {
  std::lock_guard lock(_mutex);
  _stopping = true;
  if (_listenFd >= 0) ::shutdown(_listenFd, SHUT_RDWR);
  for (int fd : _openFds) ::shutdown(fd, SHUT_RDWR);
}

void PackServer::Serve(int fd) {
  std::string buffer;
  for (;;) {
    std::size_t end;
    while ((end = buffer.find("\r\n\r\n")) == std::string::npos) {
      if (buffer.size() > kMaxHeaderBytes) return;
      char chunk[8192];
      ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return;
      buffer.append(chunk, static_cast<std::size_t>(n));
    }
    std::string head = buffer.substr(0, end);
    buffer.erase(0, end + 4);
    std::size_t lineEnd = head.find("\r\n");
    std::string requestLine = head.substr(0, lineEnd);
    auto sp1 = requestLine.find(' ');
    auto sp2 = requestLine.find(' ', sp1 == std::string::npos ? 0 : sp1 + 1);
    if (sp1 == std::string::npos || sp2 == std::string::npos) return;
    std::string method = requestLine.substr(0, sp1);
    std::string target = requestLine.substr(sp1 + 1, sp2 - sp1 - 1);
    std::string range;
    bool close = requestLine.substr(sp2 + 1) == "HTTP/1.0";
    while (lineEnd != std::string::npos) {
      std::size_t next = head.find("\r\n", lineEnd + 2);
      std::string line = head.substr(lineEnd + 2, next == std::string::npos ? std::string::npos : next - lineEnd - 2);
      lineEnd = next;
      auto colon = line.find(':');
      if (colon == std::string::npos) continue;
      std::string name = Lower(line.substr(0, colon));
      std::string value = line.substr(colon + 1);
      while (!value.empty() && value.front() == ' ') value.erase(0, 1);
      if (name == "range") range = value;
      if (name == "connection" && Lower(value) == "close") close = true;
    }

    auto reply = [&](int status, const char* text) {
      std::string body = fmt::format("{} {}\n", status, text);
      std::string headers = fmt::format("HTTP/1.1 {} {}\r\nContent-Type: text/plain\r\nContent-Length: {}\r\n\r\n",
                                        status, text, body.size());
      return SendAll(fd, headers.data(), headers.size()) && (method == "HEAD" || SendAll(fd, body.data(), body.size()));
    };
    if (method != "GET" && method != "HEAD") {
      reply(405, "Method Not Allowed");
      return;
    }
    auto decoded = DecodePath(target);
    std::optional<std::filesystem::path> file;
    if (decoded && !decoded->empty() && decoded->front() == '/') file = Engine::Files::ResolveInside(_root, decoded->substr(1));
    struct stat info{};
    int fileFd = file ? ::open(file->c_str(), O_RDONLY | O_CLOEXEC) : -1;
    if (fileFd < 0 || ::fstat(fileFd, &info) != 0 || !S_ISREG(info.st_mode)) {
      if (fileFd >= 0) ::close(fileFd);
      if (!reply(404, "Not Found") || close) return;
      continue;
    }
    const std::int64_t size = info.st_size;
    auto wanted = TestSupport::ParseRangeHeader(range, size);
    bool ok = true;
    if (wanted.kind == TestSupport::HttpRangeRequest::Kind::Unsatisfiable) {
      std::string headers = fmt::format(
          "HTTP/1.1 416 Range Not Satisfiable\r\nContent-Range: bytes */{}\r\nContent-Length: 0\r\n\r\n", size);
      ok = SendAll(fd, headers.data(), headers.size());
    } else {
      const bool partial = wanted.kind == TestSupport::HttpRangeRequest::Kind::Partial;
      const std::int64_t first = partial ? wanted.first : 0;
      const std::int64_t length = partial ? wanted.length : size;
      std::string headers = partial ? fmt::format("HTTP/1.1 206 Partial Content\r\nContent-Range: bytes {}-{}/{}\r\n",
                                                  first, first + length - 1, size)
                                    : std::string("HTTP/1.1 200 OK\r\n");
      headers += fmt::format("Accept-Ranges: bytes\r\nContent-Type: application/octet-stream\r\nContent-Length: {}\r\n\r\n",
                             length);
      ok = SendAll(fd, headers.data(), headers.size()) &&
           (method == "HEAD" || SendFile(fd, fileFd, static_cast<off_t>(first), length));
    }
    ::close(fileFd);
    if (!ok || close) return;
  }
}

}  // namespace Halfday::Tools
