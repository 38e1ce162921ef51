/*
 * Turns scene-data values into the sprites, atlases and materials that UI fields hold. Each reader
 * lets null through as an empty field, then checks the shape, then builds its result. Sprites and
 * atlases are looked up by name in the current SpriteAtlasLibrary, and a failed lookup is logged
 * with its path in the data and yields null. Materials need no library: they are built on the spot
 * from the values given.
 */
#include "engine/ui/UIFieldCodecs.h"

#include "engine/kernel/Log.h"
#include "engine/ui/SpriteAtlasLibrary.h"

namespace Engine::Detail {

namespace {

SpriteAtlasLibrary* Library(const Json::Cursor& c, const std::string& what) {
  SpriteAtlasLibrary* library = SpriteAtlasLibrary::Current();
  if (!library) Log::Error("{}: {} is not loaded: no UI system is running", c.Path(), what);
  return library;
}

}  // namespace

std::shared_ptr<Sprite> ReadSpriteField(const Json::Cursor& c) {
  if (c.IsNull()) return nullptr;
  if (!c.IsObject()) c.Fail("expected {\"atlas\": name, \"sprite\": name}");
  // Both names are read before the library is asked for, so the error can name them even when no
  // UI system runs.
  std::string atlas = c.String("atlas");
  std::string name = c.String("sprite");
  SpriteAtlasLibrary* library = Library(c, "the sprite '" + name + "' of atlas '" + atlas + "'");
  if (!library) return nullptr;
  std::string error;
  auto sprite = library->FindSprite(atlas, name, &error);
  if (!sprite)
    Log::Error("{}: the sprite '{}' of atlas '{}' is not available ({}); drawn plain", c.Path(), name, atlas, error);
  return sprite;
}

std::shared_ptr<SpriteAtlas> ReadAtlasField(const Json::Cursor& c) {
  if (c.IsNull()) return nullptr;
  if (!c.IsObject()) c.Fail("expected {\"atlas\": name}");
  std::string atlas = c.String("atlas");
  SpriteAtlasLibrary* library = Library(c, "the atlas '" + atlas + "'");
  if (!library) return nullptr;
  std::string error;
  auto found = library->Find(atlas, &error);
  if (!found) Log::Error("{}: the atlas '{}' is not available ({})", c.Path(), atlas, error);
  return found;
}

Ref<Material> ReadMaterialField(const Json::Cursor& c) {
  if (c.IsNull()) return nullptr;
  if (!c.IsObject()) c.Fail("expected {\"colors\": {...}, \"floats\": {...}, \"texture\": NAME}");
  auto material = std::make_shared<Material>(c.String("name", "Material"));
  if (auto colors = c.Find("colors"))
    for (auto [property, value] : colors->Members()) {
      // v holds exactly four floats and the loop that fills it has no bound of its own, so the
      // size is checked first.
      if (!value.IsArray() || value.Size() != 4) value.Fail("expected a list of 4 numbers");
      float v[4];
      int i = 0;
      for (auto number : value.Elements()) v[i++] = number.AsFloat<float>();
      material->SetColor(std::string(property), {v[0], v[1], v[2], v[3]});
    }
  if (auto floats = c.Find("floats"))
    for (auto [property, value] : floats->Members()) material->SetFloat(std::string(property), value.AsFloat<float>());
  // Set only when the key is present, so a material without one keeps the texture name it was
  // constructed with.
  if (c.Find("texture")) material->SetTextureName(c.String("texture", ""));
  return material;
}

}  // namespace Engine::Detail
