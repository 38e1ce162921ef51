#pragma once
// The lookup both component bases share: the first active T in the loaded scenes, else (when
// there is none) a new object carrying a T, named prefix + T's registered type name.
#include "engine/kernel/Object.h"
#include "engine/kernel/Runtime.h"

#include <string>
#include <string_view>

namespace Halfday::Detail {

// Runs under the caller's lock. Adding the component wakes it inside AddComponent, so its Init
// runs before this returns; an Init that asks for the instance re-enters here, finds the new
// component by the search and stores it, and no second object is made.
template <typename T>
void FindOrCreate(Engine::Ref<T>& stored, std::string_view prefix, bool keepAlive) {
  Engine::SceneManager& scenes = Engine::Runtime::Current().Scenes();
  stored = scenes.FindFirst<T>();
  if (scenes.CountAll<T>() >= 2 || stored) return;
  auto object = Engine::GameObject::Create(std::string());
  auto component = object->template AddComponent<T>();
  stored = component;
  object->SetName(std::string(prefix) + std::string(component->TypeName()));
  if (keepAlive) scenes.KeepAlive(object);
}

}  // namespace Halfday::Detail
