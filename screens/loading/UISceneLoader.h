#pragma once
// The loading screen: made from a built-in template, kept across scene loads above every other
// canvas (sorting order 32767), it follows the scene-load progress on its slider and, when the
// preload handle reports completion, fills the bar, holds, fades out and destroys itself.
// Completion runs once however often it is asked for (the start-up scene calls it directly
// and the screen also hears the preload handle).
#include "core/pools/ObjectPoolManager.h"
#include "core/ui/BaseUI.h"
#include "engine/kernel/Task.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"

#include <memory>
#include <vector>

namespace Halfday {

class UISceneLoader : public BaseUI, public IUISceneLoader {
  HALFDAY_COMPONENT(UISceneLoader, "Halfday::UISceneLoader")

 public:
  static constexpr int SortingOrder = 32767;

  static void DescribeFields(Engine::FieldList<UISceneLoader>& f) {
    DescribeBaseFields(f);
    f.Add("_slider", &UISceneLoader::_slider);
    f.Add("_image", &UISceneLoader::_image);
    f.Add("_useSpriteBG", &UISceneLoader::_useSpriteBG);
    f.Add("_fadeInDuration", &UISceneLoader::_fadeInDuration);
    f.Add("_fadeOutDuration", &UISceneLoader::_fadeOutDuration);
    f.Add("_delayHide", &UISceneLoader::_delayHide);
    f.Add("_delayDispose", &UISceneLoader::_delayDispose);
  }

  Engine::Ref<Engine::Slider> _slider;
  Engine::Ref<Engine::Image> _image;
  std::vector<std::shared_ptr<Engine::Sprite>> _sprites;
  bool _useSpriteBG = false;
  float _fadeInDuration = 0.5f;
  float _fadeOutDuration = 0.5f;
  float _delayHide = 0.5f;
  float _delayDispose = 0.5f;

  float FadeInDuration() const override { return _fadeInDuration; }
  // Sets the slider at once.
  void OnLoadProgress(float progress);
  // Full bar, hold, fade out, wait, dispose; later calls do nothing.
  Engine::Task<void> OnLoadCompleted();

 protected:
  void FirstFrame() override;

 private:
  bool _completing = false;
};

// Registers the loading screen for scene and template files.
void RegisterLoadingScreenComponents();

}  // namespace Halfday
