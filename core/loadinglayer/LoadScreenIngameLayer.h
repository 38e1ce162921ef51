#pragma once
// The in-game loading overlay: a progress bar that runs the registered loaders one after the
// other and raises itself above every canvas while it works. Scene flow registers itself here;
// no flow of the game starts a run, so in play the overlay only hides on its first frame.
#include "core/sceneflow/ILoader.h"
#include "core/singletons/MonoSingleton.h"
#include "engine/kernel/ComponentRegistry.h"
#include "engine/kernel/ListenerList.h"
#include "engine/kernel/Task.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace Halfday {

class LoadScreenIngameLayer : public MonoSingleton<LoadScreenIngameLayer> {
  HALFDAY_COMPONENT(LoadScreenIngameLayer, "Halfday::LoadScreenIngameLayer")

 public:
  static void DescribeFields(Engine::FieldList<LoadScreenIngameLayer>& f);

  Engine::Ref<Engine::GameObject> m_ContainerCanvas;
  Engine::Ref<Engine::Canvas> m_Canvas;
  Engine::Ref<Engine::CanvasGroup> m_CanvasGroup;
  Engine::Ref<Engine::Slider> m_SliderDownloadBar;
  Engine::Ref<Engine::Text> m_PercentText;
  bool m_autoHide = true;

  void RegisterLoading(std::shared_ptr<ILoader> loader);
  // Runs the loaders registered when it starts, in order; one registered meanwhile waits for
  // the next run. A loader that fails ends the run with an error and the layer idle again.
  Engine::Task<void> LaunchLoader();
  Engine::Task<bool> ContinueRunQueue(std::shared_ptr<ILoader> loader);
  Engine::Task<void> ContinueRunQueue();
  void LoadResoucesHandler(float percent, bool autoHide);
  void LoadSceneHandler(float percent, bool autoHide);
  void DialogShow();
  void DialogHide();
  void SetActive(bool active);
  void BringToFront();
  void SetCanvasSortOrder(int order);
  void Initialize();
  void LoadCompleted();

  Engine::ListenerList<>& OnComplete() { return _onComplete; }

  bool QueueIsRunning() const { return _queueIsRunning; }
  std::size_t RegisteredCount() const { return _loadingList.size(); }
  void EnqueueLoader(std::shared_ptr<ILoader> loader) { _loadingQueue.push_back(std::move(loader)); }

 protected:
  void FirstFrame() override;

 private:
  Engine::Task<void> HideAfterASecond();
  Engine::Task<void> CompleteAfterASecond();
  void AddProgressHandler(ILoader& loader);
  void SetBar(float value);
  void SetPercentText(int percent);
  // Scene data without its canvas, group, bar or text is reported once; the layer goes on.
  bool HasPart(bool present, const char* name);

  std::deque<std::shared_ptr<ILoader>> _loadingQueue;
  std::vector<std::shared_ptr<ILoader>> _loadingList;
  Engine::ListenerList<> _onComplete{"LoadScreenIngameLayer.OnComplete"};
  bool _queueIsRunning = false;
  bool _reportedMissingPart = false;
};

}  // namespace Halfday
