/*
 * Stores a group's settings, reporting each set to TreeVersion, and combines the groups above an
 * object into one GroupState. Of collects the parents and calls Apply on each from the root down.
 */
#include "engine/ui/CanvasGroup.h"

#include "engine/ui/TreeVersion.h"

#include <algorithm>

namespace Engine {

void CanvasGroup::SetAlpha(float alpha) {
  _alpha = std::clamp(alpha, 0.0f, 1.0f);
  TreeVersion::Changed();
}
void CanvasGroup::SetInteractable(bool value) {
  _interactable = value;
  TreeVersion::Changed();
}
void CanvasGroup::SetBlocksRaycasts(bool value) {
  _blocksRaycasts = value;
  TreeVersion::Changed();
}
void CanvasGroup::SetIgnoreParentGroups(bool value) {
  _ignoreParentGroups = value;
  TreeVersion::Changed();
}
void CanvasGroup::OnEnable() { TreeVersion::Changed(); }
void CanvasGroup::OnDisable() { TreeVersion::Changed(); }

void GroupState::Apply(const GameObject& object) {
  for (auto& c : object.Components()) {
    // The type name check is what makes the static_cast below valid.
    if (!c->IsActiveAndEnabled() || c->TypeName() != CanvasGroup::ComponentTypeName) continue;
    auto* group = static_cast<const CanvasGroup*>(c.get());
    // Replaces what came from above instead of combining: under a parent of 0.5, a group of 0.5
    // gives 0.25, or 0.5 when it ignores parents.
    if (group->IgnoreParentGroups()) {
      alpha = group->Alpha();
      interactable = group->Interactable();
      blocksRaycasts = group->BlocksRaycasts();
    } else {
      alpha *= group->Alpha();
      interactable = interactable && group->Interactable();
      blocksRaycasts = blocksRaycasts && group->BlocksRaycasts();
    }
  }
}

GroupState GroupState::Of(const GameObject& object) {
  std::vector<const GameObject*> chain;
  // Collected from the object upwards, then applied in reverse, because an ignoring group must
  // discard only what lies above it.
  for (const GameObject* o = &object; o; o = o->Parent()) chain.push_back(o);
  GroupState state;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) state.Apply(**it);
  return state;
}

}  // namespace Engine
