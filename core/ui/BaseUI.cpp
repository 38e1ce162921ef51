/*
 * Drives a screen's visibility, input and end of life. Show and Hide set the input flags at once
 * and leave the alpha to Fade, which publishes on OnShow when it completes. Focus raises the
 * canvas and tells UIManager, with which the screen registers on waking and unregisters in
 * Dispose.
 */
#include "core/ui/BaseUI.h"

#include "core/pools/ReturnToPool.h"
#include "core/ui/UIManager.h"
#include "engine/content/BuiltinResources.h"
#include "engine/kernel/Log.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/UITweens.h"

namespace Halfday {

namespace Log = Engine::Log;

void BaseUI::Wake() {
  _canvas = GetComponent<Engine::Canvas>();
  _canvasGroup = GetComponent<Engine::CanvasGroup>();
  // The screen is registered even when a part is missing, so the other methods test both
  // references before use.
  if (!_canvas || !_canvasGroup)
    Log::Error("Screen '{}' needs a canvas and a canvas group on its object", Owner().Name());
  UIManager::Register(*this);
}

void BaseUI::Fade(float to, float duration, bool shown) {
  // Without a canvas group there is no fade, and OnShow publishes nothing.
  if (!_canvasGroup) return;
  Engine::Tweens::Kill(_canvasGroup);
  // The screen may be gone before the fade completes, so the callback holds it weakly.
  std::weak_ptr<Engine::Component> self = shared_from_this();
  Engine::UITweens::Fade(_canvasGroup, to, duration)
      .OnComplete([self, shown] {
        if (auto s = self.lock()) std::static_pointer_cast<BaseUI>(s)->OnShow.OnNext(shown);
      });
}

void BaseUI::Show(float fadeDuration) {
  if (_canvasGroup) Engine::Tweens::Kill(_canvasGroup);
  Focus();
  // While UIManager forces focus on a screen, the input flags stay as they were and only the fade
  // runs.
  if (_canvasGroup && !UIManager::ForceFocusUI()) {
    _canvasGroup->SetBlocksRaycasts(true);
    _canvasGroup->SetInteractable(true);
  }
  Fade(1.0f, fadeDuration, true);
}

void BaseUI::Hide(float fadeDuration) {
  if (_canvasGroup) {
    Engine::Tweens::Kill(_canvasGroup);
    // Input ends before the fade does, so a screen on its way out takes no more clicks.
    _canvasGroup->SetBlocksRaycasts(false);
    _canvasGroup->SetInteractable(false);
  }
  Fade(0.0f, fadeDuration, false);
}

void BaseUI::Focus() {
  if (_canvas) _canvas->SetSortingOrder(1);
  UIManager::Focus(*this);
}

void BaseUI::UnFocus() {
  if (_canvas) _canvas->SetSortingOrder(0);
}

void BaseUI::Close() {
  if (auto pooled = GetComponent<ReturnToPool>()) pooled->Release();
  else Engine::GameObject::Destroy(OwnerRef());
}

// Unlike Close, this destroys instead of releasing to the pool. The screen's own pool component
// comes first, then one found from its parent upwards, and the plain object only when neither
// exists.
void BaseUI::Dispose() {
  Log::Info("Dispose");
  UIManager::Unregister(*this);
  if (auto pooled = GetComponent<ReturnToPool>()) {
    Log::Info("Has Component");
    pooled->Destroy();
  } else if (auto parent = Owner().Parent() ? Owner().Parent()->GetComponentInParent<ReturnToPool>() : nullptr) {
    Log::Info("Has Component in Parent");
    parent->Destroy();
  } else {
    Log::Info("no Component");
    Log::Info("has gameobject ? {} (GameObject)", Owner().Name());
    Engine::GameObject::Destroy(OwnerRef());
  }
}

void BaseUI::RequestResetFocusPanel() { UIManager::Instance()->ResetFocusPanel(); }

// The name is taken by value, so the coroutine owns it and does not depend on the caller's string.
Engine::Task<Engine::Ref<Engine::GameObject>> BaseUI::LoadScreen(std::string name) {
  auto instantiate = Engine::Content::BuiltinResources::Current().InstantiateAsync(std::move(name));
  co_return co_await instantiate;
}

}  // namespace Halfday
