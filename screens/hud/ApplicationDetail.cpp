/*
 * Puts the build's HALFDAY_VERSION string on screen. The presenter looks up the text holder in
 * Wake, before FirstFrame writes to it.
 */
#include "screens/hud/ApplicationDetail.h"

#ifndef HALFDAY_VERSION
#error "HALFDAY_VERSION comes from the project's version"
#endif

namespace Halfday {

void UIApplicationDetail::UpdateVersionText(const std::string& version) {
  if (Engine::Alive(_versionTxt)) _versionTxt->SetText(version);
}

std::string ApplicationDetailPresenter::ApplicationVersion() { return HALFDAY_VERSION; }

void ApplicationDetailPresenter::Wake() { _ui = GetComponent<UIApplicationDetail>(); }

void ApplicationDetailPresenter::FirstFrame() {
  // With HALFDAY_VERSION defined as "1.2.0" the text reads "Version : 1.2.0".
  if (Engine::Alive(_ui)) _ui->UpdateVersionText("Version : " + ApplicationVersion());
}

}  // namespace Halfday
