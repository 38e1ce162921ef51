#pragma once
// The confirmation of one resolution group: its label and size in a localized sentence, and
// Confirm and Cancel, which run what the opener set and then close the screen.
#include "content/videopacks/VideoManifest.h"
#include "core/ui/BaseUI.h"
#include "engine/localization/LocalizeComponents.h"
#include "engine/ui/Text.h"

#include <functional>

namespace Halfday {

class UISelectResolutionConfirm : public BaseUI {
  HALFDAY_COMPONENT(UISelectResolutionConfirm, "Halfday::UISelectResolutionConfirm")

 public:
  static void DescribeFields(Engine::FieldList<UISelectResolutionConfirm>& f) {
    DescribeBaseFields(f);
    f.Add("_stringEvent", &UISelectResolutionConfirm::_stringEvent);
    f.Add("_resolutionText", &UISelectResolutionConfirm::_resolutionText);
    f.Add("_fileSizeText", &UISelectResolutionConfirm::_fileSizeText);
    f.AddOperation("Confirm", &UISelectResolutionConfirm::Confirm);
    f.AddOperation("Cancel", &UISelectResolutionConfirm::Cancel);
  }

  // The sentence's entry takes the arguments "resolution" (the label) and "size" (megabytes).
  Engine::Ref<Engine::Localization::LocalizeStringEvent> _stringEvent;
  Engine::Ref<Engine::Text> _resolutionText;
  Engine::Ref<Engine::Text> _fileSizeText;
  std::function<void()> OnConfirm;
  std::function<void()> OnCancel;

  void SetInfo(const DownloadVideo::ResolutionGroup& group);
  void Confirm();
  void Cancel();

 private:
  void Finish(const std::function<void()>& action);
  bool _finished = false;
};

namespace DownloadVideo {
class DownloadVideoHandle;
}

// Makes the downloader ask through this screen: each confirmation takes it from the pool, fills
// it in and binds Confirm and Cancel to the downloader's own.
void InstallResolutionConfirm(DownloadVideo::DownloadVideoHandle& handle);

}  // namespace Halfday
