// halfday-timeline subtitles ...: the subtitle sheet onto the localized-control tracks.
#include "authoring/timeline/TimelineLocalizeMapping.h"
#include "tools/halfday-timeline/TimelineCommand.h"

namespace Halfday::Tools {

namespace {

// The tool's own list is the --only list (every timeline without it); the registry is the folder.
TimelineLocalizeMapping MakeTool(TimelineRun& run) {
  // The constructor gets the whole folder even when --only names a few timelines; the narrower
  // list goes in separately below.
  TimelineLocalizeMapping tool(run.Folder.Timelines(), run.Report);
  tool.playableAssets = run.Only;
  return tool;
}

}  // namespace

std::vector<TimelineOperation> SubtitleOperations() {
  return {
      {"subtitles", "read", "reads the subtitle sheet and tells how many timelines it names", {}, true,
       [](TimelineRun& run) {
         // A temporary tool is enough, because no later step needs the rows. The operation calls
         // nothing that maps them onto timelines.
         MakeTool(run).ReadCSV(run.CsvText, run.CsvName);
         return true;
       }},
      {"subtitles", "add-track", "adds a localized-control track to each listed timeline that has none", {}, false,
       [](TimelineRun& run) {
         MakeTool(run).AddLocalizedControlTrackToAssets();
         return true;
       },
       true},
      {"subtitles", "map", "replaces the subtitle clips of the listed timelines the sheet names", {}, true,
       [](TimelineRun& run) {
         // A named tool this time: the rows must live on from ReadCSV to the mapping. The closing
         // `true` of the entry is OwnList, which makes --only an accepted option.
         auto tool = MakeTool(run);
         tool.ReadCSV(run.CsvText, run.CsvName);
         tool.MapCSVDataToPlayableAssets();
         return true;
       },
       true},
      {"subtitles", "clear", "deletes the subtitle clips of the listed timelines", {}, false,
       [](TimelineRun& run) {
         MakeTool(run).ClearLocalizedTracksFromAssets();
         return true;
       },
       true},
      {"subtitles", "rebuild", "deletes every timeline's subtitle clips, then builds those the sheet names", {}, true,
       [](TimelineRun& run) {
         // Reads like `map` but ends in another call, and the entry leaves OwnList false. The
         // parser is then not told of --only, so run.Only holds every timeline here.
         auto tool = MakeTool(run);
         tool.ReadCSV(run.CsvText, run.CsvName);
         tool.MapTimelineAssetWithTimelineData();
         return true;
       }},
  };
}

}  // namespace Halfday::Tools
