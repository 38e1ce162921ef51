#pragma once
// The base of interactive widgets: interactable (also through canvas groups), a colour tint
// of the target graphic per state, selection on press, and navigation (explicit targets, or
// automatic: the nearest selectable in the direction).
#include "engine/kernel/ComponentRegistry.h"
#include "engine/ui/EventInterfaces.h"

#include <memory>
#include <vector>

namespace Engine {

class Graphic;

struct Navigation {
  enum class Mode { None, Automatic, Explicit };
  Mode mode = Mode::Automatic;
  std::weak_ptr<class Selectable> selectOnUp, selectOnDown, selectOnLeft, selectOnRight;
};

struct ColorBlock {
  Color normalColor{1, 1, 1, 1};
  Color highlightedColor{0.96f, 0.96f, 0.96f, 1};
  Color pressedColor{0.78f, 0.78f, 0.78f, 1};
  Color selectedColor{0.96f, 0.96f, 0.96f, 1};
  Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
};

class Selectable : public Component,
                   public IPointerEnterHandler,
                   public IPointerExitHandler,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public ISelectHandler,
                   public IDeselectHandler,
                   public IMoveHandler {
  HALFDAY_COMPONENT(Selectable, "Engine.Selectable")

 public:
  static void DescribeFields(FieldList<Selectable>& f);
  enum class State { Normal, Highlighted, Pressed, Selected, Disabled };

  bool Interactable() const { return _interactable; }
  void SetInteractable(bool value);
  // Interactable here and in every canvas group above.
  bool IsInteractable() const;
  State CurrentState() const;

  std::shared_ptr<Graphic> targetGraphic;
  ColorBlock colors;
  Navigation navigation;

  Selectable* FindSelectable(MoveDirection direction);
  void Select();

  // Enabled selectables in the order they were enabled.
  static const std::vector<Selectable*>& AllSelectables();

  void OnPointerEnter(PointerEventData&) override;
  void OnPointerExit(PointerEventData&) override;
  void OnPointerDown(PointerEventData&) override;
  void OnPointerUp(PointerEventData&) override;
  void OnSelect(BaseEventData&) override;
  void OnDeselect(BaseEventData&) override;
  void OnMove(AxisEventData&) override;

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void Update() override { ApplyTransition(); }
  void ApplyTransition();

  bool _hovered = false;
  bool _pressed = false;
  bool _selected = false;

 private:
  bool _interactable = true;
};

}  // namespace Engine
