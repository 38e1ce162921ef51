#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/NullAudioOutput.h"
#include "engine/kernel/Runtime.h"
#include "tests/engine/audio/AudioTestSupport.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace Engine;
using namespace AudioTests;

namespace {

// A streamed clip must sound exactly like the same file decoded whole.
class Streaming : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir = MakeTempFolder("stream");
    // Left and right differ, and the tone changes over time, so a misplaced block shows.
    MakeWithFfmpeg(dir / "long.wav", "aevalsrc=0.5*sin(2*PI*(200+10*t)*t)|0.3*sin(2*PI*330*t):s=44100:c=stereo", 30.0);
    MakeWithFfmpeg(dir / "short.wav", "aevalsrc=0.5*sin(2*PI*300*t)|0.25*sin(2*PI*450*t):s=48000:c=stereo", 0.5);
    longWhole = AudioClip::Load(dir / "long.wav", "long", {.Mode = AudioClipLoadMode::DecodeWhole});
    shortWhole = AudioClip::Load(dir / "short.wav", "short", {.Mode = AudioClipLoadMode::DecodeWhole});
  }
  static void TearDownTestSuite() {
    longWhole.reset();
    shortWhole.reset();
    std::filesystem::remove_all(dir);
  }
  static inline std::filesystem::path dir;
  static inline std::shared_ptr<AudioClip> longWhole, shortWhole;

  Runtime runtime;
  std::unique_ptr<AudioMixer> mixer = AudioMixer::CreateGameMixer();
  NullAudioOutput output{*mixer};
  Ref<AudioSource> source = GameObject::Create("music")->AddComponent<AudioSource>();

  void SetUp() override {
    ASSERT_TRUE(longWhole && shortWhole);
    source->SetOutputGroup(mixer->FindGroup("Music"));
  }

  // Pulls `frames` in device-sized buffers.
  std::vector<float> PullInBuffers(std::int64_t frames) {
    std::vector<float> all;
    while (frames > 0) {
      const auto part = output.Pull(std::min<std::int64_t>(frames, 512));
      all.insert(all.end(), part.begin(), part.end());
      frames -= 512;
    }
    return all;
  }

  // Largest difference between `mixed` and the reference's frames from `start` (wrapping).
  static double Difference(const std::vector<float>& mixed, const AudioClip& reference, std::int64_t start) {
    const auto& ref = reference.Samples();
    const std::size_t total = ref.size() / 2;
    double worst = 0;
    for (std::size_t i = 0; i < mixed.size() / 2; ++i) {
      const std::size_t r = (std::size_t(start) + i) % total;
      worst = std::max({worst, double(std::fabs(mixed[2 * i] - ref[2 * r])),
                        double(std::fabs(mixed[2 * i + 1] - ref[2 * r + 1]))});
    }
    return worst;
  }
};

TEST_F(Streaming, ALongClipStreamsSampleForSample) {
  auto streamed = AudioClip::Load(dir / "long.wav", "long");
  ASSERT_TRUE(streamed && streamed->IsStreamed());
  source->SetClip(streamed);
  source->Play();
  const auto mixed = PullInBuffers(5 * 48000);  // more than the worker's ring holds
  EXPECT_LT(Difference(mixed, *longWhole, 0), 1e-6);
  EXPECT_GT(Rms(mixed, 0), 0.3);
  EXPECT_NEAR(source->Time(), 5.0, 0.001);
}

// The resampler restarts at a seek, so the samples differ slightly from a continuous decode;
// one frame off would differ by about 0.03.
constexpr double AfterSeek = 0.005;

TEST_F(Streaming, SeekingLandsOnTheRequestedFrame) {
  source->SetClip(AudioClip::Load(dir / "long.wav", "long"));
  source->Play();
  PullInBuffers(48000);
  source->SetTime(20.0);
  EXPECT_NEAR(source->Time(), 20.0, 1e-9);
  const auto mixed = PullInBuffers(48000);
  EXPECT_LT(Difference(mixed, *longWhole, 20 * 48000), AfterSeek);
  source->SetTime(2.0);
  EXPECT_LT(Difference(PullInBuffers(4800), *longWhole, 2 * 48000), AfterSeek);

  // A time set before playing is where the stream starts.
  source->Stop();
  source->SetTime(10.0);
  source->Play();
  EXPECT_LT(Difference(PullInBuffers(4800), *longWhole, 10 * 48000), AfterSeek);
}

TEST_F(Streaming, AStreamedClipEndsOrLoops) {
  auto streamed = AudioClip::Load(dir / "short.wav", "short", {.Mode = AudioClipLoadMode::Stream});
  ASSERT_TRUE(streamed);
  const std::int64_t length = shortWhole->Frames();
  source->SetClip(streamed);
  source->Play();
  const auto once = PullInBuffers(length + 4800);
  EXPECT_LT(Difference(std::vector<float>(once.begin(), once.begin() + length * 2), *shortWhole, 0), 1e-6);
  EXPECT_EQ(Peak(once, std::size_t(length) * 2), 0.0);
  EXPECT_FALSE(source->IsPlaying());

  source->SetLoop(true);
  source->Play();
  const auto looped = PullInBuffers(length * 3 + 100);
  EXPECT_LT(Difference(looped, *shortWhole, 0), 1e-6);
  EXPECT_TRUE(source->IsPlaying());

  // One-shots of a streamed clip stream too.
  source->Stop();
  source->PlayOneShot(streamed);
  EXPECT_TRUE(source->IsPlaying());
  PullInBuffers(length + 512);
  EXPECT_FALSE(source->IsPlaying());
}

TEST_F(Streaming, AStreamedFileGoneBeforePlayIsReported) {
  std::filesystem::copy_file(dir / "short.wav", dir / "gone.wav");
  auto streamed = AudioClip::Load(dir / "gone.wav", "gone", {.Mode = AudioClipLoadMode::Stream});
  ASSERT_TRUE(streamed);
  std::filesystem::remove(dir / "gone.wav");
  TestSupport::LogCapture log;
  source->SetClip(streamed);
  source->Play();
  source->PlayOneShot(streamed);
  EXPECT_FALSE(source->IsPlaying());
  EXPECT_EQ(log.Count(LogLevel::Error), 2);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "'gone' cannot be streamed"));
}

TEST_F(Streaming, ASeekRightAfterPlayLandsThoughTheWorkerIsStillOpeningTheFile) {
  source->SetClip(AudioClip::Load(dir / "long.wav", "long"));
  source->Play();
  source->SetTime(12.0);
  EXPECT_LT(Difference(PullInBuffers(4800), *longWhole, 12 * 48000), AfterSeek);
  EXPECT_NEAR(source->Time(), 12.1, 0.001);
}

TEST_F(Streaming, AFileThatNoLongerDecodesEndsItsStreamAtTheFirstMixWithTheReason) {
  std::filesystem::copy_file(dir / "short.wav", dir / "spoilt.wav");
  auto streamed = AudioClip::Load(dir / "spoilt.wav", "spoilt", {.Mode = AudioClipLoadMode::Stream});
  ASSERT_TRUE(streamed);
  std::ofstream(dir / "spoilt.wav", std::ios::binary | std::ios::trunc) << "not a sound at all";
  TestSupport::LogCapture log;
  source->SetClip(streamed);
  source->Play();
  // An offline mix waits for the worker, which finds the fault: silence, and the end.
  EXPECT_EQ(Peak(PullInBuffers(4800), 0), 0.0);
  runtime.Tick(0.016);
  EXPECT_FALSE(source->IsPlaying());
  EXPECT_TRUE(log.Contains(LogLevel::Error, "'spoilt' stopped early"));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "spoilt.wav"));
  std::filesystem::remove(dir / "spoilt.wav");
}

// A clip loaded without opening its file: the load checks only that the file is there, and the
// stream's worker opens it, so it loops sample for sample like the checked clip, and a file
// that does not decode is told when it plays, not at the load.
TEST_F(Streaming, AClipOpenedWhenPlayedSoundsLikeTheCheckedOneAndItsFaultIsToldAtPlay) {
  const AudioClipOptions whenPlayed{.Mode = AudioClipLoadMode::Stream, .OpenWhenPlayed = true};
  auto clip = AudioClip::Load(dir / "short.wav", "short", whenPlayed);
  ASSERT_TRUE(clip && clip->IsStreamed());
  EXPECT_EQ(clip->Frames(), 0);  // not known without opening the file
  source->SetClip(clip);
  source->SetLoop(true);
  source->Play();
  EXPECT_LT(Difference(PullInBuffers(shortWhole->Frames() * 2 + 700), *shortWhole, 0), 1e-6);
  EXPECT_TRUE(source->IsPlaying());
  source->Stop();

  TestSupport::LogCapture log;
  EXPECT_FALSE(AudioClip::Load(dir / "missing.wav", "missing", whenPlayed));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "'missing': no such file"));
  std::ofstream(dir / "noise.wav", std::ios::binary) << "not a sound at all";
  auto broken = AudioClip::Load(dir / "noise.wav", "noise", whenPlayed);
  ASSERT_TRUE(broken);
  source->SetClip(broken);
  source->Play();
  EXPECT_EQ(Peak(PullInBuffers(4800), 0), 0.0);
  runtime.Tick(0.016);
  EXPECT_FALSE(source->IsPlaying());
  EXPECT_TRUE(log.Contains(LogLevel::Error, "'noise' stopped early"));
  std::filesystem::remove(dir / "noise.wav");
}

TEST_F(Streaming, ManyStreamsAtOnceLoseNothing) {
  auto streamed = AudioClip::Load(dir / "long.wav", "long");
  std::vector<Ref<AudioSource>> sources;
  for (int i = 0; i < 8; ++i) {
    sources.push_back(GameObject::Create("s")->AddComponent<AudioSource>());
    sources.back()->SetOutputGroup(mixer->FindGroup("Music"));
    sources.back()->SetVolume(0.125f);
    sources.back()->SetClip(streamed);
    sources.back()->Play();
  }
  const auto mixed = PullInBuffers(3 * 48000);
  EXPECT_LT(Difference(mixed, *longWhole, 0), 1e-5);
  // Streams stopped or dropped while their workers run end cleanly.
  sources[0]->Stop();
  sources.clear();
  runtime.Tick(0.016);
}

}  // namespace
