#pragma once
// The dialogue system: a database, the story store built from its initial values, Lua
// watchers and the conversation runner. Update() is its per-frame step (the response timer
// first, then the watchers). Main thread only.
#include "engine/dialogue/ConversationRunner.h"
#include "engine/dialogue/DialogueDatabase.h"
#include "engine/dialogue/DialogueEvent.h"
#include "engine/dialogue/LuaStore.h"
#include "engine/dialogue/LuaWatchers.h"

#include <memory>
#include <string>
#include <string_view>

namespace Engine {

class DialogueSystem {
 public:
  explicit DialogueSystem(DialogueDatabase database, LuaStoreLimits limits = {});
  DialogueSystem(const DialogueSystem&) = delete;
  DialogueSystem& operator=(const DialogueSystem&) = delete;
  ~DialogueSystem();

  const DialogueDatabase& Database() const { return _database; }
  LuaStore& Store() { return *_store; }
  LuaWatchers& Watchers() { return *_watchers; }
  ConversationRunner& Conversations() { return *_runner; }

  LuaValue GetVariable(std::string_view name) const { return _store->GetVariable(name); }
  void SetVariable(std::string_view name, const LuaValue& v) { _store->SetVariable(name, v); }
  LuaValue GetActorField(std::string_view a, std::string_view f) const { return _store->GetActorField(a, f); }
  void SetActorField(std::string_view a, std::string_view f, const LuaValue& v) { _store->SetActorField(a, f, v); }
  LuaValue GetItemField(std::string_view i, std::string_view f) const { return _store->GetItemField(i, f); }
  void SetItemField(std::string_view i, std::string_view f, const LuaValue& v) { _store->SetItemField(i, f, v); }

  // Initialisation completes on the next Update (callers register for it before Start).
  void Start();
  bool IsInitialized() const { return _initialized; }

  bool StartConversation(std::string_view title) { return _runner->Start(title); }
  void StopAllConversations() { _runner->Stop(); }

  // Language codes ("en", "th", "zh-hans", "zh-hant") match in any case.
  void SetLanguage(std::string language) { _runner->SetLanguage(std::move(language)); }
  const std::string& Language() const { return _runner->Language(); }
  // A text table's text in the current language; a missing table or key gives the key, with
  // a warning.
  std::string GetText(std::string_view table, std::string_view key) const;

  // The store back to the database's initial values.
  void ResetToInitialValues();
  // The whole store as save-data text (JSON data).
  std::string GetSaveData() const;
  // Validates the whole text first; on any fault logs and returns false with the store
  // untouched. Otherwise resets to the initial values and applies every saved value.
  bool ApplySaveData(std::string_view text);

  // Raised by scripts calling UpdateTracker() (after the script) or by RaiseUpdateTracker.
  void RaiseUpdateTracker() { UpdateTracker.Invoke(); }

  void Update(double deltaTime);

  DialogueEvent<> Initialized{"initialized"};
  DialogueEvent<> UpdateTracker{"update tracker"};

 private:
  void FlushTracker();

  DialogueDatabase _database;
  std::unique_ptr<LuaStore> _store;
  std::unique_ptr<LuaWatchers> _watchers;
  std::unique_ptr<ConversationRunner> _runner;
  bool _startRequested = false;
  bool _initialized = false;
  bool _trackerPending = false;
};

}  // namespace Engine
