#pragma once
// The dependency-download panel: a size-and-percent line and a bar, refreshed every frame while
// the download is valid; the panel closes when the download is announced as finished or failed.
#include "engine/content/Operation.h"
#include "engine/kernel/ComponentRegistry.h"
#include "engine/reactive/Disposable.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

#include <string>

namespace Halfday {

struct DownloadProgressView {
  std::string Text;
  float Value = 0;
};

// "{0} MB. / {1} MB. : {2}% " (mebibytes and percent, each truncated), or "Please wait..." with a
// full bar when the total is unknown or reached.
DownloadProgressView FormatDownloadProgress(long long downloadedBytes, long long totalBytes, float percent);

class UILoadDependencies : public Engine::Component {
  HALFDAY_COMPONENT(UILoadDependencies, "Halfday::UILoadDependencies")

 public:
  static void DescribeFields(Engine::FieldList<UILoadDependencies>& f) {
    f.Add("detailTxt", &UILoadDependencies::_detailTxt).Add("slider", &UILoadDependencies::_slider);
  }

  // Subscribes to the end signals here, not on the first frame, so an early end still closes it.
  void SetupDownloadDependencies(const Engine::Content::Operation<bool>& download);
  const DownloadProgressView& View() const { return _view; }

 protected:
  void Update() override;

 private:
  Engine::Ref<Engine::Text> _detailTxt;
  Engine::Ref<Engine::Slider> _slider;
  Engine::Content::Operation<bool> _downloadHandle;
  DownloadProgressView _view;
  Engine::DisposableList _subscriptions;
};

}  // namespace Halfday
