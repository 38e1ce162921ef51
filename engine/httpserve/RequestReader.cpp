/*
 * Splits a connection's byte stream into request heads. Next receives until the blank line that
 * ends a head is in the buffer, cuts that head off and parses it into a RequestHead. The buffer
 * lives across calls, so requests sent back to back are handed out one by one, without another
 * read when the next head is already there.
 */
#include "engine/httpserve/RequestReader.h"

#include <sys/socket.h>

#include <algorithm>
#include <cctype>
#include <cerrno>

namespace Engine::HttpServe {

namespace {

std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

// A string of blanks alone gives an empty one.
std::string Trim(const std::string& s) {
  auto a = s.find_first_not_of(" \t");
  if (a == std::string::npos) return {};
  auto b = s.find_last_not_of(" \t");
  return s.substr(a, b - a + 1);
}

}  // namespace

std::string RequestHead::Header(const std::string& lowerName) const {
  auto it = Headers.find(lowerName);
  return it == Headers.end() ? std::string() : it->second;
}

// An absent header reads as "", which counts as no.
bool RequestHead::AsksToClose() const { return Lower(Header("connection")) == "close"; }

std::optional<RequestHead> RequestReader::Next() {
  std::size_t end;
  while ((end = _buffer.find("\r\n\r\n")) == std::string::npos) {
    // Keeps a peer that never ends its head from growing the buffer without bound.
    if (_buffer.size() > _maxHeadBytes) return std::nullopt;
    char chunk[8192];
    ssize_t n = ::recv(_socket, chunk, sizeof chunk, 0);
    // A signal interrupted the read; the connection is still good.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return std::nullopt;
    _buffer.append(chunk, static_cast<std::size_t>(n));
  }
  std::string head = _buffer.substr(0, end);
  // The 4 is the length of the terminator, which belongs to neither this head nor the next.
  _buffer.erase(0, end + 4);

  RequestHead request;
  std::size_t lineEnd = head.find("\r\n");
  std::string requestLine = head.substr(0, lineEnd);
  auto sp1 = requestLine.find(' ');
  auto sp2 = requestLine.find(' ', sp1 == std::string::npos ? 0 : sp1 + 1);
  if (sp1 == std::string::npos || sp2 == std::string::npos) return std::nullopt;
  request.Method = requestLine.substr(0, sp1);
  // For "GET /a HTTP/1.1" the spaces are at 3 and 6, so the target is the 2 characters from 4.
  request.Target = requestLine.substr(sp1 + 1, sp2 - sp1 - 1);
  request.Version = requestLine.substr(sp2 + 1);
  // lineEnd is the break before the line to read. The head was cut before its final break, so the
  // last line finds no next one and ends the loop.
  while (lineEnd != std::string::npos) {
    std::size_t next = head.find("\r\n", lineEnd + 2);
    std::string line = head.substr(lineEnd + 2, next == std::string::npos ? std::string::npos : next - lineEnd - 2);
    lineEnd = next;
    auto colon = line.find(':');
    // Splits at the first colon, so "Host: a:80" keeps "a:80". A repeated name keeps its last
    // value, and a line without a colon is skipped.
    if (colon != std::string::npos) request.Headers[Lower(Trim(line.substr(0, colon)))] = Trim(line.substr(colon + 1));
  }
  return request;
}

}  // namespace Engine::HttpServe
