#pragma once
// The subscriber list behind subjects and frame sources. A pass visits the slots present
// when it starts: a slot removed before it is reached is skipped, one added meanwhile waits for
// the next pass. Passes may nest; removed slots are freed once no pass is running, so a
// handler may remove itself while it runs.
#include <algorithm>
#include <memory>
#include <vector>

namespace Engine::Detail {

template <typename F>
class SlotList {
 public:
  struct Slot {
    F fn;
    bool active = true;
  };
  using SlotRef = std::shared_ptr<Slot>;

  SlotList() = default;
  SlotList(const SlotList&) = delete;
  SlotList& operator=(const SlotList&) = delete;

  SlotRef Add(F fn) {
    auto slot = std::make_shared<Slot>(Slot{std::move(fn), true});
    _slots.push_back(slot);
    return slot;
  }

  void Remove(const SlotRef& slot) {
    if (!slot->active) return;
    slot->active = false;
    ++_inactive;
    CompactIfIdle();
  }

  void RemoveAll() {
    for (auto& s : _slots)
      if (s->active) {
        s->active = false;
        ++_inactive;
      }
    CompactIfIdle();
  }

  template <typename Visit>
  void ForEach(Visit&& visit) {
    const std::size_t count = _slots.size();
    ++_depth;
    struct PassEnd {
      SlotList& list;
      ~PassEnd() {
        --list._depth;
        list.CompactIfIdle();
      }
    } end{*this};
    for (std::size_t i = 0; i < count; ++i) {
      Slot* slot = _slots[i].get();  // the vector may grow during the visit
      if (slot->active) visit(slot->fn);
    }
  }

  std::size_t Count() const { return _slots.size() - _inactive; }

 private:
  void CompactIfIdle() {
    if (_depth != 0 || _inactive == 0) return;
    auto firstDead = std::stable_partition(_slots.begin(), _slots.end(), [](const SlotRef& s) { return s->active; });
    // Freed after the list is consistent again: a freed handler's captures may touch it.
    std::vector<SlotRef> dead(std::make_move_iterator(firstDead), std::make_move_iterator(_slots.end()));
    _slots.erase(firstDead, _slots.end());
    _inactive = 0;
  }

  std::vector<SlotRef> _slots;
  std::size_t _inactive = 0;
  int _depth = 0;
};

}  // namespace Engine::Detail
