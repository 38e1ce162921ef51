#pragma once
// The money and HP popups ("MessagePopup", "HPPopup"): one number in two texts, faded in over
// delay seconds. They close themselves after the fade and a hold (or by their close button).
#include "screens/popups/Popup.h"
#include "story/inventory/PopupTargets.h"

namespace Halfday {

class MessagePopup : public Popup, public MessagePopupTarget {
  HALFDAY_COMPONENT(MessagePopup, "Halfday::MessagePopup")

 public:
  static void DescribeFields(Engine::FieldList<MessagePopup>& f) {
    DescribePopupFields(f);
    f.Add("_messageTxt", &MessagePopup::_messageTxt);
    f.Add("delay", &MessagePopup::delay);
  }

  MessagePopup() { _closeAfterShown = 1.5f; }

  Engine::Ref<Engine::Text> _messageTxt;
  float delay = 3;

  void SetMessage(const std::string& message) override;

 protected:
  // The slow fade replaces the immediate show of the base.
  void FirstFrame() override;
};

}  // namespace Halfday
