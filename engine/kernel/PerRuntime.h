#pragma once
// State a service keeps once per runtime. Several runtimes run one after another in one process
// (every test makes its own), so a plain static would carry one runtime's state into the next.
// The state is dropped at its runtime's teardown. It is keyed by the runtime's serial, not its
// address: state made during or after the teardown hooks is never dropped, and a later runtime at
// the same address must not find it.
#include "engine/kernel/Runtime.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace Engine {

template <typename T>
class PerRuntime {
 public:
  // The runtime's state, or null when it has none yet.
  T* Find(const Runtime& runtime) const {
    for (auto& [serial, s] : _states)
      if (serial == runtime.Serial()) return s.get();
    return nullptr;
  }

  // The runtime's state, made by make on first use.
  T& Get(
      Runtime& runtime, const std::function<std::unique_ptr<T>()>& make = [] { return std::make_unique<T>(); }) {
    if (T* existing = Find(runtime)) return *existing;
    _states.emplace_back(runtime.Serial(), make());
    const std::uint64_t key = runtime.Serial();
    runtime.AddHook(FrameHook::Teardown, [this, key] {
      auto it = std::find_if(_states.begin(), _states.end(), [key](const auto& p) { return p.first == key; });
      if (it == _states.end()) return;
      // Out of the list before it is destroyed: its destructor may look for it again.
      auto dying = std::move(it->second);
      _states.erase(it);
    });
    return *_states.back().second;
  }

 private:
  std::vector<std::pair<std::uint64_t, std::unique_ptr<T>>> _states;
};

}  // namespace Engine
