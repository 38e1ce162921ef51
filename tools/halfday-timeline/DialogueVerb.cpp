// halfday-timeline dialogue ...: choice, end, chat and game-over clips of the dialog-control
// tracks, and the video clips' mixer group.
#include "authoring/timeline/TimelineDialogueGameOver.h"
#include "authoring/timeline/TimelineDialogueSendMessage.h"
#include "authoring/timeline/TimelineDialogueTrackTool.h"
#include "tools/halfday-timeline/TimelineCommand.h"

#include <ostream>

namespace Halfday::Tools {

// RunTimelineTool has already read the CSV file into run.CsvText when an entry marked `true` runs,
// so these lambdas only hand over the text. The update calls take no arguments: what they work on
// has to be put into the tool object beforehand.
std::vector<TimelineOperation> DialogueOperations() {
  return {
      {"dialogue", "choice", "places each timeline's choice clip from a CSV of NAME,TIME (1 s early, to the video's end)",
       {}, true,
       [](TimelineRun& run) {
         // Reading and updating must use the same tool object, as the rows from ReadCSV reach the
         // update only through it.
         TimelineDialogueTrackTool tool(run.Folder.Timelines(), run.Report);
         tool.ReadCSV(run.CsvText, run.CsvName);
         tool.UpdateDialogTrackFromData();
         return true;
       }},
      {"dialogue", "end", "moves last clips of type Continue or ContinueAndEnd to the last 0.1 s (CSV as for choice)",
       {}, true,
       [](TimelineRun& run) {
         // Same class and same CSV reader as for choice; only the update call differs.
         TimelineDialogueTrackTool tool(run.Folder.Timelines(), run.Report);
         tool.ReadCSV(run.CsvText, run.CsvName);
         tool.UpdateDialogueTrackWithContinue();
         return true;
       }},
      {"dialogue", "mixer", "points every video clip's sound at the mixer group --group NAME", {{"--group"}, {}}, false,
       [](TimelineRun& run) {
         auto group = run.Args.Value("--group");
         // The parser knows --group but does not demand it, so its absence is caught here.
         // Returning false makes the caller stop without saving.
         if (!group) {
           run.Err << "halfday-timeline: --group NAME is needed\n";
           return false;
         }
         TimelineDialogueTrackTool tool(run.Folder.Timelines(), run.Report);
         // Has to be set before the update call, which takes the group name from the tool.
         tool._videoAudioMixerGroup = *group;
         tool.UpdateAudioMixerGroupToVideoTrack();
         return true;
       }},
      {"dialogue", "chat", "rebuilds chat timelines' clips from a CSV of NAME,TIME (0.1 s messages, a closing clip)",
       {}, true,
       [](TimelineRun& run) {
         TimelineDialogueSendMessage tool(run.Folder.Timelines(), run.Report);
         tool.ReadCSV(run.CsvText, run.CsvName);
         tool.UpdateDialogueSendMessage();
         return true;
       }},
      {"dialogue", "gameover", "sets the last clip's type and string reference from a CSV of NAME,MODE,REFERENCE", {},
       true,
       [](TimelineRun& run) {
         // The rows have a different shape here (NAME,MODE,REFERENCE instead of NAME,TIME), so
         // this operation has a tool class and CSV reader of its own.
         TimelineDialogueGameOver tool(run.Folder.Timelines(), run.Report);
         tool.ReadCSV(run.CsvText, run.CsvName);
         tool.UpdateDialogueGameOverFromData();
         return true;
       }},
  };
}

}  // namespace Halfday::Tools
