#pragma once
// The console runner behind halfday-dialogue: plays one conversation of a database, reading
// commands line by line and writing what happens. Commands:
//   N              choose response N of the menu (1-based)
//   save N | load N | has N | delete N   slot operations
//   reset          the store back to the database's initial values
//   store          print the store's save data
//   restart        start the conversation again
//   quit
#include "engine/dialogue/DialogueSystem.h"
#include "engine/dialogue/SaveSystem.h"

#include <iosfwd>
#include <string>

namespace Tools {

class DialogueConsole {
 public:
  DialogueConsole(Engine::DialogueSystem& dialogue, Engine::SlotPreferences& preferences, std::ostream& out);

  // Starts the conversation and runs commands until the input ends or "quit". Returns the
  // process exit code: 0, or 3 when the conversation does not exist.
  int Run(const std::string& conversation, std::istream& in);

 private:
  bool Execute(const std::string& line);
  void ShowMenu();
  void SlotCommand(const std::string& command, const std::string& argument);

  Engine::DialogueSystem& _dialogue;
  Engine::PreferencesStorer _storer;
  Engine::SaveSystem _saves;
  std::ostream& _out;
  std::string _conversation;
};

}  // namespace Tools
