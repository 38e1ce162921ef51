#pragma once
// A sprite made from pixels at run time (thumbnails, captured frames): a new texture of the
// current UI system's renderer, freed with the last sprite reference.
#include "engine/render/PixelImage.h"
#include "engine/ui/Sprite.h"

#include <memory>
#include <string>

namespace Engine {

// The whole image as one sprite; nullptr (logged) when no UI renderer runs or the image is empty.
std::shared_ptr<Sprite> CreateSpriteFromImage(const PixelImage& image, std::string name);

}  // namespace Engine
