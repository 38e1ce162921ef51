#pragma once
// Sending on a connected socket without SIGPIPE: all of the bytes or a failure.
#include <string_view>

namespace Engine::HttpServe {

// False once the peer is gone or the send fails; interrupted sends go on.
bool SendAll(int socket, std::string_view bytes);

}  // namespace Engine::HttpServe
