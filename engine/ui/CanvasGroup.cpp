#include "engine/ui/CanvasGroup.h"

#include <algorithm>

namespace Engine {

void CanvasGroup::SetAlpha(float alpha) { _alpha = std::clamp(alpha, 0.0f, 1.0f); }

void GroupState::Apply(const GameObject& object) {
  for (auto& c : object.Components()) {
    if (!c->IsActiveAndEnabled() || c->TypeName() != CanvasGroup::ComponentTypeName) continue;
    auto* group = static_cast<const CanvasGroup*>(c.get());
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
  for (const GameObject* o = &object; o; o = o->Parent()) chain.push_back(o);
  GroupState state;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) state.Apply(**it);
  return state;
}

}  // namespace Engine
