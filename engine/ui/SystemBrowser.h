#pragma once
// Opening a web address in the system browser. Only http and https addresses with a host and
// no spaces or control characters are passed on; the window backend installs the opener
// (headless runs have none and refuse with a logged error).
#include <functional>
#include <string>
#include <string_view>

namespace Engine::SystemBrowser {

bool IsOpenableUrl(std::string_view url);
using Opener = std::function<bool(const std::string& url)>;
void SetOpener(Opener opener);
// False (logged) when the address is refused or could not be opened.
bool OpenUrl(std::string_view url);

}  // namespace Engine::SystemBrowser
