#pragma once
// halfday-timeline VERB OPERATION --timelines DIR [options]: one operation of a timeline tool
// over every timeline file of a folder. All files are read before any edit; a bad file, a bad
// option or an unreadable input stops the run with nothing written (exit 2). The tool's lines go
// to stdout, the run's own errors to stderr. Changed timelines are saved atomically; exit 1
// when the tool reported a problem or a save failed, 0 otherwise.
#include "authoring/common/TimelineFolder.h"
#include "authoring/common/ToolReport.h"
#include "authoring/common/ToolArguments.h"

#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Halfday::Tools {

using TimelineList = std::vector<std::shared_ptr<Engine::TimelineAsset>>;

struct TimelineRun {
  ToolArguments Args;
  TimelineFolder Folder;
  TimelineList Only;  // the --only list, in its order; every timeline without it
  std::string CsvText;
  std::string CsvName;
  std::ostream& Out;
  std::ostream& Err;
  ToolReport& Report;
};

struct TimelineOperation {
  std::string_view Verb;
  std::string_view Name;
  std::string_view Help;
  OptionSpec Options;  // besides --timelines and --help
  bool NeedsCsv = false;
  // False after an error on Err for input the operation refuses: nothing is saved then.
  std::function<bool(TimelineRun&)> Run;
  // Works on a list of its own, given by --only (every timeline without it).
  bool OwnList = false;
};

// Each tool's operations; every verb file adds its own.
std::vector<TimelineOperation> SubtitleOperations();
std::vector<TimelineOperation> DialogueOperations();
std::vector<TimelineOperation> AudioOperations();
std::vector<TimelineOperation> VideoOperations();

int RunTimelineTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace Halfday::Tools
