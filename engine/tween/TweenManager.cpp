/*
 * Steps one runtime's tweens once per frame. Current creates the manager on first use and hooks
 * Update into the frame loop; Add appends to the list, which Update and Kill walk by index.
 * Callbacks run during a walk can add or kill tweens, so _passes counts the walks under way and
 * Compact shortens the list only when none is left.
 */
#include "engine/tween/TweenManager.h"

#include "engine/kernel/Log.h"
#include "engine/kernel/PerRuntime.h"
#include "engine/kernel/Runtime.h"

#include <algorithm>
#include <exception>

namespace Engine::Detail {

namespace {
PerRuntime<TweenManager>& Managers() {
  static PerRuntime<TweenManager> managers;
  return managers;
}
}  // namespace

TweenManager* TweenManager::Find() { return Runtime::HasCurrent() ? Managers().Find(Runtime::Current()) : nullptr; }

TweenManager* TweenManager::Current() {
  if (!Runtime::HasCurrent()) {
    Log::Error("A tween was started with no running frame loop; it will never run");
    return nullptr;
  }
  Runtime& runtime = Runtime::Current();
  if (runtime.IsQuitting()) return nullptr;
  if (auto* existing = Find()) return existing;
  TweenManager* manager =
      &Managers().Get(runtime, [&runtime] { return std::unique_ptr<TweenManager>(new TweenManager(runtime)); });
  // Reached only when the manager has just been made, so the hook is added once. It holds a plain
  // pointer, so the manager must live for as long as the hook can run.
  runtime.AddHook(FrameHook::UpdateTweens, [manager] { manager->Update(); });
  return manager;
}

void TweenManager::Add(const std::shared_ptr<TweenState>& tween) {
  tween->createdFrame = _runtime.Time().FrameCount;
  _tweens.push_back(tween);
}

int TweenManager::Kill(const TweenTarget& target, bool complete) {
  if (!target.IsSet()) return 0;
  int killed = 0;
  ++_passes;
  const std::size_t count = _tweens.size();  // completion callbacks may start new tweens
  for (std::size_t i = 0; i < count; ++i) {
    // A copy, not a reference: a callback that starts a tween can make the vector reallocate, and
    // the state must outlive its own callbacks.
    auto tween = _tweens[i];
    if (tween->finished || tween->nested || !tween->target.SameAs(target)) continue;
    tween->Kill(complete);
    ++killed;
  }
  --_passes;
  Compact();
  return killed;
}

std::size_t TweenManager::PlayingCount() const {
  // During a pass the list can still hold finished and nested tweens, so its size is not the
  // answer.
  return static_cast<std::size_t>(
      std::count_if(_tweens.begin(), _tweens.end(), [](auto& t) { return !t->finished && !t->nested; }));
}

void TweenManager::Update() {
  const TimeState& time = _runtime.Time();
  ++_passes;
  // Taken before the loop, so tweens added by callbacks wait for the next frame.
  const std::size_t count = _tweens.size();
  for (std::size_t i = 0; i < count; ++i) {
    auto tween = _tweens[i];
    if (tween->finished || tween->nested) continue;
    if (tween->target.IsSet() && !tween->target.IsAlive()) {
      tween->Kill(false);  // the target went away: end quietly
      continue;
    }
    // The frame's delta covers time before a tween made in this frame existed, so its first step
    // is at zero.
    if (tween->createdFrame != time.FrameCount)
      tween->elapsed += tween->unscaledTime ? time.UnscaledDeltaTime : time.DeltaTime;
    try {
      // Completion callbacks catch their own exceptions, so what arrives below comes from a
      // getter, setter or similar step. Thrown by a child, it ends the whole sequence.
      if (tween->Evaluate(tween->elapsed)) tween->Complete();
    } catch (const std::exception& e) {
      Log::Error("Tween stopped: {}", e.what());
      tween->Kill(false);
    } catch (...) {
      Log::Error("Tween stopped: unknown exception");
      tween->Kill(false);
    }
  }
  --_passes;
  Compact();
}

void TweenManager::Compact() {
  if (_passes != 0) return;
  // Keeps the removed states alive until the list is consistent again; releasing them can destroy
  // captured objects whose destructors may call back into the manager.
  std::vector<std::shared_ptr<TweenState>> done;
  auto firstDone =
      std::stable_partition(_tweens.begin(), _tweens.end(), [](auto& t) { return !t->finished && !t->nested; });
  done.assign(std::make_move_iterator(firstDone), std::make_move_iterator(_tweens.end()));
  _tweens.erase(firstDone, _tweens.end());
}

}  // namespace Engine::Detail
