#pragma once
// Gets an in-play overlay out of the way of the video: its screen hides with a 1 s fade
// _delayToHide seconds after each completed show, and a tap (OnTapScreen) shows it again.
// While another screen is modal a tap only switches the overlay's input off. In the main menu
// it never hides. Screens pin an overlay with RemoveHideObservable and disabling the
// component, and release it by enabling the component and AddOnUIShowObservable.
#include "core/ui/BaseUI.h"
#include "engine/kernel/ComponentRegistry.h"
#include "engine/reactive/Disposable.h"

namespace Halfday {

class AutoHideCanvas : public Engine::Component {
  HALFDAY_COMPONENT(AutoHideCanvas, "Halfday::AutoHideCanvas")

 public:
  static void DescribeFields(Engine::FieldList<AutoHideCanvas>& f) {
    f.Add("_baseUI", &AutoHideCanvas::_baseUI);
    f.Add("_delayToHide", &AutoHideCanvas::_delayToHide);
    f.Add("_sortOrder", &AutoHideCanvas::_sortOrder);
    f.Add("_ignoreTapOnMap", &AutoHideCanvas::_ignoreTapOnMap);
    f.Add("_ignoreTapOnResult", &AutoHideCanvas::_ignoreTapOnResult);
  }

  // Empty: the screen on this object.
  Engine::Ref<BaseUI> _baseUI;
  float _delayToHide = 3;
  int _sortOrder = 0;
  bool _ignoreTapOnMap = false;
  bool _ignoreTapOnResult = false;

  // Cancels the pending hide and shows the screen at once.
  void RemoveHideObservable();
  // Follows the screen anew: a completed show restarts the hide timer, a completed hide
  // cancels it.
  void AddOnUIShowObservable();
  // Restarts the one-shot hide timer.
  void AddHideObservable();
  // The taps and the two screens that hide the overlay at once.
  void Addlistener();

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  BaseUI* Screen();
  void OnTap();
  bool MapIsOpen() const;

  Engine::Disposable _uiOnshowObservable;
  Engine::Disposable _hideDisposable;
  Engine::DisposableList _disposables;
};

}  // namespace Halfday
