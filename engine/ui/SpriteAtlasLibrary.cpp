/*
 * Turns atlas and sprite names from scene data into shared objects. FindSprite goes through Find,
 * which checks the name, then the cache, then the disk, and the first step that fails writes the
 * error text. Current reaches the library through the running UI system.
 */
#include "engine/ui/SpriteAtlasLibrary.h"

#include "engine/kernel/SceneData.h"
#include "engine/ui/UISystem.h"

namespace Engine {

namespace {

void SetError(std::string* error, std::string text) {
  if (error) *error = std::move(text);
}

}  // namespace

SpriteAtlasLibrary* SpriteAtlasLibrary::Current() {
  UISystem* ui = UISystem::Current();
  return ui ? &ui->Atlases() : nullptr;
}

std::shared_ptr<SpriteAtlas> SpriteAtlasLibrary::Find(const std::string& atlasName, std::string* error) {
  // Atlas names come from scene data and become file names.
  if (!IsPlainAssetName(atlasName)) {
    SetError(error, "'" + atlasName + "' is not an atlas name");
    return nullptr;
  }
  auto it = _atlases.find(atlasName);
  if (it == _atlases.end()) {
    auto png = _folder / (atlasName + ".png");
    auto json = _folder / (atlasName + ".json");
    // The error_code overloads keep a failed file check from throwing; it simply counts as no
    // file. Both files must exist, or a null atlas goes into the map.
    std::error_code ec;
    std::shared_ptr<SpriteAtlas> atlas;
    if (std::filesystem::is_regular_file(png, ec) && std::filesystem::is_regular_file(json, ec))
      atlas = SpriteAtlas::Load(png, json);  // logs what is wrong with the files
    it = _atlases.emplace(atlasName, std::move(atlas)).first;
  }
  // Outside the miss branch, so a remembered failure reports its reason again on each call.
  if (!it->second) SetError(error, "the atlas '" + atlasName + "' is missing or unreadable in " + _folder.string());
  return it->second;
}

std::shared_ptr<Sprite> SpriteAtlasLibrary::FindSprite(const std::string& atlasName, const std::string& spriteName,
                                                       std::string* error) {
  auto atlas = Find(atlasName, error);
  if (!atlas) return nullptr;
  auto sprite = atlas->FindSprite(spriteName);
  if (!sprite) SetError(error, "the atlas '" + atlasName + "' has no sprite '" + spriteName + "'");
  return sprite;
}

}  // namespace Engine
