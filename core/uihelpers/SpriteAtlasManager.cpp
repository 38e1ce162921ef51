/*
 * Looks up sprites by name in the atlas set through the component's field. With no atlas set, each
 * lookup ends like an unknown name: a warning and nullptr.
 */
#include "core/uihelpers/SpriteAtlasManager.h"

#include "engine/kernel/Log.h"
#include "engine/ui/UIFieldCodecs.h"

namespace Halfday {

void SpriteAtlasManager::DescribeFields(Engine::FieldList<SpriteAtlasManager>& f) {
  f.Add("_spriteAtlas", &SpriteAtlasManager::_spriteAtlas);
}

std::shared_ptr<Engine::Sprite> SpriteAtlasManager::GetSprite(const std::string& spriteName) const {
  auto sprite = _spriteAtlas ? _spriteAtlas->FindSprite(spriteName) : nullptr;
  if (!sprite) Engine::Log::Warning("Sprite " + spriteName + " not found");
  return sprite;
}

}  // namespace Halfday
