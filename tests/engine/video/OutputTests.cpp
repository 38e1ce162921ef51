#include "engine/kernel/Runtime.h"
#include "engine/render/NullRenderer.h"
#include "engine/video/VideoCamera.h"
#include "engine/video/VideoPlayer.h"
#include "tests/engine/video/VideoTestSupport.h"

#include <gtest/gtest.h>

using namespace Engine;
using namespace VideoTests;

namespace {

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
    int firstOpaqueRow;  // rows above are the transparent bars
  };
  for (const Case c : {Case{VideoAspectRatio::FitInside, 13}, Case{VideoAspectRatio::FitOutside, 0},
                       Case{VideoAspectRatio::Stretch, 0}}) {
    const TextureId texture = renderer.CreateTexture(PixelImage(100, 100));
    auto player = MakePlayer();
    player->SetRenderMode(VideoRenderMode::RenderTexture);
    player->SetAspectRatio(c.mode);
    player->SetTargetTexture(&renderer, texture);
    player->SetFrame(21);
    player->Prepare();
    ASSERT_TRUE(PumpUntil(runtime, [&] { return player->IsPrepared(); }));
    EXPECT_EQ(player->Texture(), texture);
    const PixelImage* pixels = renderer.TexturePixels(texture);
    ASSERT_TRUE(pixels);
    ASSERT_EQ(pixels->width, 100);
    for (int y : {0, c.firstOpaqueRow, 50, 99 - c.firstOpaqueRow}) {
      const bool bar = y < c.firstOpaqueRow;
      EXPECT_EQ(pixels->At(50, y)[3], bar ? 0 : 255) << int(c.mode) << " row " << y;
    }
    if (c.mode == VideoAspectRatio::Stretch) {
      EXPECT_EQ(ReadCounter(*pixels), 21);
    }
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
  EXPECT_EQ(ReadCounter(*renderer.TexturePixels(far->Texture())), 0);

  DrawList scene;
  const RenderVertex v[3] = {{{0, 0}, {}, {}}, {{1, 0}, {}, {}}, {{0, 1}, {}, {}}};
  const std::uint32_t i[3] = {0, 1, 2};
  scene.Add(0, std::nullopt, v, 3, i, 3);
  camera.BeginFrame({0, 0, 0, 1});
  camera.Submit(scene);
  const auto& lists = renderer.Frame();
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
  EXPECT_EQ(minX, 40);
  EXPECT_EQ(maxX, 280);
  for (const auto& vertex : lists[2].Vertices()) EXPECT_EQ(vertex.color.a, 128);

  // Stopping takes the picture off the camera.
  far->Stop();
  camera.BeginFrame({0, 0, 0, 1});
  camera.Submit(scene);
  ASSERT_EQ(renderer.Frame().size(), 2u);
  EXPECT_EQ(renderer.Frame()[1].Commands()[0].texture, near->Texture());
  near->Stop();
}

}  // namespace
