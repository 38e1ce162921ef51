#pragma once
// How scene data names the UI's assets:
//   a sprite   "sprite": {"atlas": "UIIcons", "sprite": "heart"}   (null: none)
//   an atlas   "_spriteAtlas": {"atlas": "Rooms"}
//   a material "material": {"name": "Heart", "colors": {"_Color": [1, 1, 1, 1]}, "floats": {"_Speed": 1}}
// Atlases come from the UI system's SpriteAtlasLibrary. A missing atlas or sprite logs an error
// naming both and leaves the field empty, so the graphic draws plain and the screen stays
// usable; a value of the wrong shape refuses the file like any other bad field. A material is
// each graphic's own: clones get a copy, never the original.
#include "engine/kernel/ComponentRegistry.h"
#include "engine/ui/Material.h"
#include "engine/ui/Sprite.h"

#include <memory>

namespace Engine {

namespace Detail {
std::shared_ptr<Sprite> ReadSpriteField(const Json::Cursor& c);
std::shared_ptr<SpriteAtlas> ReadAtlasField(const Json::Cursor& c);
Ref<Material> ReadMaterialField(const Json::Cursor& c);
}  // namespace Detail

template <>
struct FieldCodec<std::shared_ptr<Sprite>> {
  static void Read(const Json::Cursor& c, std::shared_ptr<Sprite>& out, const ObjectResolver&) {
    out = Detail::ReadSpriteField(c);
  }
  static void Copy(const std::shared_ptr<Sprite>& from, std::shared_ptr<Sprite>& to, const CloneMap&) { to = from; }
};

template <>
struct FieldCodec<std::shared_ptr<SpriteAtlas>> {
  static void Read(const Json::Cursor& c, std::shared_ptr<SpriteAtlas>& out, const ObjectResolver&) {
    out = Detail::ReadAtlasField(c);
  }
  static void Copy(const std::shared_ptr<SpriteAtlas>& from, std::shared_ptr<SpriteAtlas>& to, const CloneMap&) {
    to = from;
  }
};

template <>
struct FieldCodec<Ref<Material>> {
  static void Read(const Json::Cursor& c, Ref<Material>& out, const ObjectResolver&) {
    out = Detail::ReadMaterialField(c);
  }
  static void Copy(const Ref<Material>& from, Ref<Material>& to, const CloneMap&) {
    to = from ? from->Clone() : nullptr;
  }
};

}  // namespace Engine
