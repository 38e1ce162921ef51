#pragma once
// The render texture of the built-in resources, "Textures/VideoRenderTexture": a data file
// {"renderTexture": {"width": W, "height": H}} giving the size pictures are made at.
#include <string>

namespace Halfday::Editor {

struct RenderTextureSize {
  int Width = 0;
  int Height = 0;
};

inline constexpr const char* VideoRenderTextureName = "Textures/VideoRenderTexture";

// The size the resource gives; a fallback of 320x180 (with the reason logged) when it is
// missing or refused.
RenderTextureSize LoadVideoRenderTextureSize();

}  // namespace Halfday::Editor
