#pragma once
// PNG files to and from PixelImage (SDL2_image underneath). Errors are logged with the path.
#include "engine/render/PixelImage.h"

#include <filesystem>
#include <optional>

namespace Engine {

std::optional<PixelImage> LoadPng(const std::filesystem::path& path);
bool SavePng(const PixelImage& image, const std::filesystem::path& path);

}  // namespace Engine
