#pragma once
// A group over a subtree: alpha multiplies down the tree, interactable and blocks-raycasts
// combine with AND, unless a group ignores the groups above it.
#include "engine/kernel/ComponentRegistry.h"

namespace Engine {

class CanvasGroup final : public Component {
  HALFDAY_COMPONENT(CanvasGroup, "Engine.CanvasGroup")

 public:
  static void DescribeFields(FieldList<CanvasGroup>& f);

  float Alpha() const { return _alpha; }
  void SetAlpha(float alpha);
  bool Interactable() const { return _interactable; }
  void SetInteractable(bool value);
  bool BlocksRaycasts() const { return _blocksRaycasts; }
  void SetBlocksRaycasts(bool value);
  bool IgnoreParentGroups() const { return _ignoreParentGroups; }
  void SetIgnoreParentGroups(bool value);

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  float _alpha = 1;
  bool _interactable = true;
  bool _blocksRaycasts = true;
  bool _ignoreParentGroups = false;
};

// The combined effect of every group from the root down to an object.
struct GroupState {
  float alpha = 1;
  bool interactable = true;
  bool blocksRaycasts = true;

  // Folds in the enabled groups on one object.
  void Apply(const GameObject& object);
  static GroupState Of(const GameObject& object);
};

}  // namespace Engine
