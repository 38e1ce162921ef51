#pragma once
// Render textures by name, once per runtime: what draws into one (a clip's video player) and
// what reads it (the sky material, by the name in its scene data) meet here. A texture is
// made black at its size on the renderer that asks first, and belongs to that renderer.
#include "engine/render/Renderer.h"

#include <string>

namespace Engine::RenderTextures {

// The texture named so on this renderer, made at width x height on first use (and anew at
// another size); 0 when it cannot be made.
TextureId Acquire(Renderer& renderer, const std::string& name, int width, int height);
// 0 when this renderer has no texture named so.
TextureId Find(const Renderer& renderer, const std::string& name);

}  // namespace Engine::RenderTextures
