/*
 * Walks linked dialogue entries, running their scripts and testing their conditions through the
 * store, until a menu needs an answer or no valid link remains. Start and ChooseResponse both hand
 * an entry to Enter, which loops through lines and then opens a menu or ends the conversation;
 * Update answers a menu whose timer has run out. Event handlers may call back into the runner, so
 * these paths compare _generation after raising an event and drop out if it changed.
 */
#include "engine/dialogue/ConversationRunner.h"

#include "engine/kernel/Log.h"

#include <fmt/format.h>

#include <algorithm>

namespace Engine {

ConversationRunner::ConversationRunner(const DialogueDatabase& database, LuaStore& store,
                                       std::function<void()> afterScript)
    : _database(database), _store(store), _afterScript(std::move(afterScript)) {}

bool ConversationRunner::Start(std::string_view title) {
  const auto* conversation = _database.FindConversation(title);
  if (!conversation) {
    Log::Warning("Dialogue: no conversation titled \"{}\"", title);
    return false;
  }
  if (_active) Stop();
  _active = true;
  _title = conversation->Title;
  _current = conversation->FindEntry(0);
  unsigned generation = ++_generation;
  ConversationStarted.Invoke(_title);
  // A handler has already stopped this conversation or started another, so entering the root now
  // would overwrite that state.
  if (generation != _generation) return true;
  Enter(conversation->FindEntry(0));
  return true;
}

void ConversationRunner::Stop() {
  if (_active) End();
}

// Clears the state and advances the generation before raising events, so handlers find an inactive
// runner and can start a new conversation. The title moves to a local because _title is emptied
// first.
void ConversationRunner::End() {
  const bool menuWasOpen = _menuOpen;
  _menuOpen = false;
  _responses.clear();
  _active = false;
  _current = nullptr;
  ++_generation;
  std::string title = std::move(_title);
  _title.clear();
  if (menuWasOpen) MenuClosed.Invoke();
  ConversationEnded.Invoke(title);
}

std::string ConversationRunner::Where(const DialogueEntry& entry, const char* part) const {
  return fmt::format("conversation \"{}\" entry {} {}", _title, entry.Id, part);
}

std::vector<const DialogueEntry*> ConversationRunner::Children(const DialogueEntry& entry) const {
  std::vector<const DialogueLink*> links;
  for (const auto& link : entry.Links) links.push_back(&link);
  // Stable, so equal priorities keep their authored order: links with priorities 1, 3, 3 come out
  // as second, third, first.
  std::stable_sort(links.begin(), links.end(), [](auto* a, auto* b) { return a->Priority > b->Priority; });
  std::vector<const DialogueEntry*> children;
  for (const auto* link : links) children.push_back(_database.FindEntry(link->ConversationId, link->EntryId));
  return children;
}

void ConversationRunner::Enter(const DialogueEntry* entry) {
  const unsigned generation = _generation;
  for (int steps = 0; entry; ++steps) {
    // Stops a cycle of valid lines from hanging the frame: 256 entries run, and the 257th ends the
    // conversation instead.
    if (steps >= MaxEntriesPerAdvance) {
      Log::Error("Dialogue: conversation \"{}\" entered {} entries without a response; ended as a loop", _title,
                 MaxEntriesPerAdvance);
      End();
      return;
    }
    _current = entry;
    _store.Run(entry->Script, Where(*entry, "script"));
    if (_afterScript) _afterScript();
    if (generation != _generation) return;
    EntryEntered.Invoke(*entry);
    if (generation != _generation) return;

    const DialogueEntry* nextLine = nullptr;
    std::vector<std::pair<const DialogueEntry*, bool>> responses;
    for (const auto* child : Children(*entry)) {
      bool isResponse = _database.IsPlayerEntry(*child);
      // After the first valid line, later lines are skipped without running their conditions;
      // responses are still tested, but count only if no line was valid.
      if (!isResponse && nextLine) continue;
      bool valid = _store.Condition(child->Conditions, Where(*child, "condition"));
      if (!isResponse) {
        if (valid) nextLine = child;
      } else {
        responses.emplace_back(child, valid);
      }
    }
    if (nextLine) {
      entry = nextLine;
      continue;
    }
    // Also true for an empty list, so an entry without links ends the conversation here.
    if (std::none_of(responses.begin(), responses.end(), [](const auto& r) { return r.second; })) {
      End();
      return;
    }
    OpenMenu(responses);
    return;
  }
  End();
}

void ConversationRunner::OpenMenu(const std::vector<std::pair<const DialogueEntry*, bool>>& responses) {
  _responses.clear();
  _menuEntries.clear();
  // Both lists grow together, so one index names the same response in each. When invalid ones are
  // left out, valid, invalid, valid becomes indices 0 and 1.
  for (const auto& [entry, valid] : responses) {
    if (!valid && !_includeInvalid) continue;
    _responses.push_back({entry->ConversationId, entry->Id, {}, valid, entry->Conditions});
    _menuEntries.push_back(entry);
  }
  FillTexts();
  _menuOpen = true;
  _menuTimeout = _timeout;
  _remaining = _timeout;
  MenuOpened.Invoke(_responses);
}

void ConversationRunner::FillTexts() {
  // End empties _responses but not _menuEntries, so both sizes bound the index.
  for (std::size_t i = 0; i < _responses.size() && i < _menuEntries.size(); ++i) {
    const auto* entry = _menuEntries[i];
    _responses[i].Text = SelectLanguage(entry->MenuText, _language);
    if (_responses[i].Text.empty()) _responses[i].Text = SelectLanguage(entry->Text, _language);
  }
}

void ConversationRunner::SetLanguage(std::string language) {
  _language = std::move(language);
  // Rewrites the texts of an open menu in place, without raising MenuOpened again.
  FillTexts();
}

bool ConversationRunner::ChooseResponse(std::size_t index) {
  if (!_menuOpen || index >= _responses.size()) {
    Log::Warning("Dialogue: response {} cannot be chosen (no such response on an open menu)", index);
    return false;
  }
  if (!_responses[index].Interactable) {
    Log::Warning("Dialogue: response {} of \"{}\" is locked", index, _title);
    return false;
  }
  // Copied before the lists are cleared, since the event below still needs the response.
  DialogueResponse chosen = _responses[index];
  const DialogueEntry* entry = _menuEntries[index];
  _menuOpen = false;
  _responses.clear();
  _menuEntries.clear();
  unsigned generation = _generation;
  MenuClosed.Invoke();
  if (generation != _generation) return true;
  ResponseSelected.Invoke(chosen);
  if (generation != _generation) return true;
  Enter(entry);
  return true;
}

void ConversationRunner::Update(double deltaTime) {
  if (!_menuOpen || _menuTimeout <= 0 || _paused) return;
  _remaining -= deltaTime;
  if (_remaining > 0) return;
  _remaining = 0;
  for (std::size_t i = 0; i < _responses.size(); ++i)
    if (_responses[i].Interactable) {
      Log::Info("Dialogue: response time-out in \"{}\"; choosing response {}", _title, i);
      ChooseResponse(i);
      // ChooseResponse has emptied _responses and may have opened the next menu, so the loop must
      // not go on.
      return;
    }
}

}  // namespace Engine
