// halfday-timeline audio: channel files laid against the video (both alignments, trims,
// offsets, normalising), the timeline filters and the summary.
#include "authoring/timeline/TimelineAudioTrack.h"
#include "tests/tools/timeline/TimelineToolRun.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace TimelineToolTests;

namespace {

// Needs ffmpeg on the path, which picks the file format from the extension. The assertion returns
// only from this function, so a caller carries on after a failure, and the function has to return
// void for the macro to compile.
void MakeTone(const std::filesystem::path& file, double seconds) {
  const std::string command = "ffmpeg -nostdin -hide_banner -loglevel error -y -f lavfi -i \"sine=f=440:r=8000\" -t " +
                              std::to_string(seconds) + " '" + file.string() + "'";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

// The order matters to callers that index tracks. Once the fixture puts a video track in front,
// the BGM track is index 1.
nlohmann::json AudioTracks() {
  return {Track("Audio", "BGM Track"), Track("Audio", "Voice Over (TH) Track"), Track("Audio", "SFX Track")};
}

// Both timelines have a 10 s video, so only the audio length differs: 12.5 s has to be trimmed and
// 8 s leaves a gap. No voice-over or effects files are made, which leaves those two channels
// missing unless a test adds one.
class AudioTool : public ::testing::Test, protected TimelineFolderFixture {
 protected:
  AudioTool() {
    _audio = Folder().parent_path() / "audio";
    std::filesystem::create_directories(_audio);
    MakeTone(_audio / "Long_BGM.wav", 12.5);
    MakeTone(_audio / "Short_BGM.ogg", 8);
    auto tracks = AudioTracks();
    tracks.insert(tracks.begin(), VideoTrack(10));
    Write("Long", tracks);
    Write("Short", tracks);
  }
  std::vector<std::string> Dir() const { return {"--audio-dir", _audio.string()}; }
  // at throws when the track holds no clip, so a missing clip fails the test instead of reading
  // past the end.
  nlohmann::json Bgm(const std::string& name) const { return Clips(name, "BGM Track").at(0); }
  std::filesystem::path _audio;
};

TEST_F(AudioTool, AlignmentTrimsAndPlacesAgainstTheVideo) {
  struct Row {
    const char* align;
    const char* timeline;
    double start, clipIn, duration;
    const char* line;
  };
  // For Long, 12.5 - 10 leaves 2.5 s to cut. Aligning starts cuts them from the end and clipIn
  // stays 0, while aligning ends skips them at the front and clipIn becomes 2.5. For Short, 10 - 8
  // leaves 2 s, which delay the clip only when the ends are aligned.
  const Row rows[] = {
      {"start", "Long", 0, 0, 10, "  ✂️ [AlignStart] Trimmed 'Long_BGM' END by 2.50s (Audio: 12.50s > Video: 10.00s)"},
      {"end", "Long", 0, 2.5, 10, "  ✂️ [AlignEnd] Trimmed 'Long_BGM' FRONT by 2.50s (Audio: 12.50s > Video: 10.00s)"},
      {"start", "Short", 0, 0, 8, "  📍 [AlignStart] 'Short_BGM' ends 2.00s before video ends (Audio: 8.00s < Video: 10.00s)"},
      {"end", "Short", 2, 0, 8,
       "  📍 [AlignEnd] 'Short_BGM' starts at 2.00s to align END with video (Audio: 8.00s < Video: 10.00s)"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.align) + " " + row.timeline);
    auto args = Dir();
    args.insert(args.end(), {"--align", row.align});
    auto run = Tool("audio", "map", args);
    // The voice-over and effects files are missing: reported per channel, the run still lays BGM.
    EXPECT_NE(run.Out.find("  ⚠️ Audio clip 'Long_TH' not found for 'Long'"), std::string::npos) << run.Out;
    EXPECT_NE(run.Out.find(row.line), std::string::npos) << run.Out;
    // Both timelines are mapped again for every row, so the first BGM clip has to be the one from
    // the latest run and not one left from the row before.
    auto clip = Bgm(row.timeline);
    EXPECT_NEAR(clip["start"].get<double>(), row.start, 1e-3);
    EXPECT_NEAR(clip["clipIn"].get<double>(), row.clipIn, 1e-3);
    EXPECT_NEAR(clip["duration"].get<double>(), row.duration, 1e-3);
    EXPECT_EQ(clip["asset"]["clip"], std::string(row.timeline) + "_BGM");
    EXPECT_TRUE(Clips(row.timeline, "SFX Track").empty());
  }
}

// A negative offset does not give the audio a start below zero. The audio stays at 0 and the other
// clips move later by the same amount, so -0.5 puts the video at 0.5. A positive offset moves the
// audio itself.
TEST_F(AudioTool, OffsetsShiftAudioOrVideoAndNormalisingKeepsThemAtZero) {
  auto args = Dir();
  args.insert(args.end(), {"--offset", "-0.5"});
  auto run = Tool("audio", "map", args);
  EXPECT_NE(run.Out.find("⏩ Offset 2 non-audio clip(s) by 0.50s"), std::string::npos) << run.Out;  // both videos
  EXPECT_DOUBLE_EQ(Bgm("Long")["start"].get<double>(), 0);
  EXPECT_DOUBLE_EQ(Clips("Long", "Video Track")[0]["start"].get<double>(), 0.5);

  // The first run left the video at 0.5, so the timeline is written afresh before the positive
  // offset is tried.
  Write("Long", [] { auto t = AudioTracks(); t.insert(t.begin(), VideoTrack(10)); return t; }());
  args = Dir();
  args.insert(args.end(), {"--offset", "0.5"});
  Tool("audio", "map", args);
  EXPECT_DOUBLE_EQ(Bgm("Long")["start"].get<double>(), 0.5);
  EXPECT_DOUBLE_EQ(Clips("Long", "Video Track")[0]["start"].get<double>(), 0);

  // The earliest clip starts at 3, so every clip moves back by 3: the video from 3 to 0 and the
  // audio from 5 to 2. The 2 s between them are kept.
  Write("Late", {Track("Video", "Video Track", {Clip(3, 4, {{"videoMode", 1}})}),
                 Track("Audio", "BGM Track", {Clip(5, 1, {{"clip", "x"}})})});
  run = Tool("audio", "normalize");
  EXPECT_NE(run.Out.find("  ⏪ 'Late': Shifted 2 clip(s) back by 3.00s"), std::string::npos) << run.Out;
  EXPECT_DOUBLE_EQ(Clips("Late", "Video Track")[0]["start"].get<double>(), 0);
  EXPECT_DOUBLE_EQ(Clips("Late", "BGM Track")[0]["start"].get<double>(), 2);
  // A second run finds nothing left to move, so normalising can be repeated without further
  // change.
  EXPECT_NE(Tool("audio", "normalize").Out.find("✓ All timelines already start at position 0"), std::string::npos);
}

// The two filters are separate. A name ending in _CHAT is excluded even with --include-chat, while
// a name starting with CHAT_ is skipped only until that option is given.
TEST_F(AudioTool, FiltersSkipExcludedAndChatTimelines) {
  Write("Story_CHAT", {VideoTrack(5)});
  Write("CHAT_Story", {VideoTrack(5)});
  auto run = Tool("audio", "add");
  EXPECT_NE(run.Out.find("⊘ Skipping 'Story_CHAT' (excluded by suffix: _CHAT)"), std::string::npos) << run.Out;
  EXPECT_TRUE(Read("CHAT_Story")["tracks"].size() == 1);
  run = Tool("audio", "add", {"--include-chat"});
  EXPECT_NE(run.Out.find("⊘ Skipping 'Story_CHAT'"), std::string::npos);
  EXPECT_NE(run.Out.find("✓ Added 3 audio track(s) to 'CHAT_Story'"), std::string::npos) << run.Out;
  EXPECT_EQ(Read("Story_CHAT")["tracks"].size(), 1u);
  // Every track already there: skipped, not an issue.
  EXPECT_NE(run.Out.find("  ⚠️ Track 'BGM Track' already exists in 'Long', skipping"), std::string::npos);
  // The one success is CHAT_Story. The three skipped are Story_CHAT, by its suffix, and Long and
  // Short, which already have all three tracks.
  EXPECT_NE(run.Out.find("Add Audio Tracks Complete:\n✓ Success: 1\n⊘ Skipped: 3\n⚠️ Issues: 0\n"), std::string::npos)
      << run.Out;
  EXPECT_EQ(run.Exit, 0);
}

// A file that has the right name but cannot be decoded is treated like an absent one. A timeline
// name containing two dots in a row is refused for building file names, even though it has no
// slash.
TEST_F(AudioTool, UnsafeNamesAndUndecodableFilesCountAsMissing) {
  WriteAll(_audio / "Long_TH.mp3", "not audio");
  Write("Bad..Name", {VideoTrack(10), Track("Audio", "BGM Track")});
  auto run = Tool("audio", "map", Dir());
  EXPECT_NE(run.Out.find("Long_TH.mp3 left out (counts as missing)"), std::string::npos) << run.Out;
  EXPECT_NE(run.Out.find("'Bad..Name_BGM' holds a path separator"), std::string::npos) << run.Out;
  EXPECT_TRUE(Clips("Bad..Name", "BGM Track").empty());
  EXPECT_EQ(run.Exit, 1);  // a timeline with nothing laid is an issue
  EXPECT_NE(run.Out.find("Timelines with issues:\nBad..Name"), std::string::npos) << run.Out;
}

TEST(AudioSummary, ListsTenNamesThenTheRest) {
  std::vector<std::string> names;
  // Eleven names run from T0 to T10. Ten are listed, so T10 is only counted in the closing "1
  // more".
  for (int i = 0; i < 11; ++i) names.push_back("T" + std::to_string(i));
  const auto text = Halfday::TimelineAudioTrack::SummaryText("Map Audio Files", 2, 1, 11, names);
  EXPECT_EQ(text,
            "Map Audio Files Complete:\n✓ Success: 2\n⊘ Skipped: 1\n⚠️ Issues: 11\n\nTimelines with issues:\n"
            "T0\nT1\nT2\nT3\nT4\nT5\nT6\nT7\nT8\nT9\n... and 1 more");
}

TEST_F(AudioTool, ValidateModeAndMuting) {
  // Both empty clips sit on one track and give a single line in the report. Long and Short have
  // audio tracks with no clips at all, and these do not count as missing, so the total is 1.
  Write("Holes", {VideoTrack(10), Track("Audio", "BGM Track", {Clip(0, 1, {{"clip", ""}}), Clip(1, 1, {{"clip", ""}})})});
  auto run = Tool("audio", "validate");
  EXPECT_EQ(run.Exit, 1);
  EXPECT_NE(run.Out.find("⚠️ Found 1 timeline(s) with missing audio clips:\nwarning:   - Holes - BGM Track\n"),
            std::string::npos)
      << run.Out;
  // Video mode mutes the audio tracks and leaves the video's own sound on. The track flag and the
  // flag in the clip's asset are opposite in this mode.
  run = Tool("audio", "mode", {"--mode", "video"});
  EXPECT_NE(run.Out.find("  ✓ 'Long': Video=Unmuted, AudioTracks=Muted"), std::string::npos) << run.Out;
  EXPECT_EQ(Read("Long")["tracks"][1]["muted"], true);
  EXPECT_EQ(Clips("Long", "Video Track")[0]["asset"]["mute"], false);
  run = Tool("audio", "mute-video");
  // The three are the video tracks of Long, Short and Holes.
  EXPECT_NE(run.Out.find("🔇 Muted 3 Video Track(s)"), std::string::npos) << run.Out;
  EXPECT_EQ(Tool("audio", "mode", {"--mode", "loud"}).Exit, 2);
  // Number parsers commonly accept "nan", so it has to be refused as an argument before it reaches
  // a clip time. Bad arguments exit with 2, where timelines with issues exit with 1.
  EXPECT_EQ(Tool("audio", "map", {"--offset", "nan", "--audio-dir", _audio.string()}).Exit, 2);
}

}  // namespace
