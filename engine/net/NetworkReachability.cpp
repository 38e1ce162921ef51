/*
 * Answers whether there is a network from local state only. An override wins; otherwise the
 * interface list and the stored server host are handed to ReachabilityFrom. That decision yields
 * LocalNetwork or None, so MobileData can only come from an override. The override is atomic and
 * the host is guarded by a mutex, so either may be set while another thread asks.
 */
#include "engine/net/NetworkReachability.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <map>
#include <mutex>

namespace Engine::Network {

namespace {

constexpr int kNoOverride = -1;
std::atomic<int> g_override{kNoOverride};
std::mutex g_serverMutex;
std::string g_serverHost;

std::string Lower(std::string_view s) {
  std::string out(s);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

}  // namespace

NetworkReachability Reachability() {
  int forced = g_override.load();
  if (forced != kNoOverride) return static_cast<NetworkReachability>(forced);
  std::string host;
  {
    // The host is copied out so that the lock is not held while the interfaces are listed.
    std::lock_guard lock(g_serverMutex);
    host = g_serverHost;
  }
  return ReachabilityFrom(ListInterfaces(), host);
}

void SetReachabilityOverride(std::optional<NetworkReachability> reachability) {
  g_override.store(reachability ? static_cast<int>(*reachability) : kNoOverride);
}

void SetConfiguredServer(std::string urlOrHost) {
  std::lock_guard lock(g_serverMutex);
  g_serverHost = HostOf(urlOrHost);
}

NetworkReachability ReachabilityFrom(const std::vector<NetworkInterface>& interfaces, std::string_view serverHost) {
  bool connected = std::any_of(interfaces.begin(), interfaces.end(),
                               [](const NetworkInterface& i) { return i.Up && !i.Loopback && i.HasAddress; });
  if (connected || IsLoopbackHost(serverHost)) return NetworkReachability::LocalNetwork;
  return NetworkReachability::None;
}

std::vector<NetworkInterface> ListInterfaces() {
  ifaddrs* list = nullptr;
  // On failure the list is empty, and only a loopback server still counts as reachable.
  if (::getifaddrs(&list) != 0) return {};
  // getifaddrs gives one entry per address; an interface may come several times.
  std::map<std::string, NetworkInterface> byName;
  for (ifaddrs* a = list; a; a = a->ifa_next) {
    if (!a->ifa_name) continue;
    auto& i = byName[a->ifa_name];
    i.Name = a->ifa_name;
    i.Up = i.Up || (a->ifa_flags & IFF_UP);
    i.Loopback = i.Loopback || (a->ifa_flags & IFF_LOOPBACK);
    // ifa_addr may be null for an interface without an address.
    if (a->ifa_addr && (a->ifa_addr->sa_family == AF_INET || a->ifa_addr->sa_family == AF_INET6)) i.HasAddress = true;
  }
  ::freeifaddrs(list);
  std::vector<NetworkInterface> out;
  for (auto& [name, i] : byName) out.push_back(i);
  return out;
}

bool IsLoopbackHost(std::string_view host) {
  std::string h = Lower(host);
  // inet_pton does not accept the brackets a URL puts around an IPv6 address.
  if (h.size() >= 2 && h.front() == '[' && h.back() == ']') h = h.substr(1, h.size() - 2);
  if (h == "localhost" || h.ends_with(".localhost")) return true;
  in_addr v4{};
  if (::inet_pton(AF_INET, h.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
  in6_addr v6{};
  if (::inet_pton(AF_INET6, h.c_str(), &v6) == 1) return IN6_IS_ADDR_LOOPBACK(&v6);
  return false;
}

std::string HostOf(std::string_view urlOrHost) {
  std::string_view s = urlOrHost;
  auto scheme = s.find("://");
  if (scheme == std::string_view::npos) return std::string(s);
  s.remove_prefix(scheme + 3);
  // Cutting the path off first keeps an '@' or ':' in it from being taken for the end of the user
  // part or the start of a port.
  s = s.substr(0, s.find_first_of("/?#"));
  if (auto at = s.rfind('@'); at != std::string_view::npos) s.remove_prefix(at + 1);
  // Handled before the port split, which would cut an IPv6 address at its first colon: "[::1]:80"
  // gives "::1".
  if (s.starts_with('[')) {
    auto close = s.find(']');
    return std::string(s.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1));
  }
  return std::string(s.substr(0, s.find(':')));
}

}  // namespace Engine::Network
