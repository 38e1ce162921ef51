// halfday-dialogue DATABASE CONVERSATION: plays a conversation of a dialogue database on the
// console, for authors and tests. Commands come from stdin (see DialogueConsole.h); slots are
// kept in memory for the run.
#include "tools/halfday-dialogue/DialogueConsole.h"

#include "engine/kernel/Log.h"

#include <iostream>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: halfday-dialogue DATABASE CONVERSATION\n";
    return 1;
  }
  std::string error;
  auto database = Engine::DialogueDatabase::LoadFile(argv[1], &error);
  if (!database) {
    std::cerr << error << "\n";
    return 2;
  }
  Engine::DialogueSystem dialogue(std::move(*database));
  Engine::MemorySlotPreferences preferences;
  Tools::DialogueConsole console(dialogue, preferences, std::cout);
  return console.Run(argv[2], std::cin);
}
