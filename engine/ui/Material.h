#pragma once
// A property bag read by the graphics in place of shader properties: "_Color" tints,
// "_OutlineColor" (with "_OutlineWidth") draws an outline pass, "_Speed" is read by animated
// graphics; a texture (the sky's) is named by what feeds it, for the log. Graphics share a
// material until one asks for its own copy.
#include "engine/kernel/Math.h"
#include "engine/kernel/Ref.h"
#include "engine/render/DrawList.h"

#include <map>
#include <memory>
#include <string>

namespace Engine {

class Material {
 public:
  explicit Material(std::string name = "Default") : _name(std::move(name)) {}

  const std::string& Name() const { return _name; }
  bool HasColor(const std::string& property) const { return _colors.count(property) != 0; }
  Color GetColor(const std::string& property, Color fallback = {}) const;
  void SetColor(const std::string& property, Color value);
  bool HasFloat(const std::string& property) const { return _floats.count(property) != 0; }
  float GetFloat(const std::string& property, float fallback = 0) const;
  void SetFloat(const std::string& property, float value);
  TextureId Texture() const { return _texture; }
  const std::string& TextureSource() const { return _textureSource; }
  void SetTexture(TextureId texture, std::string source);
  // A render texture (RenderTextures) read by name where no texture is set.
  const std::string& TextureName() const { return _textureName; }
  void SetTextureName(std::string name);
  // Bumped by every change, so graphics can tell they need a new mesh.
  std::uint64_t Version() const { return _version; }
  Ref<Material> Clone() const { return std::make_shared<Material>(*this); }

 private:
  std::string _name;
  std::map<std::string, Color, std::less<>> _colors;
  std::map<std::string, float, std::less<>> _floats;
  TextureId _texture = 0;
  std::string _textureSource;
  std::string _textureName;
  std::uint64_t _version = 0;
};

}  // namespace Engine
