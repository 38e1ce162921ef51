/*
 * Decodes small generated clips and checks which frame comes out by reading the number drawn into
 * each picture, so a wrong frame is caught even if its reported index looks right. The fixture
 * encodes one clip for the suite, and each test opens its own decoder or reader on it. The tests
 * cover file properties, sequential decoding, seeking, single-frame reads and the messages for
 * refused files. The last test needs no clip: it checks the arithmetic that places a picture in a
 * target.
 */
#include "engine/video/VideoAspectRatio.h"
#include "engine/video/VideoClip.h"
#include "engine/video/VideoDecoder.h"
#include "engine/video/VideoFrameReader.h"
#include "tests/engine/video/VideoTestSupport.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace Engine;
using namespace VideoTests;

namespace {

class Decoding : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder = new TempFolder();
    clip = MakeCounterClip(*folder, "counter.mp4", 2.0);
  }
  static void TearDownTestSuite() {
    delete folder;
    folder = nullptr;
  }
  // A pointer, so that the folder lives from suite set-up to tear-down and not until static
  // destruction. Tests may add files to it but must leave the shared clip as it is.
  static inline TempFolder* folder = nullptr;
  static inline std::filesystem::path clip;
};

TEST_F(Decoding, ProbeReadsTheFileProperties) {
  std::string error;
  auto info = VideoClip::Probe(clip.string(), error);
  ASSERT_TRUE(info) << error;
  // 2.0 seconds at 30 frames per second.
  EXPECT_EQ(info->FrameCount, 60);
  EXPECT_DOUBLE_EQ(info->FrameRate, 30.0);
  EXPECT_NEAR(info->Length, 2.0, 1e-9);
  EXPECT_EQ(info->AudioTrackCount, 1);
  EXPECT_EQ(info->Width, 160);
  EXPECT_EQ(info->Height, 120);
}

TEST_F(Decoding, FramesComeInDisplayOrderWithTheirPictures) {
  std::string error;
  auto decoder = VideoDecoder::Open(clip.string(), error);
  ASSERT_TRUE(decoder) << error;
  DecodedFrame frame;
  for (int i = 0; i < 60; ++i) {
    ASSERT_EQ(decoder->Next(frame), VideoDecoder::Result::Frame) << i;
    EXPECT_EQ(frame.Index, i);
    // Times follow from the index: frame 45 is due at 1.5 s.
    EXPECT_NEAR(frame.Time, i / 30.0, 1e-9);
    ASSERT_TRUE(frame.HasPicture);
    EXPECT_EQ(ReadCounter(frame.Image), i);
  }
  // The call after the last frame reports the end as a result of its own, not as an error.
  EXPECT_EQ(decoder->Next(frame), VideoDecoder::Result::Ended);

  // Again from the start after the end (as a loop does).
  ASSERT_TRUE(decoder->SeekToFrame(0));
  for (int i = 0; i < 60; ++i) {
    ASSERT_EQ(decoder->Next(frame), VideoDecoder::Result::Frame) << "again " << i;
    EXPECT_EQ(ReadCounter(frame.Image), i);
  }
  EXPECT_EQ(decoder->Next(frame), VideoDecoder::Result::Ended);
}

TEST_F(Decoding, FramesBeforeTheConversionTimeComeWithoutPicture) {
  std::string error;
  auto decoder = VideoDecoder::Open(clip.string(), error);
  ASSERT_TRUE(decoder) << error;
  DecodedFrame frame;
  // Frames 0 and 1 are due at 0 and 0.033 s, before 0.05, so they are still delivered and counted
  // but carry no picture. Frame 2, at 0.067 s, is the first to have one.
  ASSERT_EQ(decoder->Next(frame, 0.05), VideoDecoder::Result::Frame);
  EXPECT_FALSE(frame.HasPicture);
  ASSERT_EQ(decoder->Next(frame, 0.05), VideoDecoder::Result::Frame);
  EXPECT_FALSE(frame.HasPicture);
  ASSERT_EQ(decoder->Next(frame, 0.05), VideoDecoder::Result::Frame);
  EXPECT_EQ(frame.Index, 2);
  EXPECT_TRUE(frame.HasPicture);
  EXPECT_EQ(ReadCounter(frame.Image), 2);
}

TEST_F(Decoding, SeeksLandOnTheFrameShownAtThatTime) {
  std::string error;
  auto decoder = VideoDecoder::Open(clip.string(), error);
  ASSERT_TRUE(decoder) << error;
  struct Case {
    double seconds;
    std::int64_t frame;
  };
  // Keyframes at 0, 10, 20...: on one, between two, back, to the last and past the end.
  for (const Case c : {Case{1.0, 30}, Case{0.5, 15}, Case{1.23, 36}, Case{0.1, 3}, Case{1.99, 59}, Case{5.0, 59},
                       Case{0.0, 0}, Case{-1.0, 0}}) {
    // One decoder takes the seeks in turn, each starting where the last one left it. A time picks
    // the frame already showing: 1.23 s * 30 = 36.9 gives frame 36. Times outside the clip are
    // held to its first or last frame, so 5.0 gives 59 and -1.0 gives 0.
    ASSERT_TRUE(decoder->SeekToTime(c.seconds)) << decoder->Error();
    // A new frame for each case, so values left by the previous one cannot pass the checks.
    DecodedFrame frame;
    ASSERT_EQ(decoder->Next(frame), VideoDecoder::Result::Frame) << c.seconds;
    EXPECT_EQ(frame.Index, c.frame) << c.seconds;
    EXPECT_EQ(ReadCounter(frame.Image), c.frame) << c.seconds;
  }
  // 47 lies between the keyframes at 40 and 50, so the frames leading up to it must be decoded but
  // not returned.
  ASSERT_TRUE(decoder->SeekToFrame(47));
  DecodedFrame frame;
  ASSERT_EQ(decoder->Next(frame), VideoDecoder::Result::Frame);
  EXPECT_EQ(ReadCounter(frame.Image), 47);
}

TEST_F(Decoding, FrameReaderReadsSingleFramesForThumbnails) {
  std::string error;
  auto reader = VideoFrameReader::Open(clip.string(), error);
  ASSERT_TRUE(reader) << error;
  struct Case {
    std::int64_t frame;
    int expected;
  };
  // Ahead (decoded on), next, back (a seek), far ahead, past the end.
  for (const Case c : {Case{5, 5}, Case{6, 6}, Case{2, 2}, Case{44, 44}, Case{500, 59}}) {
    auto image = reader->ReadFrame(c.frame);
    ASSERT_TRUE(image) << reader->Error();
    EXPECT_EQ(ReadCounter(*image), c.expected) << c.frame;
  }
  auto atOneSecond = reader->ReadAt(1.0);
  ASSERT_TRUE(atOneSecond);
  EXPECT_EQ(ReadCounter(*atOneSecond), 30);

  // The size changes on a reader already in use. 80x60 keeps the clip's 4:3 shape, and frame 9
  // lies behind frame 30, read just before, so the reader also has to go back.
  reader->SetOutputSize(80, 60);
  auto thumbnail = reader->ReadFrame(9);
  ASSERT_TRUE(thumbnail);
  EXPECT_EQ(thumbnail->width, 80);
  EXPECT_EQ(thumbnail->height, 60);
  EXPECT_EQ(ReadCounter(*thumbnail), 9);
}

TEST_F(Decoding, FilesThatAreNotLocalVideosAreRefusedWithTheReason) {
  const auto garbage = *folder / "garbage.mp4";
  // The temporary stream closes at the end of the statement, so the bytes are on disk before the
  // decoder opens the file.
  std::ofstream(garbage, std::ios::binary) << std::string(4096, '\x5a');
  // The first half of a file whose index is at its end.
  const auto truncated = *folder / "truncated.mp4";
  {
    // The block closes both streams before the truncated file is used.
    std::ifstream in(clip, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    std::ofstream(truncated, std::ios::binary) << bytes.substr(0, bytes.size() / 2);
  }
  // A valid file with sound alone: it opens, so the reason must be the absent video stream.
  const auto soundOnly = *folder / "sound.m4a";
  RunFfmpeg("-f lavfi -i \"sine=frequency=440\" -t 0.5 -c:a aac \"" + soundOnly.string() + "\"");
  // The video itself is ordinary H.264; it is the Matroska container that is refused.
  const auto otherContainer = *folder / "counter.mkv";
  RunFfmpeg("-f lavfi -i \"" + CounterVideoGraph() + "\" -t 0.2 -c:v libx264 \"" + otherContainer.string() + "\"");

  struct Case {
    std::string path;
    std::string reason;
  };
  // The upper-case scheme must be recognised like the lower-case ones.
  for (const Case& c : {Case{(*folder / "missing.mp4").string(), "file not found"},
                        Case{garbage.string(), "cannot open"},
                        Case{truncated.string(), "cannot open"},
                        Case{soundOnly.string(), "no video stream"},
                        Case{otherContainer.string(), "cannot open"},
                        Case{"http://127.0.0.1:1/clip.mp4", "only local files"},
                        Case{"HTTPS://example.com/clip.mp4", "only local files"},
                        Case{"rtmp://example.com/live", "only local files"},
                        Case{"", "no video file"}}) {
    std::string error;
    EXPECT_FALSE(VideoDecoder::Open(c.path, error)) << c.path;
    // The reason needs to be just a part of the message, which may hold further detail.
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.path << ": " << error;
  }
  std::string error;
  EXPECT_TRUE(VideoDecoder::Open("file://" + clip.string(), error)) << error;
}

TEST(VideoAspect, FitsThePictureIntoTheTarget) {
  struct Case {
    VideoAspectRatio mode;
    int targetW, targetH;
    // In order: target size, then the rectangle covered (x, y, width, height), then the part of
    // the video shown in it. FitInside at 100x100 scales 120 rows to 75 and leaves 12.5 above,
    // rounded to 13. FitOutside shows a 120x120 square and so cuts (160 - 120) / 2 = 20 columns
    // from each side. NoScaling at 80x200 crops 40 columns from each side and centres the 120 rows
    // at y = 40.
    VideoOutputGeometry expected;
  };
  // A 160x120 video (4:3).
  const Case cases[] = {
      {VideoAspectRatio::Stretch, 100, 100, {100, 100, 0, 0, 100, 100, 0, 0, 160, 120}},
      {VideoAspectRatio::FitInside, 100, 100, {100, 100, 0, 13, 100, 75, 0, 0, 160, 120}},
      {VideoAspectRatio::FitHorizontally, 100, 100, {100, 100, 0, 13, 100, 75, 0, 0, 160, 120}},
      {VideoAspectRatio::FitVertically, 100, 100, {100, 100, 0, 0, 100, 100, 20, 0, 120, 120}},
      {VideoAspectRatio::FitOutside, 100, 100, {100, 100, 0, 0, 100, 100, 20, 0, 120, 120}},
      {VideoAspectRatio::FitInside, 320, 120, {320, 120, 80, 0, 160, 120, 0, 0, 160, 120}},
      {VideoAspectRatio::NoScaling, 80, 200, {80, 200, 0, 40, 80, 120, 40, 0, 80, 120}},
      {VideoAspectRatio::NoScaling, 160, 120, {160, 120, 0, 0, 160, 120, 0, 0, 160, 120}},
  };
  for (const Case& c : cases) {
    const VideoOutputGeometry g = FitVideo(160, 120, c.targetW, c.targetH, c.mode);
    EXPECT_EQ(g, c.expected) << int(c.mode) << " " << c.targetW << "x" << c.targetH << ": got " << g.X << "," << g.Y
                             << " " << g.RectWidth << "x" << g.RectHeight << " from " << g.SourceX << "," << g.SourceY
                             << " " << g.SourceWidth << "x" << g.SourceHeight;
  }
  // A video without a size yet must give an empty rectangle, not a division by zero.
  EXPECT_EQ(FitVideo(0, 0, 100, 100, VideoAspectRatio::FitInside).RectWidth, 0);
}

}  // namespace
