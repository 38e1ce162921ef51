// halfday-dialogue DATABASE CONVERSATION [PREFERENCES_FILE]: plays a conversation of a dialogue
// database on the console, for authors and tests. Commands come from stdin (see
// DialogueConsole.h). Slots live in the preferences file when one is given (as the game keeps
// them, "Save" + the slot number), otherwise in memory for the run.
#include "tools/halfday-dialogue/DialogueConsole.h"

#include "engine/dialogue/PreferencesSlots.h"
#include "engine/prefs/Preferences.h"

#include <iostream>
#include <memory>

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) {
    std::cerr << "usage: halfday-dialogue DATABASE CONVERSATION [PREFERENCES_FILE]\n";
    return 1;
  }
  std::string error;
  auto database = Engine::DialogueDatabase::LoadFile(argv[1], &error);
  if (!database) {
    std::cerr << error << "\n";
    return 2;
  }
  Engine::DialogueSystem dialogue(std::move(*database));
  std::unique_ptr<Engine::Preferences> preferences;
  std::unique_ptr<Engine::SlotPreferences> slots;
  if (argc == 4) {
    preferences = std::make_unique<Engine::Preferences>(argv[3]);
    slots = std::make_unique<Engine::PreferencesSlots>(*preferences);
  } else {
    slots = std::make_unique<Engine::MemorySlotPreferences>();
  }
  Tools::DialogueConsole console(dialogue, *slots, std::cout);
  int code = console.Run(argv[2], std::cin);
  if (preferences) preferences->Flush();
  return code;
}
