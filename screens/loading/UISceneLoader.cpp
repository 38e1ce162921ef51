/*
 * Carries a loading screen from its first frame to its own disposal. FirstFrame takes the screen
 * out of its parent and the UI manager, then subscribes to two events: progress moves the slider,
 * and preload completion starts OnLoadCompleted. Both paths share _completing, which turns away a
 * second completion and stops late progress from pulling the bar back.
 */
#include "screens/loading/UISceneLoader.h"

#include "core/events/GamePlayEvents.h"
#include "core/pools/ReturnToPool.h"
#include "core/preload/PreloadSceneHandle.h"
#include "core/ui/UIManager.h"
#include "engine/kernel/Await.h"
#include "engine/kernel/Log.h"
#include "engine/kernel/Runtime.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/UITweens.h"

#include <random>

namespace Halfday {

void UISceneLoader::FirstFrame() {
  BaseUI::FirstFrame();
  Owner().SetParent(nullptr, true);
  Engine::Runtime::Current().Scenes().KeepAlive(OwnerRef());
  std::weak_ptr<UISceneLoader> weak = std::static_pointer_cast<UISceneLoader>(shared_from_this());
  PreloadSceneHandle::OnPreloadSceneCompleted()
      .Subscribe([weak](Engine::Unit) {
        if (auto self = weak.lock()) self->OnLoadCompleted().Forget();
      })
      .AddTo(*this);
  if (Canvas()) Canvas()->SetSortingOrder(SortingOrder);
  if (_slider) _slider->SetValue(0);
  UIManager::Unregister(*this);
  if (auto pooled = GetComponent<ReturnToPool>()) Engine::GameObject::Destroy(pooled);

  GamePlayEvents::OnLoadSceneProgress()
      .Subscribe([weak](float progress) {
        auto self = weak.lock();
        // Once completing, the bar stays full.
        if (self && self->_slider && !self->_completing) Engine::UITweens::SliderValue(self->_slider, progress, 0.1);
      })
      .AddTo(*this);

  if (!_image) return;
  if (!_useSpriteBG) {
    Engine::UITweens::Fade(_image, 1, _fadeInDuration);
  } else if (_sprites.empty()) {
    Engine::Log::Warning("The loading screen is set to show a background picture but has none");
  } else {
    // The generator is seeded once and shared by later screens. The bounds are inclusive, so three
    // sprites give 0 to 2; the empty list is handled above because size() - 1 would wrap around.
    static std::mt19937 random{std::random_device{}()};
    std::uniform_int_distribution<std::size_t> pick(0, _sprites.size() - 1);
    _image->SetSprite(_sprites[pick(random)]);
  }
}

void UISceneLoader::OnLoadProgress(float progress) {
  if (_slider) _slider->SetValue(progress);
}

Engine::Task<void> UISceneLoader::OnLoadCompleted() {
  if (_completing) co_return;
  _completing = true;
  // The strong pointer keeps the memory valid across the waits, but the engine may still destroy
  // the component meanwhile, so Alive is asked after each one.
  auto self = std::static_pointer_cast<UISceneLoader>(shared_from_this());
  if (_slider) {
    // A progress tween still running would move the slider away from full again.
    Engine::Tweens::Kill(_slider);
    Engine::UITweens::SliderValue(_slider, 1, 0);
  }
  co_await Engine::Delay(_delayHide);
  if (!Engine::Alive(self)) co_return;
  if (_image) Engine::Tweens::Kill(_image);
  Hide(_fadeOutDuration);
  // This wait counts from the start of the fade, not its end: a _delayDispose shorter than
  // _fadeOutDuration cuts the fade off.
  co_await Engine::Delay(_delayDispose);
  if (!Engine::Alive(self)) co_return;
  Dispose();
}

void RegisterLoadingScreenComponents() { Engine::ComponentRegistry::Global().Register<UISceneLoader>(); }

}  // namespace Halfday
