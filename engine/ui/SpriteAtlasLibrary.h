#pragma once
// The sprite atlases scene data names: <assets>/atlases/<name>.png with <name>.json beside it
// (the sprite table SpriteAtlas::Load reads). The UI system holds one library; each atlas is
// read on first use and kept while the system runs, and one that cannot be read is remembered
// as missing, so a screen full of its sprites reads the disk once.
#include "engine/ui/Sprite.h"

#include <filesystem>
#include <map>
#include <memory>
#include <string>

namespace Engine {

class SpriteAtlasLibrary {
 public:
  explicit SpriteAtlasLibrary(std::filesystem::path folder) : _folder(std::move(folder)) {}

  // The current UI system's library; nullptr when no UI system runs.
  static SpriteAtlasLibrary* Current();

  const std::filesystem::path& Folder() const { return _folder; }
  // nullptr with the reason in error when the atlas is missing or unreadable.
  std::shared_ptr<SpriteAtlas> Find(const std::string& atlasName, std::string* error = nullptr);
  std::shared_ptr<Sprite> FindSprite(const std::string& atlasName, const std::string& spriteName,
                                     std::string* error = nullptr);

 private:
  std::filesystem::path _folder;
  std::map<std::string, std::shared_ptr<SpriteAtlas>, std::less<>> _atlases;  // nullptr: missing
};

}  // namespace Engine
