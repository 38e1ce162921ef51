/*
 * Reads and writes a material's named properties; a setter raises the version even when the value
 * is equal, so setting one each frame looks like a change each frame.
 */
#include "engine/ui/Material.h"

namespace Engine {

// Looks up without inserting, so reading an unset property leaves HasColor false.
Color Material::GetColor(const std::string& property, Color fallback) const {
  auto it = _colors.find(property);
  return it == _colors.end() ? fallback : it->second;
}

void Material::SetColor(const std::string& property, Color value) {
  _colors[property] = value;
  ++_version;
}

float Material::GetFloat(const std::string& property, float fallback) const {
  auto it = _floats.find(property);
  return it == _floats.end() ? fallback : it->second;
}

void Material::SetFloat(const std::string& property, float value) {
  _floats[property] = value;
  ++_version;
}

void Material::SetTexture(TextureId texture, std::string source) {
  _texture = texture;
  _textureSource = std::move(source);
  ++_version;
}

void Material::SetTextureName(std::string name) {
  _textureName = std::move(name);
  ++_version;
}

}  // namespace Engine
