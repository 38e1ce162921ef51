#pragma once
// The patch download screen: a prompt, then a panel with a bar, a percent line and the
// manager's status text. Its handlers are attached to the manager once however often
// SetCallback runs, and detached when the screen is destroyed.
#include "engine/kernel/ComponentRegistry.h"
#include "engine/kernel/ListenerList.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

#include <memory>
#include <string>

namespace Halfday {

class AddressableManager;

class PatchDownloadLayer : public Engine::Component {
  HALFDAY_COMPONENT(PatchDownloadLayer, "Halfday::PatchDownloadLayer")

 public:
  static void DescribeFields(Engine::FieldList<PatchDownloadLayer>& f);

  Engine::Ref<Engine::GameObject> m_TabToLoad;
  Engine::Ref<Engine::GameObject> m_DescriptionPanel;
  Engine::Ref<Engine::Slider> m_SliderDownloadBar;
  Engine::Ref<Engine::Image> m_Highlight;
  Engine::Ref<Engine::Text> m_PercentText;
  Engine::Ref<Engine::Text> m_StatusDownloadText;
  Engine::ListenerList<> OnPatchLoadCompleted{"PatchDownloadLayer.OnPatchLoadCompleted"};

  void SetCallback();
  void LoadPatchStart();
  void SetPatchDownloader();
  void SetUI(bool isCompleted);
  void StartGamePlay();
  void OnSliderValueChanged(float value);

  void OnProgress(const std::string& status, float fraction);
  void OnCompleted(bool success);

 protected:
  void OnDestroy() override;

 private:
  std::string m_CurrentFileStatus;
  float m_PercentDownloading = 0;
  std::weak_ptr<AddressableManager> _manager;
  int _progressHandler = 0;
  int _completedHandler = 0;
};

}  // namespace Halfday
