#pragma once
// The resolution choice: six buttons (indexes 0 to 5: 360p, 480p, 720p, 1080p, 2K, 4K) that
// ask the downloader for the confirmation of that group, and Close, which goes back to the
// menu without a download. It closes itself when a download starts.
#include "core/ui/BaseUI.h"
#include "engine/reactive/Disposable.h"

namespace Halfday {

class UISelectResolution : public BaseUI {
  HALFDAY_COMPONENT(UISelectResolution, "Halfday::UISelectResolution")

 public:
  static void DescribeFields(Engine::FieldList<UISelectResolution>& f) {
    DescribeBaseFields(f);
    f.AddOperation("OnClickResolution0", &UISelectResolution::OnClickResolution0);
    f.AddOperation("OnClickResolution1", &UISelectResolution::OnClickResolution1);
    f.AddOperation("OnClickResolution2", &UISelectResolution::OnClickResolution2);
    f.AddOperation("OnClickResolution3", &UISelectResolution::OnClickResolution3);
    f.AddOperation("OnClickResolution4", &UISelectResolution::OnClickResolution4);
    f.AddOperation("OnClickResolution5", &UISelectResolution::OnClickResolution5);
    f.AddOperation("Close", &UISelectResolution::Close);
  }

  // Any index outside 0 to 5 does nothing.
  void OnClickResolution(int index);
  void OnClickResolution0() { OnClickResolution(0); }
  void OnClickResolution1() { OnClickResolution(1); }
  void OnClickResolution2() { OnClickResolution(2); }
  void OnClickResolution3() { OnClickResolution(3); }
  void OnClickResolution4() { OnClickResolution(4); }
  void OnClickResolution5() { OnClickResolution(5); }
  // Disposes the screen, then ends the check without a download: the menu shows again.
  void Close() override;

 protected:
  void Wake() override;
  void OnDestroy() override { _started.Dispose(); }

 private:
  Engine::Disposable _started;
};

}  // namespace Halfday
