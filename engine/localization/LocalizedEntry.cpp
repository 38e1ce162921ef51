/*
 * Resolves a table and entry pair to text or an audio asset key and pushes the result to one
 * handler. The pair, the handler and the system sit in a shared State. Changed installs the
 * handler and calls it at once; after that an edit of the pair or a change of locale ends in
 * State::Notify, which looks the value up afresh.
 */
#include "engine/kernel/Log.h"
#include "engine/localization/Localization.h"

namespace Engine::Localization::Detail {

EntryReference::EntryReference(Kind kind, std::string table, std::string entry) : _state(std::make_shared<State>()) {
  _state->kind = kind;
  _state->table = std::move(table);
  _state->entry = std::move(entry);
}

EntryReference::EntryReference(const EntryReference& other)
    : EntryReference(other._state->kind, other._state->table, other._state->entry) {}

// Takes over the names only: this object's kind, handler and locale subscription stay, and its
// handler is called even when the names are equal.
EntryReference& EntryReference::operator=(const EntryReference& other) {
  if (this != &other) {
    _state->table = other._state->table;
    _state->entry = other._state->entry;
    _state->Notify();
  }
  return *this;
}

void EntryReference::SetReference(std::string table, std::string entry) {
  if (table == _state->table && entry == _state->entry) return;
  _state->table = std::move(table);
  _state->entry = std::move(entry);
  _state->Notify();
}

void EntryReference::SetEntry(std::string entry) { SetReference(_state->table, std::move(entry)); }

std::string EntryReference::Value(const LocalizationSystem& system) const {
  if (_state->kind == Kind::String) return system.GetString(_state->table, _state->entry);
  return system.GetAudioAsset(_state->table, _state->entry);
}

void EntryReference::State::Notify() const {
  // The lifetime token is checked before the raw system pointer is used, since the system may be
  // gone first.
  if (!handler || !system || lifetime.expired()) return;
  auto call = handler;  // the handler may replace itself
  if (kind == Kind::String)
    call(system->GetString(table, entry));
  else
    call(system->GetAudioAsset(table, entry));
}

Subscription EntryReference::Changed(std::function<void(const std::string&)> handler, LocalizationSystem& system) {
  State& state = *_state;
  // Each call takes a new number. A Subscription from an earlier call that ends later finds, say,
  // 1 against 2 and leaves the newer handler in place.
  int generation = ++state.generation;
  state.localeSubscription.Reset();  // a new handler replaces the old one
  state.handler = std::move(handler);
  state.system = &system;
  state.lifetime = system.LifetimeToken();
  std::weak_ptr<State> weak = _state;
  state.localeSubscription = system.OnSelectedLocaleChanged([weak](const Locale&) {
    if (auto s = weak.lock()) s->Notify();
  });
  state.Notify();
  return Subscription(_state, [weak, generation] {
    auto s = weak.lock();
    if (!s || s->generation != generation) return;
    s->localeSubscription.Reset();
    s->handler = nullptr;
    s->system = nullptr;
  });
}

}  // namespace Engine::Localization::Detail
