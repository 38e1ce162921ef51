#pragma once
// Whether the device has any network at all: no server is probed. On the desktop the network
// is reachable when an interface other than loopback is up with an address, or when the
// server the game is configured to use is on a loopback address (a machine with only
// loopback then still reaches it). Tests set the answer directly.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

enum class NetworkReachability { None, MobileData, LocalNetwork };

struct NetworkInterface {
  std::string Name;
  bool Up = false;
  bool Loopback = false;
  bool HasAddress = false;  // an IPv4 or IPv6 address
};

namespace Network {

// The override when set, else the platform's answer.
NetworkReachability Reachability();
inline bool IsReachable() { return Reachability() != NetworkReachability::None; }

// Tests: a fixed answer; nullopt returns to the platform's.
void SetReachabilityOverride(std::optional<NetworkReachability> reachability);

// The server the game downloads from, as a URL or a host name; empty: none.
void SetConfiguredServer(std::string urlOrHost);

// The platform's answer from its interfaces and the configured server's host.
NetworkReachability ReachabilityFrom(const std::vector<NetworkInterface>& interfaces, std::string_view serverHost);
std::vector<NetworkInterface> ListInterfaces();
// "localhost", 127.0.0.0/8 and ::1 (with or without brackets).
bool IsLoopbackHost(std::string_view host);
// The host of a URL ("http://user@host:80/path" gives "host", "[::1]" gives "::1"); a bare host
// is returned as it is.
std::string HostOf(std::string_view urlOrHost);

}  // namespace Network
}  // namespace Engine
