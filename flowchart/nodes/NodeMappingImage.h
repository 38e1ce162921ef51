#pragma once
// Scene pictures of the flowchart nodes: the text of a scene name before its first "_" picks a
// sprite atlas, and the sprite of the full name is the picture. "Checkpoint" nodes have none.
#include "core/singletons/MonoInstance.h"
#include "engine/kernel/ComponentRegistry.h"

#include <memory>
#include <set>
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

  // Null for a checkpoint, a prefix without an atlas (logged once a prefix) or a sprite the
  // atlas lacks (logged, naming both).
  std::shared_ptr<Engine::Sprite> GetTimelineSprite(const std::string& timelineName) const;

 private:
  // Every node of a chart asks at each build; one line a prefix is enough.
  mutable std::set<std::string> _loggedPrefixes;
};

}  // namespace Halfday
