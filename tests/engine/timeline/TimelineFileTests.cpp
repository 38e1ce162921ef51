/*
 * Checks how a timeline moves between memory and JSON: an asset is built in code, saved, loaded
 * back and compared by field, by JSON and by file bytes. The fixture puts the Probe track type in
 * a registry of its own, and most tests hand that registry to the asset, the loader or the parser
 * so that the kind is known there. The loaders report failure as a null result with an error
 * string, while ParseTimeline throws TimelineFormatError. The remaining tests cover edits to the
 * track list and lookup by name in an asset folder.
 */
#include "engine/timeline/AudioTrack.h"
#include "engine/timeline/TimelineFile.h"
#include "tests/engine/timeline/TimelineTestSupport.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using namespace Engine;
using namespace TimelineTests;

namespace {

// Binary mode keeps line endings as they are on disk, so comparing two results compares the files
// byte for byte.
std::string ReadText(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class TimelineFiles : public ::testing::Test {
 protected:
  // Declared first, so it is constructed before the other members and destroyed after them.
  Runtime runtime;
  std::shared_ptr<ProbeLog> log = std::make_shared<ProbeLog>();
  TrackTypeRegistry registry;
  std::filesystem::path folder = MakeTempFolder("files");

  // Only Probe is registered here, yet the tests also use "Audio" through this registry, so that
  // kind needs no registration by the fixture.
  TimelineFiles() { registry.Register(ProbeTrackType(log)); }
  ~TimelineFiles() override { std::filesystem::remove_all(folder); }
};

// The round trip is compared exactly, with no tolerance, because a time that shifts by one bit on
// each save would drift as a timeline is edited and saved again.
TEST_F(TimelineFiles, ATimelineBuiltAtRunTimeSavesAndLoadsWithTheSameTimes) {
  TimelineAsset asset("Teyra_Event4_S1", &registry);
  auto& music = asset.AddTrack("Audio", "BGM Track");
  music.Muted = true;
  asset.AddTrack("Probe", "Dialog Control Track");
  // Times that only survive with every digit: a widened float, thirds, tenths.
  auto& first = asset.AddClip(0, double(0.1f), 1.0 / 3.0);
  first.ClipIn = 33.3;
  first.DisplayName = "Music";
  // The cast holds because the clip was added to track 0, whose kind is "Audio"; the clip's data
  // type follows from its track.
  static_cast<AudioClipAsset&>(*first.Asset).Clip = "BGM_Teyra";
  auto& second = asset.AddClip(1, 41.5, 18.5);
  second.EaseIn = 0.1;
  second.TimeScale = 1.25;
  // The later end wins: 41.5 + 18.5 = 60, while the music ends near 0.43. The time scale of 1.25
  // does not shorten the clip's 18.5 seconds on the timeline.
  EXPECT_EQ(asset.Duration(), 60.0);

  const auto file = folder / "Teyra_Event4_S1.json";
  std::string error;
  ASSERT_TRUE(SaveTimelineFile(asset, file, &error)) << error;
  auto loaded = LoadTimelineFile(file, &error, &registry);
  ASSERT_TRUE(loaded) << error;

  // An ASSERT, since the lines below index both tracks.
  ASSERT_EQ(loaded->Tracks().size(), 2u);
  const auto& clip = loaded->Tracks()[0].Clips.at(0);
  EXPECT_EQ(clip.Start, double(0.1f));
  EXPECT_EQ(clip.Duration, 1.0 / 3.0);
  EXPECT_EQ(clip.ClipIn, 33.3);
  EXPECT_EQ(clip.DisplayName, "Music");
  EXPECT_EQ(static_cast<const AudioClipAsset&>(*clip.Asset).Clip, "BGM_Teyra");
  EXPECT_TRUE(loaded->Tracks()[0].Muted);
  EXPECT_EQ(loaded->Tracks()[1].Clips.at(0).TimeScale, 1.25);
  EXPECT_EQ(loaded->Duration(), 60.0);
  // Comparing the JSON also covers what is not checked one by one above, such as the second clip's
  // EaseIn.
  EXPECT_EQ(TimelineToJson(*loaded), TimelineToJson(asset));

  // Saving what was loaded writes the same bytes.
  const auto again = folder / "again" / "Teyra_Event4_S1.json";
  // A folder of its own lets the second file keep the asset's name without overwriting the first,
  // which is still needed for the comparison.
  std::filesystem::create_directories(again.parent_path());
  ASSERT_TRUE(SaveTimelineFile(*loaded, again, &error)) << error;
  EXPECT_EQ(ReadText(again), ReadText(file));
}

TEST_F(TimelineFiles, EditingAddsAndRemovesTracksAndClipsAndCopiesShareClipData) {
  TimelineAsset asset("edit", &registry);
  EXPECT_THROW(asset.AddTrack("Hologram", "X"), std::invalid_argument);
  asset.AddTrack("Probe", "A");
  asset.AddTrack("Probe", "B");
  asset.AddClip(0, 0, 5);
  asset.AddClip(0, 5, 7);
  asset.AddClip(1, 1, 20);
  EXPECT_THROW(asset.AddClip(7, 0, 1), std::out_of_range);
  // A negative length and a NaN start are refused when the clip is added, so they never reach the
  // duration or a saved file.
  EXPECT_THROW(asset.AddClip(0, 0, -1), std::invalid_argument);
  EXPECT_THROW(asset.AddClip(0, std::nan(""), 1), std::invalid_argument);
  // Track A ends at 5 + 7 = 12 and track B at 1 + 20 = 21; the longest track sets the duration.
  EXPECT_EQ(asset.Duration(), 21.0);

  const auto revision = asset.Revision();
  EXPECT_TRUE(asset.RemoveTrack(1));
  // Only growth is checked, not the step, so an edit may raise the revision by more than one.
  EXPECT_GT(asset.Revision(), revision);
  // The duration follows removals too: without B it falls to 12, and without A's second clip to 5.
  EXPECT_EQ(asset.Duration(), 12.0);
  EXPECT_TRUE(asset.RemoveClip(0, 1));
  // The same index again: one clip is left, so index 1 is past the end. Removal reports that with
  // false, where adding to a bad track index throws.
  EXPECT_FALSE(asset.RemoveClip(0, 1));
  EXPECT_FALSE(asset.RemoveTrack(3));
  EXPECT_EQ(asset.Duration(), 5.0);
  // The result points at the track in the asset's own list, not at a copy, and names are matched
  // with case.
  EXPECT_EQ(asset.FindTrack("A"), &asset.Tracks()[0]);
  EXPECT_EQ(asset.FindTrack("a"), nullptr);

  auto copy = asset.CopyAs("edit_Runtime");
  EXPECT_EQ(copy->Name(), "edit_Runtime");
  // The copy has its own track list but points to the same clip data, so a change to a clip's
  // Asset through one shows in the other. Removing a track from the copy leaves the source's list
  // alone.
  EXPECT_EQ(copy->Tracks()[0].Clips[0].Asset, asset.Tracks()[0].Clips[0].Asset);
  copy->RemoveTrack(0);
  EXPECT_EQ(asset.Tracks().size(), 1u);
}

TEST_F(TimelineFiles, AFileThatDoesNotParseOrNamesAnUnknownTrackTypeIsRefusedByName) {
  for (const char* name : {"bad_parse.json", "bad_kind.json"}) {
    SCOPED_TRACE(name);
    // A new capture for each file, so a message logged for the first cannot satisfy the check for
    // the second.
    TestSupport::LogCapture capture;
    std::string error;
    EXPECT_EQ(LoadTimelineFile(Fixture(name), &error, &registry), nullptr);
    EXPECT_NE(error.find(name), std::string::npos) << error;
    EXPECT_TRUE(capture.Contains(LogLevel::Error, name));
  }
  TestSupport::LogCapture capture;
  std::string error;
  LoadTimelineFile(Fixture("bad_kind.json"), &error, &registry);
  EXPECT_NE(error.find("unknown type \"Hologram\""), std::string::npos) << error;
  LoadTimelineFile(Fixture("missing.json"), &error, &registry);
  EXPECT_NE(error.find("missing.json"), std::string::npos) << error;
}

TEST_F(TimelineFiles, BadContentIsRefusedWithWhatIsWrong) {
  // Expected is only a part of the message, often the path to the bad value with indices counted
  // from 0.
  struct Case {
    const char* Text;
    const char* Expected;
  };
  // Two rows probe number limits: 9223372036854775808 is one more than a signed 64-bit integer
  // holds and must still give a plain type error, and 1e400 is too large for a double, so the text
  // fails as JSON before any field is read.
  const Case cases[] = {
      {R"([1, 2])", "expected an object"},
      {R"({"tracks": {}})", "tracks: expected a list"},
      {R"({"tracks": [{"name": "T"}]})", "tracks[0]: \"kind\" must name the track's type"},
      {R"({"tracks": [{"kind": 7}]})", "tracks[0].kind: must name the track's type"},
      {R"({"tracks": [], "duration": 3})", "duration: is an unknown field"},
      {R"({"frameRate": 0})", "frameRate"},
      {R"({"tracks": [{"kind": "Probe", "clips": [{"duration": -1}]}]})", "must not be negative"},
      {R"({"tracks": [{"kind": "Probe", "clips": [{"start": "soon"}]}]})", "tracks[0].clips[0].start: expected a number"},
      {R"({"tracks": [{"kind": "Probe", "clips": [{"timeScale": 0}]}]})", "timeScale"},
      {R"({"tracks": [{"kind": "Probe", "clips": [{"begin": 1}]}]})", "tracks[0].clips[0].begin: is an unknown field"},
      {R"({"tracks": [{"kind": "Probe", "muted": 1}]})", "true or false"},
      {R"({"tracks": [{"name": "P", "kind": "Probe", "clips": [{"asset": {"colour": 1}}]}]})",
       "tracks[0].clips[0].asset.colour: is an unknown field"},
      {R"({"tracks": [{"kind": "Probe", "clips": [{"asset": {"target": {"ref": 5}}}]}]})",
       "tracks[0].clips[0].asset.target.ref: expected a string"},
      {R"({"name": 9223372036854775808})", "name: expected a string"},
      {R"({"frameRate": "60"})", "frameRate: expected a number"},
      {R"({"frameRate": 1e400})", "not valid JSON"},
      {R"({"tracks": [3]})", "tracks[0]: expected an object"},
      {R"({"tracks": [{"kind": "Probe", "clips": {}}]})", "tracks[0].clips: expected a list"},
      {R"({"tracks": [{"kind": "Probe"}, {"kind": "Probe", "clips": [{}, {"clipIn": -1}]}]})",
       "tracks[1].clips[1].clipIn: must not be negative"},
      {R"({"tracks": [{"kind": "Probe", "clips": [{"asset": []}]}]})", "tracks[0].clips[0].asset: expected an object"},
      {R"({"tracks": [{"kind": "Audio", "clips": [{"asset": {"volume": 2}}]}]})",
       "tracks[0].clips[0].asset.volume: must lie in [0, 1]"},
      {R"({"tracks": [{"kind": "Audio", "clips": [{"asset": {"loop": "yes"}}]}]})",
       "tracks[0].clips[0].asset.loop: expected true or false"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Text);
    try {
      ParseTimeline(c.Text, "t", registry);
      // Reached only if the parser returned. An exception of another type is not caught below and
      // fails the test as well.
      ADD_FAILURE() << "accepted";
    } catch (const TimelineFormatError& e) {
      EXPECT_NE(std::string(e.what()).find(c.Expected), std::string::npos) << e.what();
    }
  }
  // Missing fields take their defaults.
  auto asset = ParseTimeline(R"({"tracks": [{"kind": "Probe", "clips": [{}]}]})", "defaults", registry);
  // The text has no "name", so the name passed to the parser is used.
  EXPECT_EQ(asset->Name(), "defaults");
  EXPECT_EQ(asset->FrameRate(), 60.0);
  const auto& clip = asset->Tracks()[0].Clips[0];
  EXPECT_EQ(clip.TimeScale, 1.0);
  EXPECT_EQ(clip.Duration, 0.0);
  // A clip written as {} still gets its data object.
  EXPECT_NE(clip.Asset, nullptr);
}

TEST_F(TimelineFiles, AssetTimelinesAreFoundByPlainNameAndMustBeNamedAfterTheirFile) {
  std::filesystem::create_directories(folder / "timelines");
  // Neither this asset nor the load below is given a registry, so the track uses a built-in kind;
  // Probe is registered only in the fixture's own registry.
  TimelineAsset asset("Chat_CHAT_01");
  asset.AddTrack("Audio", "SFX Track");
  ASSERT_TRUE(SaveTimelineFile(asset, folder / "timelines" / "Chat_CHAT_01.json"));
  std::string error;
  // The plain name becomes timelines/Chat_CHAT_01.json under the given folder.
  auto loaded = LoadTimelineFromAssets("Chat_CHAT_01", &error, folder);
  ASSERT_TRUE(loaded) << error;
  EXPECT_EQ(loaded->Name(), "Chat_CHAT_01");

  TestSupport::LogCapture capture;
  // The third name would lead back to the file that exists, so its refusal comes from the form of
  // the name and not from a missing file. Both kinds of slash are covered.
  for (const char* name : {"", "..", "../timelines/Chat_CHAT_01", "sub/x", "a\\b"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(LoadTimelineFromAssets(name, &error, folder), nullptr);
    EXPECT_NE(error.find("refused"), std::string::npos) << error;
  }

  // The copied text still carries the old name, so file name and content now disagree.
  std::filesystem::copy_file(folder / "timelines" / "Chat_CHAT_01.json", folder / "timelines" / "Other.json");
  EXPECT_EQ(LoadTimelineFromAssets("Other", &error, folder), nullptr);
  EXPECT_NE(error.find("names itself 'Chat_CHAT_01'"), std::string::npos) << error;
}

}  // namespace
