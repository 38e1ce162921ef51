/*
 * Joins the database, Lua store, watchers and conversation runner, and turns script requests into
 * events. A script's UpdateTracker call only sets a flag; FlushTracker raises the event later,
 * when the runner calls back or at the end of Update, so several calls before a flush give one
 * event.
 */
#include "engine/dialogue/DialogueSystem.h"

#include "engine/dialogue/StoreSaveData.h"
#include "engine/kernel/Log.h"

namespace Engine {

DialogueSystem::DialogueSystem(DialogueDatabase database, LuaStoreLimits limits)
    : _database(std::move(database)),
      _store(std::make_unique<LuaStore>(limits)),
      _watchers(std::make_unique<LuaWatchers>(*_store)),
      _runner(std::make_unique<ConversationRunner>(_database, *_store, [this] { FlushTracker(); })) {
  _store->Reset(_database.InitialValues());
  _store->RegisterFunction("UpdateTracker", [this] { _trackerPending = true; });
}

DialogueSystem::~DialogueSystem() {
  // Silent: listeners may already be gone when their owner tears the system down.
  _runner->ConversationEnded.Clear();
  _runner->Stop();
  _watchers->RemoveAll();
}

void DialogueSystem::Start() {
  if (!_initialized) _startRequested = true;
}

void DialogueSystem::FlushTracker() {
  if (!_trackerPending) return;
  // Cleared before the event goes out, so a request made by a listener is kept for the next flush.
  _trackerPending = false;
  UpdateTracker.Invoke();
}

std::string DialogueSystem::GetText(std::string_view table, std::string_view key) const {
  auto text = _database.TextTableEntry(table, key, Language());
  if (text) return *text;
  Log::Warning("Dialogue: text table \"{}\" has no key \"{}\"", table, key);
  return std::string(key);
}

void DialogueSystem::ResetToInitialValues() { _store->Reset(_database.InitialValues()); }

std::string DialogueSystem::GetSaveData() const { return StoreSaveData::ToText(_store->Snapshot()); }

bool DialogueSystem::ApplySaveData(std::string_view text) {
  std::string error;
  auto values = StoreSaveData::Parse(text, &error);
  if (!values) {
    Log::Error("Dialogue: save data refused, store left as it was: {}", error);
    return false;
  }
  // Resetting first gives values absent from the save their initial value. If the save lacks a
  // variable that starts at 1, it reads 1 afterwards.
  _store->Reset(_database.InitialValues());
  _store->Overlay(*values);
  return true;
}

void DialogueSystem::Update(double deltaTime) {
  if (_startRequested) {
    _startRequested = false;
    // Set before the event, so listeners already see the system as initialized and a further Start
    // does nothing.
    _initialized = true;
    Initialized.Invoke();
  }
  _runner->Update(deltaTime);
  _watchers->Update();
  FlushTracker();
}

}  // namespace Engine
