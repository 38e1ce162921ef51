/*
 * Opens the policy pages in the system browser and passes acceptance on, either to the resolution
 * screen or as an event.
 */
#include "screens/frontend/UIPolicy.h"

#include "core/events/GamePlayEvents.h"
#include "core/keys/CanvasKeys.h"
#include "core/pools/ObjectPoolManager.h"
#include "engine/ui/SystemBrowser.h"

namespace Halfday {

void UIPolicyLinks::OpenPolicyURL() { Open(PolicyPath); }
void UIPolicyLinks::OpenTermsURL() { Open(TermsPath); }

void UIPolicyLinks::Open(std::string_view path) const {
  std::string site = _siteUrl;
  // The paths begin with "/", so keeping this one would double it.
  if (!site.empty() && site.back() == '/') site.pop_back();
  Engine::SystemBrowser::OpenUrl(site + std::string(path));
}

void UIPolicy::AcceptPolicy() {
  // The next screen is fetched before this one is disposed.
  ObjectPoolManager::Instance()->Get(std::string(CanvasKeys::UI_SELECT_RESOLUTION));
  Dispose();
}

void UIPolicyFirst::AcceptPolicy() {
  GamePlayEvents::OnAcceptPolicy().OnNext(Engine::Unit{});
  Dispose();
}

}  // namespace Halfday
