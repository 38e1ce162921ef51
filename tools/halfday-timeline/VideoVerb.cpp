// halfday-timeline video ...: the video clips' files, lengths and aspect, and the export of the
// dialogue and subtitle clips.
#include "authoring/timeline/TimelineVideoTrack.h"
#include "engine/files/AtomicFile.h"
#include "engine/files/FileSystem.h"
#include "tools/halfday-timeline/TimelineCommand.h"

#include <ostream>

namespace Halfday::Tools {

namespace {

// The .mp4 files of a folder, each for the timeline named like its stem.
bool VideoFiles(TimelineRun& run, TimelineVideoTrack& tool) {
  // Shared by setup and measure. It appends to the tool's list and returns false only when the
  // option is missing or the folder cannot be listed; a folder without videos gives true and an
  // empty list.
  auto folder = run.Args.Value("--videos");
  if (!folder) return run.Err << "halfday-timeline: --videos DIR is needed\n", false;
  std::vector<Engine::Files::DirectoryEntry> entries;
  std::string why;
  if (!Engine::Files::ListDirectory(*folder, entries, {}, &why)) return run.Err << "halfday-timeline: " << why << '\n', false;
  // The extension is compared exactly: `intro.mp4` is taken under the name `intro`, while
  // `intro.MP4` and a directory named `x.mp4` are passed over.
  for (const auto& entry : entries)
    if (entry.IsFile && entry.Path.extension() == ".mp4")
      tool._videoFileDatas.push_back({entry.Path.string(), entry.Path.stem().string()});
  return true;
}

// Matches the full name with its capitals; `stretch` finds nothing and gives nullopt.
std::optional<Engine::VideoAspectRatio> AspectByName(const std::string& name) {
  const std::pair<const char*, Engine::VideoAspectRatio> names[] = {
      {"NoScaling", Engine::VideoAspectRatio::NoScaling},         {"FitVertically", Engine::VideoAspectRatio::FitVertically},
      {"FitHorizontally", Engine::VideoAspectRatio::FitHorizontally}, {"FitInside", Engine::VideoAspectRatio::FitInside},
      {"FitOutside", Engine::VideoAspectRatio::FitOutside},       {"Stretch", Engine::VideoAspectRatio::Stretch}};
  for (const auto& [n, mode] : names)
    if (name == n) return mode;
  return std::nullopt;
}

}  // namespace

std::vector<TimelineOperation> VideoOperations() {
  return {
      {"video", "setup", "points each timeline's one video clip at --videos DIR/<name>.mp4, relative to --data-folder",
       {{"--videos", "--data-folder"}, {}}, false,
       [](TimelineRun& run) {
         // Nothing is edited until both folders are known: the data folder is stored and the file
         // list filled first, since the setup call takes all its input from the tool.
         TimelineVideoTrack tool(run.Folder.Timelines(), run.Report);
         auto data = run.Args.Value("--data-folder");
         if (!data) return run.Err << "halfday-timeline: --data-folder DIR is needed\n", false;
         tool._dataFolder = *data;
         if (!VideoFiles(run, tool)) return false;
         tool.SetupVideoTrackFromVideoFileData();
         return true;
       }},
      {"video", "aspect", "sets the one video clip's aspect ratio (--aspect NoScaling|FitVertically|FitHorizontally|"
                          "FitInside|FitOutside|Stretch)",
       {{"--aspect"}, {}}, false,
       [](TimelineRun& run) {
         // A missing --aspect becomes an empty name, which matches no mode, so one error covers
         // both a missing and an unknown value.
         auto mode = AspectByName(run.Args.Value("--aspect").value_or(""));
         if (!mode) return run.Err << "halfday-timeline: --aspect needs a mode name\n", false;
         TimelineVideoTrack(run.Folder.Timelines(), run.Report).SetupAspectRatioForVideoTracks(*mode);
         return true;
       }},
      {"video", "measure", "measures --videos DIR/*.mp4 and writes each length into its timeline's video clip",
       {{"--videos"}, {}}, false,
       [](TimelineRun& run) {
         TimelineVideoTrack tool(run.Folder.Timelines(), run.Report);
         if (!VideoFiles(run, tool)) return false;
         // Measuring comes first, because the next call writes the lengths found here into the
         // clips and takes no input but the tool's own data.
         tool.ProcessAllVideos();
         tool.SetVideoDurationFromVideoData();
         return true;
       }},
      {"video", "export", "the dialogue and subtitle clips of the --only timelines as tab-separated text "
                          "(--part all|dialogue|localized) to stdout or --out FILE",
       {{"--part", "--out"}, {}}, false,
       [](TimelineRun& run) {
         // Checked before any extraction, so the choice of text further down can treat whatever is
         // neither dialogue nor localized as `all`.
         const std::string part = run.Args.Value("--part").value_or("all");
         if (part != "all" && part != "dialogue" && part != "localized")
           return run.Err << "halfday-timeline: --part is all, dialogue or localized\n", false;
         const auto out = run.Args.Value("--out");
         // Without --out the text is the output: the tool's lines go to stderr.
         ToolReport lines(out ? run.Out : run.Err);
         // This tool reports to `lines` and not to run.Report as the others do, so that its
         // messages stay out of text sent to stdout.
         TimelineVideoTrack tool(run.Folder.Timelines(), lines);
         // The tool knows every timeline, but the extraction covers this list, which is the --only
         // selection.
         tool._timelineAssetsToExtract = run.Only;
         // Has to run before the text is fetched below, as it collects the clips that the text is
         // made from.
         tool.ExtractAllTrackData();
         const std::string text = part == "dialogue" ? tool.DialogueData()
                                  : part == "localized" ? tool.LocalizedData()
                                                        : tool.AllData();
         // The exit code depends on run.Report alone, so a problem noted in the local report must
         // be carried over or the run would end with 0.
         if (lines.HadProblem()) run.Report.MarkProblem();
         if (!out) {
           run.Out << text;
           return true;
         }
         std::string why;
         // The text is complete before the file is replaced. A failure here still returns true:
         // the arguments were fine, so the run should end with 1 through MarkProblem, not with 2
         // as refused input.
         if (!Engine::Files::ReplaceFile(*out, text, &why)) {
           run.Err << "halfday-timeline: " << why << '\n';
           run.Report.MarkProblem();
           return true;
         }
         // Only reached with --out, where `lines` writes to run.Out, so this message cannot mix
         // with exported text.
         lines.Line(ToolColor::Green, std::string(part == "dialogue"    ? "Dialogue Track Data"
                                      : part == "localized" ? "Localized Track Data"
                                                            : "All Track Data") + " written to " + *out);
         return true;
       },
       true},
  };
}

}  // namespace Halfday::Tools
