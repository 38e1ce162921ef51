#pragma once
// The registry of live screens: increasing canvas sorting orders from one counter, and a stack
// of force-focused (modal) screens. Force-focusing a screen takes input from every other
// registered screen and saves their flags; each reset gives back the flags of its matching
// force-focus. Screens whose objects were destroyed drop out at every clean-up.
#include "core/singletons/MonoSingleton.h"
#include "core/ui/BaseUI.h"

#include <array>
#include <map>
#include <vector>

namespace Halfday {

class UIManager : public MonoSingleton<UIManager> {
  HALFDAY_COMPONENT(UIManager, "Halfday::UIManager")

 public:
  using InputState = std::array<bool, 2>;  // blocks raycasts, interactable

  static void Register(BaseUI& ui);
  static void Unregister(BaseUI& ui);
  static void Focus(BaseUI& ui);
  static void Clear();
  static bool IsValidUI(const BaseUI* ui);
  static void CleanupUIReferences();
  static BaseUI* ForceFocusUI();

  virtual void ForceFocusPanel(IUI& ui);
  virtual void ResetFocusPanel();

  const std::vector<Engine::Ref<BaseUI>>& UICollection() const { return _uiCollection; }
  static int SortingOrderCounter() { return _sortintOrder; }
  // For a canvas outside the screen list that must draw above the screens focused so far and
  // below the next one: the order Focus would give a screen now.
  static int TakeSortingOrder() { return ++_sortintOrder; }

 protected:
  void Init() override;
  void OnApplicationQuit() override;

 private:
  void Cleanup();

  std::vector<Engine::Ref<BaseUI>> _uiCollection;
  std::vector<Engine::Ref<BaseUI>> _forceFocusUIStack;
  std::vector<std::map<Engine::Ref<BaseUI>, InputState>> _canvasGroupStateStack;
  std::map<Engine::Ref<BaseUI>, InputState> _previousCanvasGroupState;
  static inline int _sortintOrder = 0;
};

}  // namespace Halfday
