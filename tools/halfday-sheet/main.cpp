// halfday-sheet: a spreadsheet sheet fetched to stdout or a file (SheetCommand.h).
#include "tools/halfday-sheet/SheetCommand.h"

#include "engine/kernel/Log.h"

#include <iostream>

int main(int argc, char** argv) {
  // The tool prints its own errors; the engine's copies of them would show twice.
  Engine::Log::SetStderrEnabled(false);
  return Halfday::Tools::RunSheetTool(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr);
}
