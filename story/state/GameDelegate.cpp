#include "story/state/GameDelegate.h"

#include <mutex>
#include <utility>
#include <vector>

namespace Halfday::GameDelegate {

namespace {
struct Handlers {
  std::mutex Lock;
  std::vector<std::pair<int, DialogueInitDelegate>> List;
  int NextId = 1;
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
  s.List.emplace_back(s.NextId, std::move(handler));
  return s.NextId++;
}

void RemoveOnDialogueInit(int id) {
  auto& s = State();
  std::lock_guard lock(s.Lock);
  std::erase_if(s.List, [id](const auto& h) { return h.first == id; });
}

bool HasOnDialogueInit(int id) {
  auto& s = State();
  std::lock_guard lock(s.Lock);
  for (const auto& h : s.List)
    if (h.first == id) return true;
  return false;
}

void InvokeOnDialogueInit() {
  std::vector<std::pair<int, DialogueInitDelegate>> snapshot;
  {
    auto& s = State();
    std::lock_guard lock(s.Lock);
    ++s.Generation;
    snapshot = s.List;
  }
  for (auto& [id, handler] : snapshot)
    if (HasOnDialogueInit(id)) handler();
}

int DialogueGeneration() {
  auto& s = State();
  std::lock_guard lock(s.Lock);
  return s.Generation;
}

}  // namespace Halfday::GameDelegate
