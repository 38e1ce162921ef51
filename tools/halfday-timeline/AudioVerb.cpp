// halfday-timeline audio ...: the audio tracks of the story timelines.
#include "authoring/common/TimelineFolder.h"
#include "authoring/timeline/TimelineAudioTrack.h"
#include "tools/halfday-timeline/TimelineCommand.h"

#include <ostream>

namespace Halfday::Tools {

namespace {

// One set for all audio operations: each of them accepts each option, whether or not its action
// makes use of it.
const OptionSpec kAudioOptions{{"--audio-dir", "--align", "--mode", "--offset", "--exclude", "--extensions"},
                               {"--include-chat"}};

// The tool with its fields from the options; false after an error for a bad value.
bool Configure(TimelineRun& run, TimelineAudioTrack& tool) {
  // A field is assigned only when its option is given; otherwise the tool's own default stays.
  // --include-chat is the exception, as a flag has a value either way.
  if (auto dir = run.Args.Value("--audio-dir")) tool._audioBasePath = *dir;
  if (auto align = run.Args.Value("--align")) {
    // Only these exact lowercase words match. Anything else prints the error and, through the
    // comma operator, returns false, which ends the run before anything is saved.
    if (*align == "start") tool._audioAlignmentMode = AudioAlignmentMode::AlignStart;
    else if (*align == "end") tool._audioAlignmentMode = AudioAlignmentMode::AlignEnd;
    else return run.Err << "halfday-timeline: --align is start or end\n", false;
  }
  if (auto mode = run.Args.Value("--mode")) {
    if (*mode == "audio") tool._audioPlaybackMode = AudioPlaybackMode::AudioTracks;
    else if (*mode == "video") tool._audioPlaybackMode = AudioPlaybackMode::VideoTrack;
    else return run.Err << "halfday-timeline: --mode is audio or video\n", false;
  }
  if (auto offset = run.Args.Value("--offset")) {
    // An empty result means the text was no usable number. No range is checked here, unlike for
    // the sheet tool's timeout.
    auto seconds = ParseOptionNumber(*offset);
    if (!seconds) return run.Err << "halfday-timeline: --offset needs a finite number of seconds\n", false;
    tool._defaultClipStartOffset = *seconds;
  }
  if (auto exclude = run.Args.Value("--exclude")) tool._excludeSuffixes = SplitNameList(*exclude);
  if (auto extensions = run.Args.Value("--extensions")) tool._audioExtensions = SplitNameList(*extensions);
  tool._includeChatTimelines = run.Args.Flag("--include-chat");
  return true;
}

// Builds one table entry around a member function of TimelineAudioTrack. The lambda keeps its own
// copy of the pointer and makes a fresh tool for each run. Name and help are kept as views, so
// they must outlive the entry, as string literals do. The `false` is NeedsCsv; OwnList keeps its
// default, so audio operations do not accept --only.
TimelineOperation Audio(std::string_view name, std::string_view help, void (TimelineAudioTrack::*action)()) {
  return {"audio", name, help, kAudioOptions, false, [action](TimelineRun& run) {
            TimelineAudioTrack tool(run.Folder.Timelines(), run.Report);
            // All options are checked before the action starts, so a bad value cannot leave the
            // timelines half edited.
            if (!Configure(run, tool)) return false;
            // Only `map` insists on a folder, and an empty --audio-dir counts as none given. The
            // other operations that deal with audio files, `validate` and `unmute-audio`, still
            // run without one.
            if (action == &TimelineAudioTrack::MapAudioFilesToTracks && tool._audioBasePath.empty()) {
              run.Err << "halfday-timeline: --audio-dir DIR is needed\n";
              return false;
            }
            (tool.*action)();
            // True means the input was accepted, not that all went well: the actions return
            // nothing, and a problem reaches the exit code through run.Report while changed
            // timelines are still saved.
            return true;
          }};
}

}  // namespace

// The order of the entries is the order in which the usage text lists them.
std::vector<TimelineOperation> AudioOperations() {
  return {
      Audio("add", "adds the missing BGM, voice-over and SFX audio tracks", &TimelineAudioTrack::AddAudioTracksToTimelines),
      Audio("map", "lays <timeline><suffix> files of --audio-dir on the channel tracks, aligned to the video",
            &TimelineAudioTrack::MapAudioFilesToTracks),
      Audio("remove", "deletes every audio track", &TimelineAudioTrack::RemoveAllAudioTracks),
      Audio("validate", "lists audio tracks whose clips lack audio (and files missing from --audio-dir)",
            &TimelineAudioTrack::ValidateAudioTracks),
      Audio("normalize", "moves each timeline so its earliest clip starts at 0", &TimelineAudioTrack::NormalizeTimelineStart),
      Audio("mode", "sound from the audio tracks (--mode audio) or the video (--mode video)",
            &TimelineAudioTrack::ApplyAudioPlaybackMode),
      Audio("mute-video", "mutes every video clip", &TimelineAudioTrack::MuteVideoTracks),
      Audio("unmute-video", "unmutes every video clip", &TimelineAudioTrack::UnmuteVideoTracks),
      Audio("mute-audio", "mutes every audio track", &TimelineAudioTrack::MuteAllAudioTracks),
      Audio("unmute-audio", "remaps the audio files, then unmutes every audio track",
            &TimelineAudioTrack::UnmuteAllAudioTracks),
  };
}

}  // namespace Halfday::Tools
