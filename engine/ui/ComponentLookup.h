#pragma once
// Finding the UI's own component types on an object without dynamic_cast, which is slow in
// the per-frame walks (type names are compared with strcmp across libraries). The types
// found this way are final.
#include "engine/kernel/Object.h"

namespace Engine {

template <typename T>
T* ExactComponent(const GameObject& object) {
  for (auto& c : object.Components())
    if (!c->IsDestroyed() && c->TypeName() == T::ComponentTypeName) return static_cast<T*>(c.get());
  return nullptr;
}

template <typename T>
T* EnabledExactComponent(const GameObject& object) {
  for (auto& c : object.Components())
    if (c->IsActiveAndEnabled() && c->TypeName() == T::ComponentTypeName) return static_cast<T*>(c.get());
  return nullptr;
}

}  // namespace Engine
