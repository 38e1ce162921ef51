#pragma once
// Scene pictures of the flowchart nodes: the text of a scene name before its first "_" picks a
// sprite atlas, and the sprite of the full name is the picture. "Checkpoint" nodes have none.
#include "core/singletons/MonoInstance.h"
#include "engine/kernel/ComponentRegistry.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Engine {
class Sprite;
class SpriteAtlas;
}  // namespace Engine

namespace Halfday {

class NodeMappingImage : public MonoInstance<NodeMappingImage> {
  HALFDAY_COMPONENT(NodeMappingImage, "Halfday::NodeMappingImage")

 public:
  static void DescribeFields(Engine::FieldList<NodeMappingImage>& f);

  // Name prefix to atlas ({"atlas": name} in scene data); a missing atlas is logged when read.
  std::vector<std::pair<std::string, std::shared_ptr<Engine::SpriteAtlas>>> _characterAtlas;

  // Null for a checkpoint, a prefix without an atlas (logged) or a sprite the atlas lacks
  // (logged by the atlas library, naming both).
  std::shared_ptr<Engine::Sprite> GetTimelineSprite(const std::string& timelineName) const;
};

}  // namespace Halfday
