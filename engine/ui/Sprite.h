#pragma once
// A sprite: a rectangle of a texture (pixels, origin at the texture's top left) with borders
// for nine-slicing (left, bottom, right, top, in pixels).
#include "engine/render/Renderer.h"
#include "engine/ui/Geometry.h"

#include <filesystem>
#include <map>
#include <memory>
#include <string>

namespace Engine {

struct Sprite {
  std::string name;
  TextureId texture = 0;
  Vector2 textureSize;
  Rect rect;  // in texture pixels, y down
  Vector4 border;
  // (u0, v0, u1, v1), v0 at the top.
  Vector4 Uv() const;
  Vector2 Size() const { return rect.Size(); }
};

// A texture owned here, freed with the last reference (while its renderer lives).
class TextureHandle {
 public:
  TextureHandle(Renderer& renderer, TextureId id) : _renderer(&renderer), _id(id) {}
  ~TextureHandle();
  TextureHandle(const TextureHandle&) = delete;
  TextureHandle& operator=(const TextureHandle&) = delete;
  TextureId Id() const { return _id; }
  Vector2 Size() const;

 private:
  Renderer* _renderer;
  TextureId _id;
};

// Loads a PNG into a texture of the current UI system's renderer; a whole-texture sprite.
// nullptr (logged) when the file cannot be read or no UI system runs.
std::shared_ptr<Sprite> LoadSprite(const std::filesystem::path& path);

// A texture with named rectangles; GetSprite(name) returns the sprite or logs
// "Sprite <name> not found" and returns nullptr.
class SpriteAtlas {
 public:
  SpriteAtlas(std::string name, std::shared_ptr<TextureHandle> texture);
  // A PNG and a JSON file beside it: {"sprites": {"name": [x, y, w, h] or
  // {"rect": [x, y, w, h], "border": [l, b, r, t]}}}. nullptr (logged) on any error.
  static std::shared_ptr<SpriteAtlas> Load(const std::filesystem::path& png, const std::filesystem::path& json);

  const std::string& Name() const { return _name; }
  void Add(const std::string& spriteName, Rect rect, Vector4 border = {});
  std::shared_ptr<Sprite> GetSprite(const std::string& spriteName) const;
  // The same without the warning, for callers that report a miss themselves.
  std::shared_ptr<Sprite> FindSprite(const std::string& spriteName) const;
  std::size_t SpriteCount() const { return _sprites.size(); }

 private:
  std::string _name;
  std::shared_ptr<TextureHandle> _texture;
  std::map<std::string, std::shared_ptr<Sprite>, std::less<>> _sprites;
};

}  // namespace Engine
