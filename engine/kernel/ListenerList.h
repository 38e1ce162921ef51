#pragma once
// Listener lists: the one way the engine and the game keep callbacks keyed by id.
//  - Delivery runs in the order listeners were added, over the listeners present when it
//    starts: one added meanwhile hears the next call, one removed before its turn (by itself
//    or by an earlier listener) is skipped.
//  - Deliveries may nest; removed listeners are freed once none is running, so a listener
//    may remove itself while it runs.
//  - A listener's exception is logged with the list's name and delivery goes on.
//  - Ids start at 1 and are never reused, so a stale id removes nothing.
// Main thread only.
#include <algorithm>
#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Engine {

namespace Detail {

void LogListenerException(std::string_view listName, const std::exception_ptr& exception);

template <typename F>
void GuardListener(std::string_view listName, F&& call) {
  try {
    call();
  } catch (...) {
    LogListenerException(listName, std::current_exception());
  }
}

// The slots behind every listener list; a slot holds whatever its list delivers to (a
// function, a subject's observer, a named frame callback).
template <typename T>
class SlotList {
 public:
  SlotList() = default;
  SlotList(const SlotList&) = delete;
  SlotList& operator=(const SlotList&) = delete;

  int Add(T value) {
    const int id = _nextId++;
    _slots.push_back(std::make_unique<Slot>(Slot{id, std::move(value), true}));
    return id;
  }

  void Remove(int id) {
    Slot* slot = Find(id);
    if (!slot || !slot->active) return;
    slot->active = false;
    ++_inactive;
    CompactIfIdle();
  }

  void RemoveAll() {
    for (auto& slot : _slots)
      if (slot->active) {
        slot->active = false;
        ++_inactive;
      }
    CompactIfIdle();
  }

  template <typename Visit>
  void ForEach(Visit&& visit) {
    const std::size_t count = _slots.size();
    PassGuard pass{*this};
    for (std::size_t i = 0; i < count; ++i) {
      Slot* slot = _slots[i].get();  // the vector may grow during the visit; the slot stays put
      if (slot->active) visit(slot->value);
    }
  }

  // Visits one slot as a pass would: it is not freed while visited, even if removed meanwhile.
  template <typename Visit>
  void VisitOne(int id, Visit&& visit) {
    Slot* slot = Find(id);
    if (!slot || !slot->active) return;
    PassGuard pass{*this};
    visit(slot->value);
  }

  std::size_t Count() const { return _slots.size() - _inactive; }

 private:
  struct Slot {
    int id;
    T value;
    bool active;
  };
  struct PassGuard {
    SlotList& list;
    explicit PassGuard(SlotList& l) : list(l) { ++list._depth; }
    ~PassGuard() {
      --list._depth;
      list.CompactIfIdle();
    }
    PassGuard(const PassGuard&) = delete;
    PassGuard& operator=(const PassGuard&) = delete;
  };

  // Ids grow with every Add and compaction keeps the order, so the slots stay sorted by id.
  Slot* Find(int id) const {
    auto it = std::lower_bound(_slots.begin(), _slots.end(), id,
                               [](const std::unique_ptr<Slot>& slot, int key) { return slot->id < key; });
    return it != _slots.end() && (*it)->id == id ? it->get() : nullptr;
  }

  void CompactIfIdle() {
    if (_depth != 0 || _inactive == 0) return;
    auto firstDead = std::stable_partition(_slots.begin(), _slots.end(), [](const auto& s) { return s->active; });
    // Freed after the list is consistent again: a freed listener's captures may touch it.
    std::vector<std::unique_ptr<Slot>> dead(std::make_move_iterator(firstDead), std::make_move_iterator(_slots.end()));
    _slots.erase(firstDead, _slots.end());
    _inactive = 0;
  }

  std::vector<std::unique_ptr<Slot>> _slots;
  std::size_t _inactive = 0;
  int _depth = 0;
  int _nextId = 1;
};

}  // namespace Detail

template <typename... Args>
class ListenerList {
 public:
  using Listener = std::function<void(Args...)>;

  explicit ListenerList(std::string name = {}) : _name(std::move(name)) {}

  // Returns the id for Remove.
  int Add(Listener listener) { return _slots.Add(std::move(listener)); }
  void Remove(int id) { _slots.Remove(id); }
  void Clear() { _slots.RemoveAll(); }

  void Invoke(Args... args) {
    _slots.ForEach([&](Listener& listener) {
      if (listener) Detail::GuardListener(_name, [&] { listener(args...); });
    });
  }
  // Delivery for an owner that logs a listener's exception its own way.
  template <typename Call>
  void ForEach(Call&& call) {
    _slots.ForEach([&](Listener& listener) {
      if (listener) call(listener);
    });
  }

  std::size_t Count() const { return _slots.Count(); }
  bool Empty() const { return _slots.Count() == 0; }
  const std::string& Name() const { return _name; }

 private:
  std::string _name;
  Detail::SlotList<Listener> _slots;
};

}  // namespace Engine
