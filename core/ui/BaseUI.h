#pragma once
// The base of every screen, popup and overlay: an object with a canvas and a canvas group. It
// registers itself with UIManager when it wakes (taking a sorting order above every screen
// before it), shows itself on its first frame, fades in and out on request, returns to its
// pool or destroys itself, and publishes on OnShow when a fade completes.
#include "core/ui/IUI.h"
#include "engine/kernel/ComponentRegistry.h"
#include "engine/kernel/Task.h"
#include "engine/reactive/Subject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"

#include <typeinfo>

namespace Halfday {

class BaseUI : public Engine::Component, public IUI {
 public:
  // Screens call this from their own DescribeFields.
  template <typename Screen>
  static void DescribeBaseFields(Engine::FieldList<Screen>& f) {
    f.Add("Panel", &BaseUI::Panel);
  }

  Engine::Ref<Engine::RectTransform> Panel;
  Engine::Subject<bool> OnShow{"BaseUI.OnShow"};

  const Engine::Ref<Engine::Canvas>& Canvas() const { return _canvas; }
  const Engine::Ref<Engine::CanvasGroup>& CanvasGroup() const { return _canvasGroup; }

  void Show(float fadeDuration) override;
  void Hide(float fadeDuration) override;
  void Focus() override;
  void UnFocus();
  void Close() override;
  void Dispose() override;
  void Open() override {}
  void OnForceFocus() override {}
  virtual void RequestResetFocusPanel();

  // An instance of the built-in resource named by the screen type's short name; none when the
  // resource carries no screen.
  template <typename T>
  static Engine::Task<Engine::Ref<T>> Get(std::string shortName) {
    Engine::Ref<Engine::GameObject> object = co_await LoadScreen(std::move(shortName));
    co_return object ? object->template GetComponent<T>() : nullptr;
  }

 protected:
  void Wake() override;
  void OnEnable() override { Open(); }
  void FirstFrame() override { Show(0); }

 private:
  static Engine::Task<Engine::Ref<Engine::GameObject>> LoadScreen(std::string name);
  void Fade(float to, float duration, bool shown);

  Engine::Ref<Engine::Canvas> _canvas;
  Engine::Ref<Engine::CanvasGroup> _canvasGroup;
};

}  // namespace Halfday
