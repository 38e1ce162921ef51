/*
 * Follows decoded frames to the places a player can show them: a render texture, and the far and
 * near planes of a camera. A renderer that keeps its textures and draw lists in memory lets the
 * tests read back what would have been drawn. Each test sets a player's target first, prepares it,
 * and pumps the runtime until it is ready before looking at any texture. The number drawn into the
 * pictures tells which frame arrived, both in RGBA pixels and in the raw luma plane.
 */
#include "engine/kernel/Runtime.h"
#include "engine/render/NullRenderer.h"
#include "engine/video/VideoCamera.h"
#include "engine/video/VideoPlayer.h"
#include "tests/engine/video/VideoTestSupport.h"

#include <gtest/gtest.h>

using namespace Engine;
using namespace VideoTests;

namespace {

// The counter read from a picture's Y plane (bright bands are bits set).
int ReadCounterInLuma(const YuvImage& planes) {
  int value = 0;
  for (int bit = 0; bit < 8; ++bit) {
    // The middle of each of eight equal bands, with bit 0 at the left: for a width of 160 that is
    // x = 10, 30, ... 150.
    const int x = (2 * bit + 1) * planes.width / 16;
    // Taken from the middle row. The row offset uses the stride, which need not equal the width.
    if (planes.Plane(0)[std::size_t(planes.height / 2) * planes.Stride(0) + x] > 128) value |= 1 << bit;
  }
  return value;
}

// The clip is encoded once for the suite, while the runtime and renderer are new for each test.
// The runtime is declared first, so it is destroyed after the renderer.
class Output : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder = new TempFolder();
    counter = MakeCounterClip(*folder, "counter.mp4", 1.0, false);
  }
  static void TearDownTestSuite() {
    delete folder;
    folder = nullptr;
  }
  // Returns a silent player that is not yet prepared, so that the caller can still choose its
  // target, mode and first frame.
  Ref<VideoPlayer> MakePlayer() {
    auto player = GameObject::Create("video")->AddComponent<VideoPlayer>();
    player->SetSource(VideoSource::Url);
    player->SetUrl(counter.string());
    player->SetAudioOutputMode(VideoAudioOutputMode::None);
    return player;
  }
  static inline TempFolder* folder = nullptr;
  static inline std::filesystem::path counter;
  Runtime runtime;
  NullRenderer renderer{320, 180};
};

TEST_F(Output, RenderTextureGetsThePictureFittedByTheAspectRatio) {
  struct Case {
    VideoAspectRatio mode;
    // FitInside makes the 160x120 picture 75 rows high in 100, so it covers rows 13 to 87.
    int firstOpaqueRow;  // rows above are the transparent bars
  };
  for (const Case c : {Case{VideoAspectRatio::FitInside, 13}, Case{VideoAspectRatio::FitOutside, 0},
                       Case{VideoAspectRatio::Stretch, 0}}) {
    // A new texture for each mode, so pixels drawn by the previous one cannot pass the checks.
    const TextureId texture = renderer.CreateTexture(PixelImage(100, 100));
    auto player = MakePlayer();
    player->SetRenderMode(VideoRenderMode::RenderTexture);
    player->SetAspectRatio(c.mode);
    player->SetTargetTexture(&renderer, texture);
    // Set before preparing, so frame 21 is the first picture to reach the texture.
    player->SetFrame(21);
    player->Prepare();
    ASSERT_TRUE(PumpUntil(runtime, [&] { return player->IsPrepared(); }));
    EXPECT_EQ(player->Texture(), texture);
    const PixelImage* pixels = renderer.TexturePixels(texture);
    ASSERT_TRUE(pixels);
    ASSERT_EQ(pixels->width, 100);
    // For FitInside these are rows 0, 13, 50 and 86: one in the top bar, the rest inside the
    // picture.
    for (int y : {0, c.firstOpaqueRow, 50, 99 - c.firstOpaqueRow}) {
      const bool bar = y < c.firstOpaqueRow;
      EXPECT_EQ(pixels->At(50, y)[3], bar ? 0 : 255) << int(c.mode) << " row " << y;
    }
    // Stretch spreads the whole picture over the whole texture, as the counter needs; FitOutside
    // has cut 20 columns from each side.
    if (c.mode == VideoAspectRatio::Stretch) {
      EXPECT_EQ(ReadCounter(*pixels), 21);
    }
    // The player goes before the texture it draws into.
    GameObject::DestroyImmediate(player->OwnerRef());
    renderer.DestroyTexture(texture);
  }
}

TEST_F(Output, CameraPlanesDrawBehindAndInFrontOfTheScene) {
  VideoCamera camera(renderer);
  auto far = MakePlayer();
  far->SetTargetCamera(&camera);
  far->SetRenderMode(VideoRenderMode::CameraFarPlane);
  far->SetAspectRatio(VideoAspectRatio::FitVertically);
  auto near = MakePlayer();
  near->SetTargetCamera(&camera);
  near->SetRenderMode(VideoRenderMode::CameraNearPlane);
  near->SetAspectRatio(VideoAspectRatio::Stretch);
  near->SetTargetCameraAlpha(0.5f);
  far->Prepare();
  near->Prepare();
  ASSERT_TRUE(PumpUntil(runtime, [&] { return far->IsPrepared() && near->IsPrepared(); }));
  ASSERT_NE(far->Texture(), 0u);
  ASSERT_NE(near->Texture(), far->Texture());
  // With no frame set, preparing shows the first one.
  EXPECT_EQ(ReadCounter(*renderer.TexturePixels(far->Texture())), 0);

  DrawList scene;
  const RenderVertex v[3] = {{{0, 0}, {}, {}}, {{1, 0}, {}, {}}, {{0, 1}, {}, {}}};
  const std::uint32_t i[3] = {0, 1, 2};
  // The scene's triangle uses texture 0, which tells its list apart from the two video lists
  // below.
  scene.Add(0, std::nullopt, v, 3, i, 3);
  camera.BeginFrame({0, 0, 0, 1});
  camera.Submit(scene);
  const auto& lists = renderer.Frame();
  // The lists are in drawing order: far plane, scene, near plane.
  ASSERT_EQ(lists.size(), 3u);
  EXPECT_EQ(lists[0].Commands()[0].texture, far->Texture());
  EXPECT_EQ(lists[1].Commands()[0].texture, 0u);
  EXPECT_EQ(lists[2].Commands()[0].texture, near->Texture());
  // The far plane: 4:3 at the full height of a 320x180 screen, centred; the near one stretched.
  float minX = 1e9, maxX = -1e9;
  for (const auto& vertex : lists[0].Vertices()) {
    minX = std::min(minX, vertex.position.x);
    maxX = std::max(maxX, vertex.position.x);
    EXPECT_EQ(vertex.color.a, 255);
  }
  // 180 rows at 4:3 are 240 columns wide, and (320 - 240) / 2 = 40 remain on each side.
  EXPECT_EQ(minX, 40);
  EXPECT_EQ(maxX, 280);
  // The alpha of 0.5 becomes 127.5 of 255, rounded up.
  for (const auto& vertex : lists[2].Vertices()) EXPECT_EQ(vertex.color.a, 128);

  // Stopping takes the picture off the camera.
  far->Stop();
  camera.BeginFrame({0, 0, 0, 1});
  camera.Submit(scene);
  ASSERT_EQ(renderer.Frame().size(), 2u);
  EXPECT_EQ(renderer.Frame()[1].Commands()[0].texture, near->Texture());
  // The camera is a local of this test and ends before the fixture's runtime, so the near picture
  // is taken off it here too.
  near->Stop();
}

TEST_F(Output, CameraTexturesTakeTheDecodedPlanesOf420VideosAndRgbaOfOthers) {
  struct Case {
    const char* name;
    int width, height;
    std::string encoding;
    // Whether the decoded planes go to the texture as they are; otherwise the frame is converted
    // to RGBA.
    bool planar;
  };
  const Case cases[] = {
      {"h264-420", 160, 120, "-c:v libx264 -preset ultrafast -g 10 -bf 2 -pix_fmt yuv420p", true},
      {"vp9-420-odd", 65, 33, "-c:v libvpx-vp9 -crf 10 -b:v 0 -pix_fmt yuv420p", true},
      {"h264-444", 160, 120, "-c:v libx264 -preset ultrafast -g 10 -pix_fmt yuv444p", false},
      {"h264-422", 66, 34, "-c:v libx264 -preset ultrafast -g 10 -pix_fmt yuv422p", false},
      // Full-range 4:2:0 is not the limited range YUV textures expect.
      {"mjpeg-420-full-range", 160, 120, "-c:v mjpeg -q:v 2 -pix_fmt yuvj420p", false},
  };
  VideoCamera camera(renderer);
  for (const Case& c : cases) {
    const auto file = *folder / (std::string(c.name) + ".mp4");
    // The source graph is 4:4:4 for each case, so the chroma layout of the file is set by the
    // encoding options alone.
    RunFfmpeg("-f lavfi -i \"" + CounterVideoGraph(c.width, c.height, 30, "yuv444p") + "\" -t 1 " + c.encoding + " \"" +
              file.string() + "\"");
    auto player = MakePlayer();
    player->SetUrl(file.string());
    player->SetTargetCamera(&camera);
    player->SetFrame(21);
    player->Prepare();
    ASSERT_TRUE(PumpUntil(runtime, [&] { return player->IsPrepared(); })) << c.name;
    const TextureId texture = player->Texture();
    ASSERT_NE(texture, 0u) << c.name;

    // A second frame goes into the same texture.
    for (const int frame : {21, 7}) {
      // Frame 21 is there from preparing. Going back to 7 takes a seek, so the runtime is pumped
      // until the player reports that frame.
      if (frame != 21) {
        player->SetFrame(frame);
        ASSERT_TRUE(PumpUntil(runtime, [&] { return player->Frame() == frame; })) << c.name;
      }
      EXPECT_EQ(player->Texture(), texture) << c.name;
      EXPECT_EQ(renderer.TextureSize(texture), (Vector2{float(c.width), float(c.height)})) << c.name;
      const YuvImage* planes = renderer.TexturePlanes(texture);
      // Checked both ways: planar cases must have planes, and the others must have none.
      ASSERT_EQ(planes != nullptr, c.planar) << c.name;
      if (planes) {
        EXPECT_EQ(planes->width, c.width);
        EXPECT_EQ(planes->height, c.height);
        EXPECT_EQ(planes->Stride(0), c.width);
        // Halves round up, so 65x33 has 33x17 chroma samples; rounding down would lose the last
        // column and row.
        EXPECT_EQ(planes->Stride(1), (c.width + 1) / 2) << c.name;
        EXPECT_EQ(planes->Rows(2), (c.height + 1) / 2) << c.name;
        // The planes are packed without gaps: for 65x33, 2145 + 2 * 561 = 3267 bytes.
        ASSERT_EQ(planes->bytes.size(), planes->PlaneSize(0) + 2 * planes->PlaneSize(1)) << c.name;
        EXPECT_EQ(ReadCounterInLuma(*planes), frame) << c.name;
        // The grey counter has neutral chroma, to its last row and column.
        const std::size_t lastChroma = planes->PlaneSize(1) - 1;
        // 128 means no colour; the margin of 6 allows for lossy encoding.
        EXPECT_NEAR(planes->Plane(1)[lastChroma], 128, 6) << c.name;
        EXPECT_NEAR(planes->Plane(2)[lastChroma], 128, 6) << c.name;
      }
      // Pixels can be read back from planar textures as well, so the RGBA check holds for each
      // case.
      ASSERT_TRUE(renderer.TexturePixels(texture)) << c.name;
      EXPECT_EQ(ReadCounter(*renderer.TexturePixels(texture)), frame) << c.name;
      EXPECT_EQ(ReadCounter(player->FrameImage()), frame) << c.name;
      EXPECT_EQ(player->FrameImage().width, c.width) << c.name;
    }
    // Keeps this case's player from drawing on the camera shared with the next.
    GameObject::DestroyImmediate(player->OwnerRef());
  }
}

}  // namespace
