#pragma once
// Plays one conversation at a time from the database over the story store.
//  - Start(title) stops any active conversation, raises ConversationStarted and enters the
//    root entry (id 0).
//  - Entering an entry runs its script at once (an error is logged and play goes on), then
//    advances: the linked entries in link order, highest priority first; an empty condition is
//    true, an error false. The first valid line is entered at once (no display wait). Else, if
//    any response is valid, the response menu opens with every response, those whose condition
//    fails marked not interactable. Else the conversation ends.
//  - The response time-out (0 = none) counts game time while a menu is open and play is not
//    paused; a change applies from the next menu. When it runs out, the first interactable
//    response is chosen.
#include "engine/dialogue/DialogueDatabase.h"
#include "engine/dialogue/DialogueEvent.h"
#include "engine/dialogue/LuaStore.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

struct DialogueResponse {
  int ConversationId = 0;
  int EntryId = 0;
  std::string Text;           // menu text in the current language (else the line text)
  bool Interactable = true;   // its condition holds
  std::string ConditionText;  // the authored condition, for requirement displays
};

class ConversationRunner {
 public:
  // Entries entered in one go before the conversation is ended as a loop.
  static constexpr int MaxEntriesPerAdvance = 256;

  ConversationRunner(const DialogueDatabase& database, LuaStore& store, std::function<void()> afterScript = {});

  bool Start(std::string_view title);
  // Closes the menu and ends at once; no further scripts run.
  void Stop();
  bool IsActive() const { return _active; }
  const std::string& ActiveTitle() const { return _title; }
  const DialogueEntry* CurrentEntry() const { return _active ? _current : nullptr; }

  bool IsMenuOpen() const { return _menuOpen; }
  const std::vector<DialogueResponse>& Responses() const { return _responses; }
  // Accepted only for an interactable response of the open menu.
  bool ChooseResponse(std::size_t index);

  void SetResponseTimeout(double seconds) { _timeout = seconds > 0 ? seconds : 0; }
  double ResponseTimeout() const { return _timeout; }
  // Seconds left on the open menu's timer; 0 without a timer.
  double RemainingResponseTime() const { return _menuOpen ? _remaining : 0; }
  void SetPaused(bool paused) { _paused = paused; }
  bool IsPaused() const { return _paused; }
  // Not-interactable responses are listed (the default) or left out.
  void SetIncludeInvalidEntries(bool include) { _includeInvalid = include; }

  void SetLanguage(std::string language);
  const std::string& Language() const { return _language; }

  // Game time since the previous update.
  void Update(double deltaTime);

  DialogueEvent<std::string> ConversationStarted{"conversation started"};
  DialogueEvent<DialogueResponse> ResponseSelected{"response selected"};
  DialogueEvent<std::string> ConversationEnded{"conversation ended"};
  // Each entry once its script has run (lines and chosen responses).
  DialogueEvent<DialogueEntry> EntryEntered{"entry entered"};
  // The menu's responses once it is open, and its close (chosen, timed out or stopped), so a
  // view builds and removes its buttons without polling.
  DialogueEvent<std::vector<DialogueResponse>> MenuOpened{"menu opened"};
  DialogueEvent<> MenuClosed{"menu closed"};

 private:
  void Enter(const DialogueEntry* entry);
  void OpenMenu(const std::vector<std::pair<const DialogueEntry*, bool>>& responses);
  void FillTexts();
  void End();
  std::vector<const DialogueEntry*> Children(const DialogueEntry& entry) const;
  std::string Where(const DialogueEntry& entry, const char* part) const;

  const DialogueDatabase& _database;
  LuaStore& _store;
  std::function<void()> _afterScript;
  bool _active = false;
  std::string _title;
  const DialogueEntry* _current = nullptr;
  bool _menuOpen = false;
  std::vector<DialogueResponse> _responses;
  std::vector<const DialogueEntry*> _menuEntries;
  double _timeout = 0;
  double _menuTimeout = 0;
  double _remaining = 0;
  bool _paused = false;
  bool _includeInvalid = true;
  std::string _language;
  unsigned _generation = 0;  // changes on every start and end, so a handler's restart wins
};

}  // namespace Engine
