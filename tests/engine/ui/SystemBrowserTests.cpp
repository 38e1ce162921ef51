/*
 * Checks which addresses count as openable, then that OpenUrl passes on only those, with a
 * recording opener installed in place of a browser.
 */
#include "engine/ui/SystemBrowser.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

using namespace Engine;

namespace {

TEST(SystemBrowserTest, OnlyHttpAndHttpsAddressesWithAHostAreOpened) {
  struct Case {
    const char* url;
    bool openable;
  };
  // The scheme matches in either letter case. A port without a name is no host, and a space, a
  // line feed or a leading dash refuses the whole address.
  const Case cases[] = {
      {"https://example.org/privacy", true},
      {"HTTP://example.org", true},
      {"https://user@example.org:8443/a?b#c", true},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"https://", false},
      {"https://:80/", false},
      {"https://example.org/a b", false},
      {"https://example.org/\n--flag", false},
      {"-https://example.org", false},
      {"example.org", false},
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(SystemBrowser::IsOpenableUrl(c.url), c.openable) << c.url;
}

TEST(SystemBrowserTest, RefusedAddressesNeverReachTheOpener) {
  TestSupport::LogCapture log;
  std::vector<std::string> opened;
  SystemBrowser::SetOpener([&](const std::string& url) {
    opened.push_back(url);
    return true;
  });
  EXPECT_TRUE(SystemBrowser::OpenUrl("https://example.org"));
  EXPECT_FALSE(SystemBrowser::OpenUrl("ftp://example.org"));
  EXPECT_EQ(opened, (std::vector<std::string>{"https://example.org"}));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "only http and https"));
  // The opener is static and captures this test's locals by reference, so it must be cleared
  // before they go. With none set, even an openable address fails and logs.
  SystemBrowser::SetOpener(nullptr);
  EXPECT_FALSE(SystemBrowser::OpenUrl("https://example.org"));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "no system browser"));
}

}  // namespace
