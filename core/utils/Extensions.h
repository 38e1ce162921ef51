#pragma once
// Plain reference tests: a destroyed object that is still referenced is not null here (use
// Engine::Alive for the engine's test).
#include "engine/kernel/Ref.h"

namespace Halfday::Extensions {

template <typename T>
bool IsNull(const Engine::Ref<T>& ref) {
  return ref == nullptr;
}
template <typename T>
bool IsNull(const T* ptr) {
  return ptr == nullptr;
}
template <typename T>
bool IsNotNull(const Engine::Ref<T>& ref) {
  return ref != nullptr;
}
template <typename T>
bool IsNotNull(const T* ptr) {
  return ptr != nullptr;
}

// Whether the object is a T (false for none).
template <typename T, typename U>
bool IsTypeof(const Engine::Ref<U>& ref) {
  return dynamic_cast<const T*>(ref.get()) != nullptr;
}

}  // namespace Halfday::Extensions
