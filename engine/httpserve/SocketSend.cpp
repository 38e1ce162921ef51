/*
 * Loops over send, which may take only part of the bytes, dropping what was accepted until none
 * are left.
 */
#include "engine/httpserve/SocketSend.h"

#include <sys/socket.h>

#include <cerrno>

namespace Engine::HttpServe {

bool SendAll(int socket, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::send(socket, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace Engine::HttpServe
