#include "story/state/GameDelegate.h"

#include "engine/kernel/ListenerList.h"

#include <mutex>

namespace Halfday::GameDelegate {

namespace {
// The engine's listener list behind a lock, since adds and removes may come from any thread;
// recursive, so a handler may remove itself while the notice runs.
struct Handlers {
  std::recursive_mutex Lock;
  Engine::ListenerList<> List{"GameDelegate.OnDialogueInit"};
  int Generation = 0;
};
Handlers& State() {
  static Handlers handlers;
  return handlers;
}
}  // namespace

int AddOnDialogueInit(DialogueInitDelegate handler) {
  auto& s = State();
  std::lock_guard lock(s.Lock);
  return s.List.Add(std::move(handler));
}

void RemoveOnDialogueInit(int id) {
  auto& s = State();
  std::lock_guard lock(s.Lock);
  s.List.Remove(id);
}

void InvokeOnDialogueInit() {
  auto& s = State();
  std::lock_guard lock(s.Lock);
  ++s.Generation;
  s.List.Invoke();
}

int DialogueGeneration() {
  auto& s = State();
  std::lock_guard lock(s.Lock);
  return s.Generation;
}

}  // namespace Halfday::GameDelegate
