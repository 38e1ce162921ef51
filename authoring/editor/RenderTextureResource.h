#pragma once
// The editor's render texture, the built-in resource "Textures/VideoRenderTexture": the size
// thumbnails and the player screen are made at.
#include "engine/content/RenderTextureResource.h"

namespace Halfday::Editor {

using Engine::Content::RenderTextureSize;

inline constexpr const char* VideoRenderTextureName = "Textures/VideoRenderTexture";

// The size the resource gives; a fallback of 320x180 (with the reason logged) when it is
// missing or refused.
RenderTextureSize LoadVideoRenderTextureSize();

}  // namespace Halfday::Editor
