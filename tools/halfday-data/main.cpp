// halfday-data: the data generators on the command line (DataCommand.h).
#include "tools/halfday-data/DataCommand.h"

#include "engine/kernel/Log.h"

#include <iostream>

int main(int argc, char** argv) {
  // The tool prints its own errors; the engine's copies of them would show twice.
  Engine::Log::SetStderrEnabled(false);
  return Halfday::Tools::RunDataTool(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr);
}
