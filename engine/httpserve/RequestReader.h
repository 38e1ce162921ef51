#pragma once
// Reading the request heads of one HTTP/1.1 connection, one after the other; bytes that follow
// a head stay for the next one. Bodies are not read: the servers take GET and HEAD only.
#include <cstddef>
#include <map>
#include <optional>
#include <string>

namespace Engine::HttpServe {

struct RequestHead {
  std::string Method;
  std::string Target;   // as sent: the path and any query, not decoded
  std::string Version;  // "HTTP/1.1"
  std::map<std::string, std::string> Headers;  // names in lower case, values without outer blanks
  // The value of a header, "" when absent.
  std::string Header(const std::string& lowerName) const;
  // "Connection: close" (in any case).
  bool AsksToClose() const;
};

class RequestReader {
 public:
  RequestReader(int socket, std::size_t maxHeadBytes) : _socket(socket), _maxHeadBytes(maxHeadBytes) {}
  // Nothing when the peer closes or the read fails, when a head outgrows maxHeadBytes or when
  // its request line is not "METHOD TARGET VERSION": the connection is done.
  std::optional<RequestHead> Next();

 private:
  int _socket;
  std::size_t _maxHeadBytes;
  std::string _buffer;
};

}  // namespace Engine::HttpServe
