/*
 * Loads real audio files from disk and checks the clips that come out. The suite makes its sound
 * files once with ffmpeg in a shared temporary folder, and each test then loads from there, some
 * adding files of their own. Between them the tests cover levels and length after conversion to 48
 * kHz stereo, the choice between streaming and decoding whole, failures that must give both an
 * error text and a log line, and names that try to leave an asset folder.
 */
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioFormat.h"
#include "tests/engine/audio/AudioTestSupport.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

using namespace Engine;
using namespace AudioTests;

namespace {

// The folder and its files are static and shared by the whole suite, so a test may add files but
// must not change the ones made here.
class ClipDecode : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir = MakeTempFolder("decode");
    MakeWithFfmpeg(dir / "tone_mono_44k.wav", "aevalsrc=0.5*sin(2*PI*440*t):s=44100", 1.0);
    MakeWithFfmpeg(dir / "stereo_48k.wav", "aevalsrc=0.8*sin(2*PI*440*t)|0.2*sin(2*PI*660*t):s=48000:c=stereo", 1.0);
    MakeWithFfmpeg(dir / "stereo_22k.flac", "aevalsrc=0.8*sin(2*PI*440*t)|0.2*sin(2*PI*660*t):s=22050:c=stereo", 1.0);
    MakeWithFfmpeg(dir / "tone.ogg", "aevalsrc=0.5*sin(2*PI*440*t):s=48000", 1.0, "-c:a libvorbis");
    // The sound track of a video file, as the clip player's audio uses it.
    MakeWithFfmpeg(dir / "with_video.mp4", "aevalsrc=0.5*sin(2*PI*440*t):s=44100", 1.0,
                   "-f lavfi -i testsrc=size=64x64:rate=10 -t 1 -c:v mpeg4 -c:a aac -shortest");
    // Thirty seconds is long enough for the default load to stream it, while the one-second files
    // above are decoded whole.
    MakeWithFfmpeg(dir / "long.wav", "aevalsrc=0.5*sin(2*PI*220*t):s=48000", 30.0);
    MakeWithFfmpeg(dir / "video_only.mp4", "testsrc=size=64x64:rate=10", 1.0, "-c:v mpeg4");
  }
  static void TearDownTestSuite() { std::filesystem::remove_all(dir); }
  static inline std::filesystem::path dir;
};

// Channels and frequency are those of the file, not of the decoded samples. The level tolerance is
// a fraction of the expected RMS.
struct LevelCase {
  const char* file;
  int channels;
  int frequency;
  double rmsLeft;
  double rmsRight;
  double tolerance;
  double lengthTolerance = 0.01;
};

TEST_F(ClipDecode, FilesDecodeToStereoAt48kWithTheirLevels) {
  // A sine of amplitude A has an RMS of A / sqrt(2), so 0.5 gives about 0.354.
  const LevelCase cases[] = {
      // A mono file plays at full level on both sides.
      {"tone_mono_44k.wav", 1, 44100, 0.5 / std::sqrt(2.0), 0.5 / std::sqrt(2.0), 0.01},
      {"stereo_48k.wav", 2, 48000, 0.8 / std::sqrt(2.0), 0.2 / std::sqrt(2.0), 0.005},
      {"stereo_22k.flac", 2, 22050, 0.8 / std::sqrt(2.0), 0.2 / std::sqrt(2.0), 0.01},
      {"tone.ogg", 1, 48000, 0.5 / std::sqrt(2.0), 0.5 / std::sqrt(2.0), 0.02},
      // AAC pads its last frame (1024 samples).
      {"with_video.mp4", 1, 44100, 0.5 / std::sqrt(2.0), 0.5 / std::sqrt(2.0), 0.02, 0.024},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    auto clip = AudioClip::Load(dir / c.file, "tone");
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->Name(), "tone");
    EXPECT_FALSE(clip->IsStreamed());
    EXPECT_EQ(clip->Channels(), c.channels);
    EXPECT_EQ(clip->Frequency(), c.frequency);
    EXPECT_NEAR(clip->Length(), 1.0, c.lengthTolerance);
    // The clips last one second, so the same tolerance serves seconds and frames: 0.024 allows
    // 1152 frames, enough for 1024 samples at 44.1 kHz, which become about 1115 at 48 kHz.
    EXPECT_NEAR(double(clip->Frames()), 48000.0, 48000.0 * c.lengthTolerance);
    ASSERT_EQ(clip->Samples().size(), std::size_t(clip->Frames()) * 2);
    // Skip the edges, where resamplers and codecs ramp.
    const std::size_t from = 2400, to = 45600;
    // The 43200 frames measured are 0.9 s, which is 396 whole periods of 440 Hz and 594 of 660 Hz,
    // so no partial period shifts the RMS.
    EXPECT_NEAR(Rms(clip->Samples(), 0, from, to), c.rmsLeft, c.rmsLeft * c.tolerance);
    EXPECT_NEAR(Rms(clip->Samples(), 1, from, to), c.rmsRight, c.rmsRight * c.tolerance);
  }
}

TEST_F(ClipDecode, LongClipsStreamUnlessAskedToDecodeWhole) {
  auto streamed = AudioClip::Load(dir / "long.wav", "long");
  ASSERT_TRUE(streamed);
  EXPECT_TRUE(streamed->IsStreamed());
  EXPECT_TRUE(streamed->Samples().empty());
  EXPECT_NEAR(streamed->Length(), 30.0, 0.01);

  auto whole = AudioClip::Load(dir / "long.wav", "long", {.Mode = AudioClipLoadMode::DecodeWhole});
  ASSERT_TRUE(whole);
  EXPECT_FALSE(whole->IsStreamed());
  // The file is already at 48 kHz, so the count can be exact.
  EXPECT_EQ(whole->Frames(), 30 * 48000);

  auto forced = AudioClip::Load(dir / "stereo_48k.wav", "short", {.Mode = AudioClipLoadMode::Stream});
  ASSERT_TRUE(forced);
  EXPECT_TRUE(forced->IsStreamed());
}

TEST_F(ClipDecode, MissingAndBrokenFilesReportAnError) {
  WriteBytes(dir / "garbage.wav", std::string(4096, '\x5a'));
  WriteBytes(dir / "empty.mp3", "");
  // This file begins like a real WAV and breaks off after 64 bytes.
  std::string header(64, '\0');
  std::ifstream(dir / "stereo_48k.wav", std::ios::binary).read(header.data(), 64);
  WriteBytes(dir / "truncated.wav", header);
  std::filesystem::create_directories(dir / "folder.wav");

  const char* files[] = {"missing.wav", "garbage.wav", "empty.mp3", "truncated.wav", "video_only.mp4", "folder.wav"};
  for (const char* file : files) {
    SCOPED_TRACE(file);
    TestSupport::LogCapture log;
    // Streaming must fail at the load too, not only when played.
    for (auto mode : {AudioClipLoadMode::DecodeWhole, AudioClipLoadMode::Stream}) {
      std::string error;
      auto clip = AudioClip::Load(dir / file, "broken", {.Mode = mode}, &error);
      EXPECT_FALSE(clip);
      EXPECT_FALSE(error.empty());
    }
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Audio clip 'broken'"));
  }
}

TEST_F(ClipDecode, FolderNamesStayInsideTheirFolder) {
  const auto assets = dir / "assets";
  std::filesystem::create_directories(assets / "sfx");
  std::filesystem::copy_file(dir / "stereo_48k.wav", assets / "sfx" / "Jump.wav");
  // The link's own path lies inside the folder and only its target is outside, so checking the
  // text of the name would not catch it.
  std::filesystem::create_symlink(dir / "stereo_48k.wav", assets / "sfx" / "outside.wav");

  auto clip = AudioClip::LoadFromFolder(assets, "sfx/./Jump.wav");
  ASSERT_TRUE(clip);
  EXPECT_EQ(clip->Name(), "Jump");

  TestSupport::LogCapture log;
  // The first two names lead to a file that exists, so they must be refused for where they point
  // and not for being missing.
  for (const char* name : {"../stereo_48k.wav", "sfx/../../stereo_48k.wav", "/etc/hostname", "sfx/outside.wav", ""}) {
    SCOPED_TRACE(name);
    std::string error;
    EXPECT_FALSE(AudioClip::LoadFromFolder(assets, name, {}, &error));
    EXPECT_FALSE(error.empty());
  }
}

}  // namespace
