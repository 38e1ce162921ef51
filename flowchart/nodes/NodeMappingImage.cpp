/*
 * Finds a node's picture by walking the atlas list in order; the first entry with the name's
 * prefix decides, so a later duplicate of that prefix is not reached.
 */
#include "flowchart/nodes/NodeMappingImage.h"

#include "engine/kernel/Log.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/UIFieldCodecs.h"

namespace Halfday {

void NodeMappingImage::DescribeFields(Engine::FieldList<NodeMappingImage>& f) {
  f.Add("_characterAtlas", &NodeMappingImage::_characterAtlas);
}

std::shared_ptr<Engine::Sprite> NodeMappingImage::GetTimelineSprite(const std::string& timelineName) const {
  // "Anna_Park" gives "Anna". A name without "_" is its own prefix, as find returns npos and
  // substr then takes everything.
  const std::string prefix = timelineName.substr(0, timelineName.find('_'));
  if (prefix == "Checkpoint") return nullptr;
  for (const auto& [key, atlas] : _characterAtlas) {
    if (key != prefix) continue;
    if (!atlas) return nullptr;  // its loss was logged when the scene data named it
    auto sprite = atlas->FindSprite(timelineName);
    if (!sprite) Engine::Log::Error("Node picture: the atlas '{}' has no sprite '{}'", atlas->Name(), timelineName);
    return sprite;
  }
  if (_loggedPrefixes.insert(prefix).second)
    Engine::Log::Error("Node picture: no atlas for the prefix '{}' of '{}'", prefix, timelineName);
  return nullptr;
}

}  // namespace Halfday
