// halfday-timeline video: urls relative to the data folder, lengths measured from real files,
// the one-clip rule, and the export text.
#include "authoring/timeline/TimelineVideoTrack.h"
#include "tests/tools/timeline/TimelineToolRun.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace TimelineToolTests;

namespace {

TEST(VideoUrl, RelativeToTheDataFolder) {
  struct Row {
    const char* base;
    const char* target;
    const char* relative;
  };
  // Paths are compared by whole segments, with either slash and with trailing slashes ignored.
  // From /game/data/deep to /elsewhere nothing is shared, so three segments give three "..". From
  // /game/data to /game/database only "game" is shared, which leaves one.
  const Row rows[] = {
      {"C:\\Game\\Data\\", "C:\\Game\\Data\\Videos\\pack\\A.mp4", "Videos/pack/A.mp4"},
      {"/game/data", "/game/data/A.mp4", "A.mp4"},
      {"/game/data//", "/game/data/Videos/A.mp4", "Videos/A.mp4"},
      {"/game/data", "/game/other/A.mp4", "../other/A.mp4"},
      {"/game/data/deep", "/elsewhere/A.mp4", "../../../elsewhere/A.mp4"},
      {"/game/data", "/game/database/A.mp4", "../database/A.mp4"},  // a name prefix is no parent
  };
  for (const auto& row : rows)
    EXPECT_EQ(Halfday::TimelineVideoTrack::RelativePath(row.base, row.target), row.relative) << row.target;
}

class VideoTool : public ::testing::Test, protected TimelineFolderFixture {
 protected:
  // One, Two and None hold one, two and no clips, the three cases of the one-clip rule. The data
  // folder lies beside the timelines folder, not in it.
  VideoTool() {
    _data = Folder().parent_path() / "data";
    _videos = _data / "Videos";
    std::filesystem::create_directories(_videos);
    Write("One", {VideoTrack(3)});
    Write("Two", {Track("Video", "Video Track", {Clip(0, 1, {{"videoMode", 1}}), Clip(1, 1, {{"videoMode", 1}})})});
    Write("None", {Track("Video", "Video Track")});
  }
  std::filesystem::path _data, _videos;
};

TEST_F(VideoTool, SetupPointsOnlyASingleClipAtItsFile) {
  // Each timeline gets a file, so only its number of clips can be the reason for a refusal. The
  // content is no video, which setup does not mind.
  for (const char* name : {"One", "Two", "None"}) WriteAll(_videos / (std::string(name) + ".mp4"), "x");
  auto run = Tool("video", "setup", {"--videos", _videos.string(), "--data-folder", _data.string() + "/"});
  EXPECT_EQ(run.Exit, 1);  // two timelines could not be set
  auto asset = Clips("One", "Video Track")[0]["asset"];
  EXPECT_EQ(asset["url"], "Videos/One.mp4");
  EXPECT_EQ(asset["videoMode"], 1);
  // The fixture's clip had loop set to true, so setup overwrites the flag instead of keeping it.
  EXPECT_EQ(asset["loop"], false);
  // The value is a float widened to double, about 0.1000000015, and would not equal a plain 0.1.
  EXPECT_EQ(asset["preloadTime"].get<double>(), double(0.1f));
  EXPECT_NE(run.Out.find("ClipList more than 1  (2) : Two "), std::string::npos) << run.Out;
  EXPECT_NE(run.Out.find("No Cliplist : None "), std::string::npos);
  // Two's clips were written without a url; the default makes a key that is still absent read as
  // empty.
  EXPECT_EQ(Clips("Two", "Video Track")[0]["asset"].value("url", ""), "");
  // A file outside the data folder is set, with the warning the game's refusal calls for.
  run = Tool("video", "setup", {"--videos", _videos.string(), "--data-folder", (_data / "sub").string()});
  // Seen from data/sub the file is ../Videos/One.mp4, which earns the warning.
  EXPECT_NE(run.Out.find("climbs out of the data folder"), std::string::npos) << run.Out;
}

TEST_F(VideoTool, MeasuresRealFilesIntoTheirClips) {
  // Needs ffmpeg on the path. 300 frames at 30 a second make exactly 10 seconds, while One's clip
  // starts out 3 seconds long, so a 10 can only have come from the file.
  const std::string make = "ffmpeg -nostdin -hide_banner -loglevel error -y -f lavfi -i \"color=c=black:size=64x64:rate=30\" "
                           "-frames:v 300 -c:v mpeg4 '" + (_videos / "One.mp4").string() + "'";
  ASSERT_EQ(std::system(make.c_str()), 0);
  // The file exists but cannot be decoded, so this exercises a failed preparation, not a missing
  // file.
  WriteAll(_videos / "Two.mp4", "no video here");
  auto run = Tool("video", "measure", {"--videos", _videos.string()});
  EXPECT_NE(run.Out.find("  >> One prepared. Duration: 10.00s"), std::string::npos) << run.Out;
  EXPECT_NE(run.Out.find("  >> Failed to prepare video: " + (_videos / "Two.mp4").string()), std::string::npos);
  // One failure sets the exit code, yet the length measured for One is still saved.
  EXPECT_EQ(run.Exit, 1);
  EXPECT_DOUBLE_EQ(Clips("One", "Video Track")[0]["duration"].get<double>(), 10);
  EXPECT_EQ(Clips("Two", "Video Track")[0]["duration"].get<double>(), 1);  // kept
}

TEST_F(VideoTool, ExportsDialogueAndSubtitleRows) {
  Write("Ex", {VideoTrack(10),
               Track("DialogControl", "Dialog Control Track", {DialogClip(1, 0.5, "GameEnd", "K"), DialogClip(2, 1, "Continue")}),
               Track("LocalizedControl", "Localized Control Track", {Clip(0.25, 2, {{"Key", "Line1"}})})});
  auto run = Tool("video", "export", {"--only", "Ex"});
  EXPECT_EQ(run.Exit, 0) << run.Err;
  // ClipEnd is start plus duration, 1 + 0.5 = 1.500, and times have three decimals. An empty
  // StringReference still gets its tab, so the column count stays the same. The comparison is
  // exact because only the tables go to this stream; the summary goes to the error stream.
  EXPECT_EQ(run.Out,
            "=== DIALOGUE TRACK DATA ===\n"
            "TimelineName\tClipStart\tClipEnd\tClipDuration\tDialogueType\tStringReference\n"
            "Ex\t1.000\t1.500\t0.500\tGameEnd\tK\n"
            "Ex\t2.000\t3.000\t1.000\tContinue\t\n"
            "\n"
            "=== LOCALIZED TRACK DATA ===\n"
            "TimelineName\tClipStart\tClipEnd\tClipDuration\tLocalizedKey\n"
            "Ex\t0.250\t2.250\t2.000\tLine1\n");
  EXPECT_NE(run.Err.find("Extracted 2 Dialogue clips and 1 Localized clips"), std::string::npos);
  const auto out = Folder().parent_path() / "dialogue.tsv";
  run = Tool("video", "export", {"--only", "Ex", "--part", "dialogue", "--out", out.string()});
  // With a single part chosen, the "===" title is left out and the file begins with the column
  // names.
  EXPECT_EQ(ReadAll(out),
            "TimelineName\tClipStart\tClipEnd\tClipDuration\tDialogueType\tStringReference\n"
            "Ex\t1.000\t1.500\t0.500\tGameEnd\tK\nEx\t2.000\t3.000\t1.000\tContinue\t\n");
  EXPECT_NE(run.Out.find("Dialogue Track Data written to"), std::string::npos);
}

}  // namespace
