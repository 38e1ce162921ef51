/*
 * Enters the popup types, and the component that installs the downloader's presenters, in the
 * global component registry. Popup has its own entry beside the types derived from it, since it is
 * a usable component itself.
 */
#include "screens/popups/ChangeLanguagePopup.h"
#include "screens/popups/MessagePopup.h"
#include "screens/popups/RelationshipPopup.h"
#include "screens/popups/ResourcePopups.h"
#include "screens/popups/UIWarningPopup.h"
#include "screens/popups/VideoDownloaderPopups.h"

namespace Halfday {

void RegisterPopupComponents() {
  auto& registry = Engine::ComponentRegistry::Global();
  registry.Register<Popup>();
  registry.Register<MessagePopup>();
  registry.Register<RelationshipPopup>();
  registry.Register<UIMessagePopup>();
  registry.Register<UIDownloadVideoPopup>();
  registry.Register<UIWarningPopup>();
  registry.Register<ChangeLanguagePopup>();
  registry.Register<VideoDownloaderPopups>();
}

}  // namespace Halfday
