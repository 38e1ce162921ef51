// halfday-timeline: the timeline authoring tools on the command line (TimelineCommand.h).
#include "tools/halfday-timeline/TimelineCommand.h"

#include "engine/kernel/Log.h"

#include <iostream>

int main(int argc, char** argv) {
  // The tool prints its own errors; the engine's copies of them would show twice.
  Engine::Log::SetStderrEnabled(false);
  return Halfday::Tools::RunTimelineTool(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr);
}
