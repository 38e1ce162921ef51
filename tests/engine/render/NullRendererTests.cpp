/*
 * Checks how NullRenderer stores YUV textures without drawing anything. An uploaded image can be
 * read back both as its original planes and as converted RGBA pixels, and updates replace both.
 * Refused calls report false or the id 0, and with recording off the size survives but the data
 * does not.
 */
#include "engine/render/NullRenderer.h"
#include "tests/support/YuvReference.h"

#include <gtest/gtest.h>

using namespace Engine;
using TestSupport::SolidYuv;

namespace {

TEST(NullRendererYuv, KeepsTheUploadedPlanesAndShowsThemAsPixels) {
  NullRenderer renderer;
  const YuvImage red = SolidYuv(65, 33, 81, 90, 240), blue = SolidYuv(65, 33, 41, 240, 110);
  const TextureId texture = renderer.CreateYuvTexture(red);
  ASSERT_NE(texture, 0u);
  EXPECT_EQ(renderer.TextureSize(texture), (Vector2{65, 33}));
  ASSERT_TRUE(renderer.TexturePlanes(texture));
  EXPECT_EQ(renderer.TexturePlanes(texture)->bytes, red.bytes);
  // (64, 32) is the last pixel of a 65 × 33 image, so the conversion has to cover the odd final
  // column and row.
  EXPECT_GT(renderer.TexturePixels(texture)->At(64, 32)[0], 240);

  // The pixels follow each upload, not the first one read.
  ASSERT_TRUE(renderer.UpdateYuvTexture(texture, blue));
  EXPECT_EQ(renderer.TexturePlanes(texture)->bytes, blue.bytes);
  const std::uint8_t* pixel = renderer.TexturePixels(texture)->At(0, 0);
  EXPECT_LT(pixel[0], 16);
  EXPECT_GT(pixel[2], 240);
}

TEST(NullRendererYuv, UpdatesOfAnotherKindOrSizeAreRefused) {
  NullRenderer renderer;
  const YuvImage planes = SolidYuv(64, 32, 126, 128, 128);
  const TextureId yuv = renderer.CreateYuvTexture(planes);
  const TextureId rgba = renderer.CreateTexture(PixelImage(64, 32));
  EXPECT_FALSE(renderer.UpdateTexture(yuv, PixelImage(64, 32)));
  EXPECT_FALSE(renderer.UpdateYuvTexture(rgba, planes));
  // The kind matches but the height is 30 instead of 32; an update cannot resize a texture.
  EXPECT_FALSE(renderer.UpdateYuvTexture(yuv, SolidYuv(64, 30, 126, 128, 128)));
  EXPECT_FALSE(renderer.UpdateYuvTexture(999, planes));
  EXPECT_EQ(renderer.TexturePlanes(rgba), nullptr);
  EXPECT_EQ(renderer.CreateYuvTexture(YuvImage()), 0u);
  renderer.DestroyTexture(yuv);
  EXPECT_EQ(renderer.TexturePlanes(yuv), nullptr);
  // Only the RGBA texture remains: the YUV one was destroyed and the empty image never created
  // one.
  EXPECT_EQ(renderer.TextureCount(), 1u);
}

TEST(NullRendererYuv, WithoutRecordingOnlyTheSizeIsKept) {
  NullRenderer renderer;
  renderer.SetRecording(false);
  const TextureId texture = renderer.CreateYuvTexture(SolidYuv(32, 16, 235, 128, 128));
  ASSERT_TRUE(renderer.UpdateYuvTexture(texture, SolidYuv(32, 16, 16, 128, 128)));
  EXPECT_EQ(renderer.TextureSize(texture), (Vector2{32, 16}));
  // The lookup still returns an object for a known texture; only its contents are empty.
  EXPECT_TRUE(renderer.TexturePlanes(texture)->bytes.empty());
  EXPECT_TRUE(renderer.TexturePixels(texture)->pixels.empty());
}

}  // namespace
