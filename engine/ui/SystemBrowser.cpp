/*
 * Checks a web address and hands it to the installed opener, one function shared by the whole
 * process. OpenUrl applies IsOpenableUrl first and only then needs an opener, so a bad address is
 * logged as refused even in a headless run.
 */
#include "engine/ui/SystemBrowser.h"

#include "engine/kernel/Log.h"

#include <cctype>

namespace Engine::SystemBrowser {

namespace {
Opener& CurrentOpener() {
  static Opener opener;
  return opener;
}
constexpr std::size_t kMaxUrlLength = 2048;
}  // namespace

bool IsOpenableUrl(std::string_view url) {
  if (url.empty() || url.size() > kMaxUrlLength) return false;
  // Read as unsigned, so UTF-8 bytes from 0x80 up do not turn negative and fail the test as
  // control characters.
  for (unsigned char c : url)
    if (c <= 0x20 || c == 0x7F) return false;
  std::size_t colon = url.find("://");
  if (colon == std::string_view::npos) return false;
  std::string scheme;
  for (char c : url.substr(0, colon)) scheme += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (scheme != "http" && scheme != "https") return false;
  std::string_view rest = url.substr(colon + 3);
  std::size_t hostEnd = rest.find_first_of("/?#");
  std::string_view authority = rest.substr(0, hostEnd);
  // Drops user info before the host test: "user@:80" leaves ":80", which has no host and is
  // refused.
  if (std::size_t at = authority.rfind('@'); at != std::string_view::npos) authority = authority.substr(at + 1);
  return !authority.empty() && authority.front() != ':';
}

void SetOpener(Opener opener) { CurrentOpener() = std::move(opener); }

bool OpenUrl(std::string_view url) {
  if (!IsOpenableUrl(url)) {
    Log::Error("Refused to open '{}': only http and https addresses are opened", url);
    return false;
  }
  if (!CurrentOpener()) {
    Log::Error("Cannot open '{}': no system browser is available (headless)", url);
    return false;
  }
  return CurrentOpener()(std::string(url));
}

}  // namespace Engine::SystemBrowser
