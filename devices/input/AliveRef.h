#pragma once
// What a weak reference points at while it is alive; none once it is destroyed or gone.
#include "engine/kernel/Ref.h"

#include <memory>

namespace Halfday {

template <typename T>
Engine::Ref<T> AliveOrNone(const std::weak_ptr<T>& weak) {
  Engine::Ref<T> ref = weak.lock();
  return Engine::Alive(ref) ? ref : nullptr;
}

}  // namespace Halfday
