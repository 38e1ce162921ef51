#pragma once
// The two popups of the video downloader, made from the built-in resources and owned by the
// caller (not pooled): the network message and the download confirmation.
#include "core/keys/CanvasKeys.h"
#include "screens/popups/Popup.h"

namespace Halfday {

class UIMessagePopup : public Popup {
  HALFDAY_COMPONENT(UIMessagePopup, "Halfday::UIMessagePopup")

 public:
  static void DescribeFields(Engine::FieldList<UIMessagePopup>& f) { DescribePopupFields(f); }
  // A failed load fails the task.
  static Engine::Task<Engine::Ref<UIMessagePopup>> Get() {
    return BaseUI::Get<UIMessagePopup>(std::string(CanvasKeys::UI_MESSAGEPOPUP));
  }
};

class UIDownloadVideoPopup : public BaseUI {
  HALFDAY_COMPONENT(UIDownloadVideoPopup, "Halfday::UIDownloadVideoPopup")

 public:
  static void DescribeFields(Engine::FieldList<UIDownloadVideoPopup>& f) {
    DescribeBaseFields(f);
    f.Add("_infoTxt", &UIDownloadVideoPopup::_infoTxt);
    f.Add("AcceptButton", &UIDownloadVideoPopup::AcceptButton);
    f.Add("CancelButton", &UIDownloadVideoPopup::CancelButton);
  }
  static Engine::Task<Engine::Ref<UIDownloadVideoPopup>> Get() {
    return BaseUI::Get<UIDownloadVideoPopup>(std::string(CanvasKeys::UI_DISKINFOPOPUP));
  }

  Engine::Ref<Engine::Text> _infoTxt;
  Engine::Ref<Engine::Button> AcceptButton;
  Engine::Ref<Engine::Button> CancelButton;

  void UpdateText(const std::string& text) {
    if (_infoTxt) _infoTxt->SetText(text);
  }
};

}  // namespace Halfday
