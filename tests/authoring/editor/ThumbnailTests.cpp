// Thumbnails and video information on real FFmpeg: request order, files that cannot give their
// frame, the newest-only information rule.
#include "authoring/editor/ThumbnailCreator.h"
#include "authoring/editor/ToolEvents.h"
#include "engine/content/BuiltinResources.h"
#include "engine/render/NullRenderer.h"
#include "engine/ui/UISystem.h"
#include "tests/authoring/editor/EditorFixture.h"
#include "tests/support/LogCapture.h"

#include <fstream>

namespace {

using namespace EditorTests;

// Sends requests to ThumbnailCreator's static functions and pumps the runtime until the callbacks
// have run, then looks at what they received. Thumbnails wait in a queue and are answered one
// after another, while an information request is dropped when a newer one comes. Clips are encoded
// on the spot with known colours, lengths or frame numbers, so each picture or timing can be
// traced to its file. Failures are followed both through the callbacks and through the captured
// log.
struct Rgb {
  int r, g, b;
};

// Members are built from top to bottom and destroyed in reverse: the UI system takes the runtime
// and the renderer, so both must stand above it.
class Thumbnails : public ::testing::Test {
 protected:
  // The sprite's centre pixel, read back from the renderer.
  std::optional<Rgb> CentreOf(const std::shared_ptr<Engine::Sprite>& sprite) {
    // A null sprite, a texture without pixels and an empty image all end as nullopt, which a test
    // can assert on before it reads a colour.
    const Engine::PixelImage* pixels = sprite ? renderer.TexturePixels(sprite->texture) : nullptr;
    if (!pixels || pixels->Empty()) return std::nullopt;
    // The cast is there to call At on a const image; the pixel is read and not changed.
    auto* p = const_cast<Engine::PixelImage*>(pixels)->At(pixels->width / 2, pixels->height / 2);
    return Rgb{p[0], p[1], p[2]};
  }

  EditorRuntime run;
  Engine::NullRenderer renderer;  // keeps the pixels of its textures
  Engine::UISystem ui{run.Runtime(), &renderer};
  Engine::Content::BuiltinResources resources;
  VideoTests::TempFolder clips;
};

TEST_F(Thumbnails, FiveRequestsInOneFrameAreServedInOrderEachToItsOwnCallback) {
  // Neighbouring levels are at least 63 apart (192 to 255), so the tolerance of 3 used below
  // cannot take one clip's picture for another's.
  const std::vector<std::pair<std::string, Rgb>> colours{{"black", {0, 0, 0}},
                                                         {"white", {255, 255, 255}},
                                                         {"0x808080", {128, 128, 128}},
                                                         {"0x404040", {64, 64, 64}},
                                                         {"0xC0C0C0", {192, 192, 192}}};
  std::vector<std::string> order;
  std::vector<std::shared_ptr<Engine::Sprite>> sprites(colours.size());
  for (std::size_t i = 0; i < colours.size(); ++i) {
    // Three seconds at 30 frames a second are 90 frames, so the requested frame 60 lies inside the
    // clip.
    auto file = MakeFlatClip(clips / (colours[i].first + ".mp4"), colours[i].first, 3);
    ThumbnailCreator::GetThumbnailFromVideo(
        file.string(),
        [&, i](std::shared_ptr<Engine::Sprite> sprite) {
          // The index is captured by value because the callbacks run after the loop has moved on;
          // the vectors are captured by reference and outlive the pumping below.
          order.push_back(colours[i].first);
          sprites[i] = std::move(sprite);
        },
        60);
  }
  EXPECT_TRUE(ThumbnailCreator::ThumbnailJobRunning());
  // Five were asked for; the first is already being served, which leaves four waiting.
  EXPECT_EQ(ThumbnailCreator::QueuedThumbnails(), 4u);
  ASSERT_TRUE(PumpUntil(run.Runtime(), [&] { return order.size() == colours.size(); }));
  EXPECT_EQ(order, (std::vector<std::string>{"black", "white", "0x808080", "0x404040", "0xC0C0C0"}));
  for (std::size_t i = 0; i < colours.size(); ++i) {
    SCOPED_TRACE(colours[i].first);
    ASSERT_TRUE(sprites[i]);
    EXPECT_EQ(sprites[i]->Size().x, 320);  // the render texture's size
    EXPECT_EQ(sprites[i]->Size().y, 180);
    auto centre = CentreOf(sprites[i]);
    ASSERT_TRUE(centre);
    // Limited-range 4:2:0 coding moves a flat grey by a few steps; the five stay far apart.
    EXPECT_NEAR(centre->r, colours[i].second.r, 3);
    EXPECT_NEAR(centre->g, colours[i].second.g, 3);
    EXPECT_NEAR(centre->b, colours[i].second.b, 3);
  }
  EXPECT_FALSE(ThumbnailCreator::ThumbnailJobRunning());
}

TEST_F(Thumbnails, ABrokenFileAndAShortFileDoNotStallTheQueue) {
  TestSupport::LogCapture log;
  const auto broken = clips / "broken.mp4";
  std::ofstream(broken) << "this is not a video";
  // 30 frames numbered in their picture: frame 60 is past the end, so the last one comes.
  const auto shortClip = clips / "short.mp4";
  // Quantiser 0 makes x264 lossless, so the number drawn into each picture can be read back
  // exactly.
  VideoTests::RunFfmpeg("-f lavfi -i \"" + VideoTests::CounterVideoGraph(160, 90, 30) +
                        "\" -frames:v 30 -c:v libx264 -preset ultrafast -qp 0 -pix_fmt yuv420p \"" +
                        shortClip.string() + "\"");
  const auto after = MakeFlatClip(clips / "after.mp4", "white", 3);

  std::vector<std::pair<std::string, std::shared_ptr<Engine::Sprite>>> got;
  // Two failing files stand before and between good ones, so a queue that stopped at a failure
  // would never reach "after.mp4". The name is copied into each callback, since the loop variable
  // is gone when it runs.
  for (const auto& file : {broken, shortClip, clips / "missing.mp4", after})
    ThumbnailCreator::GetThumbnailFromVideo(
        file.string(), [&got, name = file.filename().string()](auto sprite) { got.emplace_back(name, sprite); }, 60);
  ASSERT_TRUE(PumpUntil(run.Runtime(), [&] { return got.size() == 4; }));

  // A failed request still calls back, with an empty sprite, so the position in this list equals
  // the position in the queue.
  EXPECT_EQ(got[0].first, "broken.mp4");
  EXPECT_FALSE(got[0].second);
  EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, broken.string()));
  EXPECT_EQ(got[1].first, "short.mp4");
  ASSERT_TRUE(got[1].second);
  // The counter starts at 0, so the last of 30 frames carries 29.
  EXPECT_EQ(VideoTests::ReadCounter(*renderer.TexturePixels(got[1].second->texture)), 29);
  EXPECT_EQ(got[2].first, "missing.mp4");
  EXPECT_FALSE(got[2].second);
  EXPECT_EQ(got[3].first, "after.mp4");
  EXPECT_TRUE(got[3].second);
}

TEST_F(Thumbnails, AnEmptyPathIsWarnedAboutAndNeverQueued) {
  TestSupport::LogCapture log;
  bool called = false;
  ThumbnailCreator::GetThumbnailFromVideo(
      "", [&](auto) { called = true; }, 60);
  // The same empty path through the overload that takes a request object; both ways in must turn
  // it away.
  ThumbnailCreator::GetThumbnailFromVideo(ThumbnailRequest{"", 60, [&](auto) { called = true; }});
  // Some frames pass first, so a request queued by mistake would have had time to call back.
  Settle(run.Runtime());
  EXPECT_FALSE(called);
  EXPECT_FALSE(ThumbnailCreator::ThumbnailJobRunning());
  EXPECT_TRUE(log.Contains(Engine::LogLevel::Warning, "Null videoURL detected. Unable to generate thumbnail."));
}

TEST_F(Thumbnails, OnlyTheNewestInformationRequestIsAnswered) {
  const auto first = MakeFlatClip(clips / "first.mp4", "red", 2);
  const auto second = MakeFlatClip(clips / "second.mp4", "blue", 12.5);
  std::vector<std::string> answered;
  TimingInfo timing;
  // Both callbacks write the same variable, so the list of answers is what tells which request was
  // served.
  ThumbnailCreator::GetVideoInfo(first.string(), [&](TimingInfo t) {
    answered.push_back("first");
    timing = t;
  });
  ThumbnailCreator::GetVideoInfo(second.string(), [&](TimingInfo t) {
    answered.push_back("second");
    timing = t;
  });
  Settle(run.Runtime(), 5);
  EXPECT_EQ(answered, std::vector<std::string>{"second"});
  // 12.5 s at 30 frames a second make 375 frames. The start and stop times stay 0: the request
  // reports the file's own length, not a place on the track.
  EXPECT_EQ(timing.FrameCount, 375u);
  EXPECT_FLOAT_EQ(timing.FrameRate, 30.0f);
  EXPECT_DOUBLE_EQ(timing.Duration, 12.5);
  EXPECT_EQ(timing.StartTime, 0);
  EXPECT_EQ(timing.StopTime, 0);
}

TEST_F(Thumbnails, AFileThatCannotBePreparedReportsTheErrorInsteadOfATiming) {
  TestSupport::LogCapture log;
  const auto broken = clips / "broken.mp4";
  std::ofstream(broken) << "not a video";
  bool timed = false;
  std::string error;
  // The second callback takes the error. Just one of the two may fire, so a caller waiting for a
  // timing learns that none will come.
  ThumbnailCreator::GetVideoInfo(
      broken.string(), [&](TimingInfo) { timed = true; }, [&](const std::string& e) { error = e; });
  Settle(run.Runtime(), 5);
  EXPECT_FALSE(timed);
  EXPECT_NE(error.find("not prepared"), std::string::npos) << error;
  EXPECT_NE(error.find(broken.string()), std::string::npos) << error;
  EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, broken.string()));
}

TEST_F(Thumbnails, TheHiddenPlayerIsMadeOncePublishedAndKeptAcrossSceneLoads) {
  int published = 0;
  // The subscription comes before the first request for the player, because that request creates
  // and publishes it; the second returns the same player and publishes nothing.
  auto subscription =
      ToolEvents::OnCreateVideoPlayer().Subscribe([&](const Engine::Ref<Engine::VideoPlayer>&) { ++published; });
  auto player = ThumbnailCreator::VideoPlayer();
  ASSERT_TRUE(player);
  EXPECT_EQ(ThumbnailCreator::VideoPlayer(), player);
  EXPECT_EQ(published, 1);
  EXPECT_EQ(player->Owner().Name(), "Thumnail Object");
  // The player's scene is marked to be kept alive, so loading another scene does not take the
  // player away.
  EXPECT_TRUE(player->Owner().GetScene() && player->Owner().GetScene()->IsKeepAlive());
  EXPECT_FALSE(player->playOnAwake);
  EXPECT_EQ(player->AudioOutputMode(), Engine::VideoAudioOutputMode::None);
  // The player draws into the creator's own render texture, from which the thumbnails get their
  // fixed size.
  EXPECT_NE(player->TargetTexture(), 0u);
  EXPECT_EQ(player->TargetTexture(), ThumbnailCreator::RenderTexture());
  // The subscribed lambda refers to the local counter, so it is detached before the counter goes
  // out of scope.
  subscription.Dispose();
}

}  // namespace
