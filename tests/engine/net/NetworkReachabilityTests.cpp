/*
 * Checks how the network state follows from a list of interfaces and the server's host, and how
 * that host is cut out of a URL and recognised as this machine. The table test passes its
 * interfaces in, so the machine's own network cannot change its outcome. The later tests go
 * through the configured server and the override, which outlive a single test, so the fixture
 * resets both.
 */
#include "engine/net/NetworkReachability.h"

#include <gtest/gtest.h>

namespace {

using Engine::NetworkInterface;
using Engine::NetworkReachability;
namespace Network = Engine::Network;

class NetworkReachabilityTest : public ::testing::Test {
 protected:
  // Runs after a failed test too, so a forced state cannot leak into the next one.
  ~NetworkReachabilityTest() override {
    Network::SetReachabilityOverride(std::nullopt);
    Network::SetConfiguredServer("");
  }
};

TEST_F(NetworkReachabilityTest, InterfacesOtherThanLoopbackThatAreUpWithAnAddressMakeItReachable) {
  // The flags after the name are, in order: up, loopback, has an address.
  const NetworkInterface lo{"lo", true, true, true};
  const NetworkInterface eth{"eth0", true, false, true};
  const NetworkInterface down{"eth1", false, false, true};
  const NetworkInterface bare{"wlan0", true, false, false};
  struct Case {
    const char* name;
    std::vector<NetworkInterface> interfaces;
    std::string server;
    NetworkReachability expected;
  };
  // Loopback alone counts as no network unless the server itself is on this machine; then even an
  // empty interface list gives LocalNetwork.
  const Case cases[] = {
      {"no interfaces", {}, "", NetworkReachability::None},
      {"loopback only", {lo}, "", NetworkReachability::None},
      {"an interface that is down", {lo, down}, "", NetworkReachability::None},
      {"an interface without an address", {lo, bare}, "", NetworkReachability::None},
      {"an interface up with an address", {lo, down, eth}, "", NetworkReachability::LocalNetwork},
      {"loopback only, server on 127.0.0.1", {lo}, "127.0.0.1", NetworkReachability::LocalNetwork},
      {"nothing, server on localhost", {}, "localhost", NetworkReachability::LocalNetwork},
      {"loopback only, server elsewhere", {lo}, "cdn.example.com", NetworkReachability::None},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Network::ReachabilityFrom(c.interfaces, c.server), c.expected);
  }
}

TEST_F(NetworkReachabilityTest, LoopbackHostsAndUrlHosts) {
  for (const char* host : {"localhost", "LocalHost", "127.0.0.1", "127.8.9.10", "::1", "[::1]", "a.localhost"})
    EXPECT_TRUE(Network::IsLoopbackHost(host)) << host;
  for (const char* host : {"", "128.0.0.1", "10.0.0.1", "0.0.0.0", "::", "example.com", "localhost.example.com"})
    EXPECT_FALSE(Network::IsLoopbackHost(host)) << host;

  EXPECT_EQ(Network::HostOf("http://127.0.0.1:8080/packs/videos_zip_manifest.json"), "127.0.0.1");
  EXPECT_EQ(Network::HostOf("https://user:pw@cdn.example.com/a?b=c"), "cdn.example.com");
  EXPECT_EQ(Network::HostOf("http://[::1]:9/x"), "::1");
  EXPECT_EQ(Network::HostOf("https://host?x=1"), "host");
  EXPECT_EQ(Network::HostOf("localhost"), "localhost");
}

TEST_F(NetworkReachabilityTest, ConfiguredLoopbackServerIsReachableOnThisMachine) {
  Network::SetConfiguredServer("http://127.0.0.1:1234/videos_zip_manifest.json");
  EXPECT_EQ(Network::Reachability(), NetworkReachability::LocalNetwork);
  EXPECT_TRUE(Network::IsReachable());
}

TEST_F(NetworkReachabilityTest, OverrideWinsUntilCleared) {
  // With a loopback server the state without an override is reachable even on a machine that is
  // offline, so the last check holds wherever it runs.
  Network::SetConfiguredServer("localhost");
  for (auto forced : {NetworkReachability::None, NetworkReachability::MobileData, NetworkReachability::LocalNetwork}) {
    Network::SetReachabilityOverride(forced);
    EXPECT_EQ(Network::Reachability(), forced);
  }
  Network::SetReachabilityOverride(NetworkReachability::None);
  EXPECT_FALSE(Network::IsReachable());
  Network::SetReachabilityOverride(std::nullopt);
  EXPECT_TRUE(Network::IsReachable());
}

}  // namespace
