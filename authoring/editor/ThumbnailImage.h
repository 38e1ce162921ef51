#pragma once
// Thumbnail images start see-through over their dark frame and show a grabbed picture
// untinted; a missing picture leaves them as they are.
#include "engine/ui/Image.h"

#include <memory>

namespace Halfday::Editor {

inline void ShowThumbnail(Engine::Image& image, const std::shared_ptr<Engine::Sprite>& sprite) {
  if (!sprite) return;
  image.SetSprite(sprite);
  image.SetColor({1, 1, 1, 1});
}

}  // namespace Halfday::Editor
