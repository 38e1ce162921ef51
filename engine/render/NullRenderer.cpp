#include "engine/render/NullRenderer.h"

namespace Engine {

TextureId NullRenderer::CreateTexture(const PixelImage& image, TextureFilter) {
  if (image.Empty()) return 0;
  TextureId id = _nextId++;
  PixelImage& stored = _textures[id];
  stored.width = image.width;
  stored.height = image.height;
  if (_recording) stored.pixels = image.pixels;
  return id;
}

bool NullRenderer::UpdateTexture(TextureId texture, const PixelImage& image) {
  auto it = _textures.find(texture);
  if (it == _textures.end() || it->second.width != image.width || it->second.height != image.height) return false;
  if (_recording) it->second.pixels = image.pixels;
  return true;
}

void NullRenderer::DestroyTexture(TextureId texture) { _textures.erase(texture); }

Vector2 NullRenderer::TextureSize(TextureId texture) const {
  auto it = _textures.find(texture);
  if (it == _textures.end()) return {0, 0};
  return {static_cast<float>(it->second.width), static_cast<float>(it->second.height)};
}

const PixelImage* NullRenderer::TexturePixels(TextureId texture) const {
  auto it = _textures.find(texture);
  return it == _textures.end() ? nullptr : &it->second;
}

void NullRenderer::BeginFrame(Color) {
  _frame.clear();
  ++_frames;
}

void NullRenderer::Submit(const DrawList& list) {
  if (_recording) _frame.push_back(list);
}

std::optional<PixelImage> NullRenderer::ReadPixels() {
  // Blank but sized like the output, so capture code runs the same path headless.
  return PixelImage(_width, _height);
}

}  // namespace Engine
