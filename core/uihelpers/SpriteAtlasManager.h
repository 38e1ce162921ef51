#pragma once
// Hands out the sprites of one atlas by name, for the screen whose scene places it.
#include "core/singletons/MonoInstance.h"
#include "engine/kernel/ComponentRegistry.h"
#include "engine/ui/Sprite.h"

#include <memory>
#include <string>

namespace Halfday {

class SpriteAtlasManager : public MonoInstance<SpriteAtlasManager> {
  HALFDAY_COMPONENT(SpriteAtlasManager, "Halfday::SpriteAtlasManager")

 public:
  static void DescribeFields(Engine::FieldList<SpriteAtlasManager>& f);

  std::shared_ptr<Engine::SpriteAtlas> _spriteAtlas;

  // nullptr, with a warning, for a name the atlas lacks; the caller decides what to show.
  std::shared_ptr<Engine::Sprite> GetSprite(const std::string& spriteName) const;
};

}  // namespace Halfday
