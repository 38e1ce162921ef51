/*
 * Plays a conversation over plain text streams. The constructor subscribes to the conversation's
 * events, so spoken lines, chosen responses and the end are printed as they are raised, while Run
 * reads lines and hands them to Execute. The menu is not event driven: it is printed by direct
 * calls after the start, a choice and a restart. Slot commands go through a save system that works
 * on the same dialogue object the console plays.
 */
#include "tools/halfday-dialogue/DialogueConsole.h"

#include <charconv>
#include <istream>
#include <ostream>
#include <sstream>

namespace Tools {

namespace {

// The whole text has to be a number: from_chars stops at the first character that does not fit, so
// the end check is what rejects "2x". "-1" does parse, so callers check the range themselves.
bool ParseNumber(const std::string& text, int& value) {
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return !text.empty() && ec == std::errc() && end == text.data() + text.size();
}

}  // namespace

DialogueConsole::DialogueConsole(Engine::DialogueSystem& dialogue, Engine::SlotPreferences& preferences,
                                 std::ostream& out)
    : _dialogue(dialogue), _storer(preferences), _saves([this] { return &_dialogue; }, _storer), _out(out) {
  auto& c = _dialogue.Conversations();
  c.EntryEntered.Add([this](const Engine::DialogueEntry& entry) {
    std::string text = Engine::SelectLanguage(entry.Text, _dialogue.Language());
    // Player entries are left to the ResponseSelected handler below, which echoes the choice with
    // "> ".
    if (text.empty() || _dialogue.Database().IsPlayerEntry(entry)) return;
    const auto* actor = _dialogue.Database().FindActor(entry.ActorId);
    _out << (actor ? actor->Name : std::string("(narrator)")) << ": " << text << "\n";
  });
  c.ResponseSelected.Add([this](const Engine::DialogueResponse& r) { _out << "> " << r.Text << "\n"; });
  c.ConversationEnded.Add([this](const std::string& title) { _out << "(conversation " << title << " ended)\n"; });
}

int DialogueConsole::Run(const std::string& conversation, std::istream& in) {
  _conversation = conversation;
  if (!_dialogue.StartConversation(conversation)) {
    _out << "no conversation titled \"" << conversation << "\"\n";
    return 3;
  }
  ShowMenu();
  std::string line;
  while (std::getline(in, line)) {
    // Input with CRLF line ends leaves a '\r' behind, since getline removes only the '\n'.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!Execute(line)) break;
  }
  return 0;
}

void DialogueConsole::ShowMenu() {
  const auto& c = _dialogue.Conversations();
  if (!c.IsMenuOpen()) return;
  int number = 1;
  for (const auto& r : c.Responses()) {
    _out << "  " << number++ << ". ";
    if (!r.Interactable) _out << "[locked: " << r.ConditionText << "] ";
    _out << r.Text << "\n";
  }
}

bool DialogueConsole::Execute(const std::string& line) {
  std::istringstream words(line);
  std::string command, argument;
  words >> command >> argument;
  if (command.empty()) return true;
  int number = 0;
  if (ParseNumber(command, number)) {
    auto& c = _dialogue.Conversations();
    // The menu counts from 1 and ChooseResponse from 0, so "1" picks index 0. The test for number
    // < 1 has to come before the cast, because 0 - 1 would turn into a huge index.
    if (!c.IsMenuOpen() || number < 1 || !c.ChooseResponse(static_cast<std::size_t>(number - 1)))
      _out << "response " << command << " cannot be chosen\n";
    ShowMenu();
  } else if (command == "save" || command == "load" || command == "has" || command == "delete") {
    SlotCommand(command, argument);
  } else if (command == "reset") {
    _dialogue.ResetToInitialValues();
    _out << "store reset\n";
  } else if (command == "store") {
    _out << _dialogue.GetSaveData() << "\n";
  } else if (command == "restart") {
    _dialogue.StartConversation(_conversation);
    ShowMenu();
  } else if (command == "quit") {
    return false;
  } else {
    _out << "unknown command \"" << command << "\" (N, save N, load N, has N, delete N, reset, store, restart, quit)\n";
  }
  return true;
}

void DialogueConsole::SlotCommand(const std::string& command, const std::string& argument) {
  int slot = 0;
  // A missing argument arrives here as an empty string, so "save" alone gets the same answer as
  // "save x" or "save -1".
  if (!ParseNumber(argument, slot) || slot < 0) {
    _out << command << " needs a slot number\n";
    return;
  }
  if (command == "save") {
    _out << (_saves.SaveToSlot(slot) ? "saved slot " : "could not save slot ") << slot << "\n";
  } else if (command == "load") {
    _out << (_saves.LoadFromSlot(slot) ? "loaded slot " : "could not load slot ") << slot << "\n";
  } else if (command == "has") {
    _out << "slot " << slot << (_saves.HasSavedGameInSlot(slot) ? " holds a saved game" : " is empty") << "\n";
  } else {
    // Execute passes on only four command words, so what is left here is "delete".
    _saves.DeleteSavedGameInSlot(slot);
    _out << "deleted slot " << slot << "\n";
  }
}

}  // namespace Tools
