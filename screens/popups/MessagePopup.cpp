/*
 * Calls Popup first in both overrides, then adds the second text and the timed show.
 */
#include "screens/popups/MessagePopup.h"

namespace Halfday {

void MessagePopup::SetMessage(const std::string& message) {
  Popup::SetMessage(message);
  if (_messageTxt) _messageTxt->SetText(message);
}

void MessagePopup::FirstFrame() {
  Popup::FirstFrame();
  Show(delay);
}

}  // namespace Halfday
