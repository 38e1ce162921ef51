#pragma once
// A render texture of the built-in resources ("Textures/<Name>"): a data file
// {"renderTexture": {"width": W, "height": H}} giving the size pictures are drawn into.
#include <optional>
#include <string>

namespace Engine::Content {

struct RenderTextureSize {
  int Width = 0;
  int Height = 0;
};

// The size the resource gives; nullopt (with the reason in error) when there are no built-in
// resources, the resource is missing or it is refused.
std::optional<RenderTextureSize> LoadRenderTextureSize(const std::string& name, std::string* error = nullptr);

}  // namespace Engine::Content
