#pragma once
// The download and extraction progress: a bar, a status line, the count line and the
// downloader's speed or notice text. It follows the downloader's reports while it is shown and
// closes when the packs are complete or the download stopped.
#include "core/ui/BaseUI.h"
#include "engine/reactive/Disposable.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

#include <cstdint>
#include <string>

namespace Halfday {

namespace DownloadVideo {
class DownloadVideoHandle;
}

class UIProgressVideo : public BaseUI {
  HALFDAY_COMPONENT(UIProgressVideo, "Halfday::UIProgressVideo")

 public:
  static void DescribeFields(Engine::FieldList<UIProgressVideo>& f) {
    DescribeBaseFields(f);
    f.Add("_progressBar", &UIProgressVideo::_progressBar);
    f.Add("_statusText", &UIProgressVideo::_statusText);
    f.Add("_fileCountText", &UIProgressVideo::_fileCountText);
    f.Add("_downloadSpeedText", &UIProgressVideo::_downloadSpeedText);
  }

  Engine::Ref<Engine::Slider> _progressBar;
  Engine::Ref<Engine::Text> _statusText;
  Engine::Ref<Engine::Text> _fileCountText;
  Engine::Ref<Engine::Text> _downloadSpeedText;

  void OndownloadProgress(std::uint64_t downloaded, std::uint64_t total);
  void OnExtractProgress(int completed, float fraction, int count);
  void OnUpdateSpeed(const std::string& text);

 protected:
  void Wake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override { _lifetime.Clear(); }

 private:
  void SetBar(float value);
  void SetText(const Engine::Ref<Engine::Text>& text, const std::string& value);

  Engine::DisposableList _lifetime;
  // The downloader the handlers were added to (it may be gone at teardown).
  std::weak_ptr<DownloadVideo::DownloadVideoHandle> _handle;
  int _downloadId = 0, _extractId = 0, _speedId = 0;
};

}  // namespace Halfday
