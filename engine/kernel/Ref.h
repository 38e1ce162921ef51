#pragma once
// Object references. Objects and components are shared: a reference keeps the memory valid
// after destruction, so reading a destroyed component's plain fields is safe. Two tests:
//   Alive(ref)  false once the object or component has been destroyed (the engine's equality);
//   IsSet(ref)  true while the reference points at something, destroyed or not.
#include <memory>

namespace Engine {

template <typename T>
using Ref = std::shared_ptr<T>;

template <typename T>
bool Alive(const Ref<T>& ref) {
  return ref && !ref->IsDestroyed();
}
template <typename T>
bool Alive(const T* ptr) {
  return ptr && !ptr->IsDestroyed();
}
template <typename T>
bool IsSet(const Ref<T>& ref) {
  return ref != nullptr;
}

}  // namespace Engine
