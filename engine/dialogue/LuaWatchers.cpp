/*
 * Polls compiled store expressions and calls back when a result changes. Add compiles the
 * expression and keeps the store's handle; Update evaluates the watchers and compares each result
 * with the last one seen. Removal has two steps: Drop marks a watcher and releases its handle, and
 * Compact erases marked ones once no Update is running. The store must outlive this object,
 * because destruction releases the remaining handles through it.
 */
#include "engine/dialogue/LuaWatchers.h"

#include "engine/kernel/Log.h"

#include <fmt/format.h>

namespace Engine {

LuaWatchers::~LuaWatchers() {
  for (auto& w : _watchers) Drop(*w);
}

WatchId LuaWatchers::Add(std::string_view expression, Callback callback, std::string_view owner) {
  int handle = _store.CompileExpression(expression, fmt::format("watcher \"{}\"", expression));
  if (handle == 0) return 0;
  auto watcher = std::make_shared<Watcher>();
  watcher->Id = _nextId++;
  watcher->Expression = std::string(expression);
  watcher->Owner = std::string(owner);
  watcher->Handle = handle;
  watcher->OnChange = std::move(callback);
  // Read before the watcher joins the list, so the first Update compares against this value; a
  // failing expression starts from nil.
  watcher->Seen = Read(*watcher);
  _watchers.push_back(watcher);
  return watcher->Id;
}

LuaValue LuaWatchers::Read(Watcher& watcher) {
  std::string error;
  auto value = _store.Evaluate(watcher.Handle, &error);
  if (value) return *value;
  if (!watcher.ErrorLogged) {
    watcher.ErrorLogged = true;
    Log::Error("Lua watcher \"{}\" failed (reads as nil): {}", watcher.Expression, error);
  }
  return {};
}

void LuaWatchers::Drop(Watcher& watcher) {
  // Makes a second Drop harmless: the handle is released once, even if RemoveAll or the destructor
  // meets a watcher already marked.
  if (watcher.Removed) return;
  watcher.Removed = true;
  _store.ReleaseExpression(watcher.Handle);
  watcher.Handle = 0;
  watcher.OnChange = nullptr;
}

bool LuaWatchers::Remove(WatchId id) {
  for (auto& w : _watchers)
    if (w->Id == id && !w->Removed) {
      Drop(*w);
      // Compact may erase from the vector being iterated, so the loop must be left right after it.
      Compact();
      return true;
    }
  return false;
}

int LuaWatchers::Remove(std::string_view expression, std::string_view owner) {
  int removed = 0;
  for (auto& w : _watchers)
    if (!w->Removed && w->Expression == expression && w->Owner == owner) {
      Drop(*w);
      ++removed;
    }
  Compact();
  return removed;
}

void LuaWatchers::RemoveAll() {
  for (auto& w : _watchers) Drop(*w);
  Compact();
}

std::size_t LuaWatchers::Count() const {
  std::size_t n = 0;
  for (const auto& w : _watchers) n += w->Removed ? 0 : 1;
  return n;
}

void LuaWatchers::Compact() {
  // A depth count rather than a flag: if a callback calls Update, the inner pass leaves erasing to
  // the outer one, whose indexes stay valid.
  if (_updating == 0) std::erase_if(_watchers, [](const auto& w) { return w->Removed; });
}

void LuaWatchers::Update() {
  ++_updating;
  const std::size_t count = _watchers.size();
  for (std::size_t i = 0; i < count; ++i) {
    // A callback may add watchers and so move the vector: hold this one by its own pointer.
    std::shared_ptr<Watcher> watcher = _watchers[i];
    if (watcher->Removed) continue;
    LuaValue value = Read(*watcher);
    if (value == watcher->Seen) continue;
    // Stored before the call, so a callback that throws is not called again for the same value.
    watcher->Seen = value;
    // A copy, because a callback that removes its own watcher makes Drop clear OnChange while it
    // is still running.
    auto callback = watcher->OnChange;
    try {
      callback(value);
    } catch (const std::exception& e) {
      Log::Error("Lua watcher \"{}\": the callback threw: {}", watcher->Expression, e.what());
    }
  }
  --_updating;
  Compact();
}

}  // namespace Engine
