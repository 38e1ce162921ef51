/*
 * Uploads an image's pixels as a new texture and wraps it in a sprite that covers the whole image,
 * returning null at the first step that cannot be done.
 */
#include "engine/ui/ImageSprite.h"

#include "engine/kernel/Log.h"
#include "engine/ui/UISystem.h"

namespace Engine {

std::shared_ptr<Sprite> CreateSpriteFromImage(const PixelImage& image, std::string name) {
  UISystem* ui = UISystem::Current();
  if (!ui || !ui->GetRenderer()) {
    Log::Error("Cannot make the sprite '{}': no UI renderer is running", name);
    return nullptr;
  }
  if (image.Empty()) {
    Log::Error("Cannot make the sprite '{}' from an empty image", name);
    return nullptr;
  }
  const TextureId id = ui->GetRenderer()->CreateTexture(image);
  if (!id) return nullptr;
  struct Owned {
    Sprite sprite;
    std::shared_ptr<TextureHandle> texture;
  };
  // Sprite and texture handle share one allocation. The returned pointer addresses the sprite but
  // counts references to the whole, so the texture handle lives exactly as long as the sprite.
  auto owned = std::make_shared<Owned>();
  owned->texture = std::make_shared<TextureHandle>(*ui->GetRenderer(), id);
  const Vector2 size{float(image.width), float(image.height)};
  owned->sprite = {std::move(name), id, size, {0, 0, size.x, size.y}, {}};
  return std::shared_ptr<Sprite>(owned, &owned->sprite);
}

}  // namespace Engine
