/*
 * Keeps textures and submitted lists in memory without drawing. Sizes are stored in either mode,
 * but pixels, planes and lists are copied only while _recording is on. A texture counts as YUV
 * when its planes are set; an upload then only marks the pixels stale, and TexturePixels converts
 * them on the next request. BeginFrame empties the lists that Submit gathers.
 */
#include "engine/render/NullRenderer.h"

namespace Engine {

TextureId NullRenderer::CreateTexture(const PixelImage& image, TextureFilter) {
  // 0 is the id for no texture and is not given to a stored one, as _nextId starts at 1.
  if (image.Empty()) return 0;
  TextureId id = _nextId++;
  PixelImage& stored = _textures[id].pixels;
  stored.width = image.width;
  stored.height = image.height;
  if (_recording) stored.pixels = image.pixels;
  return id;
}

bool NullRenderer::UpdateTexture(TextureId texture, const PixelImage& image) {
  auto it = _textures.find(texture);
  // RGBA pixels are refused for a YUV texture, whose pixels come from its planes.
  if (it == _textures.end() || it->second.planes) return false;
  PixelImage& stored = it->second.pixels;
  // The size is fixed at creation; a mismatch leaves the texture as it was.
  if (stored.width != image.width || stored.height != image.height) return false;
  if (_recording) stored.pixels = image.pixels;
  return true;
}

TextureId NullRenderer::CreateYuvTexture(const YuvImage& image, TextureFilter) {
  if (image.Empty()) return 0;
  TextureId id = _nextId++;
  Texture& stored = _textures[id];
  // Needed even when not recording: it marks the texture as YUV, and StorePlanes writes through
  // it.
  stored.planes.emplace();
  StorePlanes(stored, image);
  return id;
}

bool NullRenderer::UpdateYuvTexture(TextureId texture, const YuvImage& image) {
  auto it = _textures.find(texture);
  if (it == _textures.end() || !it->second.planes) return false;
  if (it->second.planes->width != image.width || it->second.planes->height != image.height) return false;
  StorePlanes(it->second, image);
  return true;
}

void NullRenderer::StorePlanes(Texture& texture, const YuvImage& image) const {
  // The size goes into pixels too, because TextureSize reads it from there for both kinds.
  texture.planes->width = texture.pixels.width = image.width;
  texture.planes->height = texture.pixels.height = image.height;
  if (!_recording) return;
  texture.planes->bytes = image.bytes;
  texture.pixelsStale = true;
}

// Pointers obtained from TexturePixels or TexturePlanes for this texture dangle afterwards; an
// unknown id is ignored.
void NullRenderer::DestroyTexture(TextureId texture) { _textures.erase(texture); }

Vector2 NullRenderer::TextureSize(TextureId texture) const {
  auto it = _textures.find(texture);
  if (it == _textures.end()) return {0, 0};
  return {static_cast<float>(it->second.pixels.width), static_cast<float>(it->second.pixels.height)};
}

const PixelImage* NullRenderer::TexturePixels(TextureId texture) const {
  auto it = _textures.find(texture);
  if (it == _textures.end()) return nullptr;
  const Texture& stored = it->second;
  if (stored.pixelsStale) {
    stored.planes->ToRgba(stored.pixels);
    stored.pixelsStale = false;
  }
  return &stored.pixels;
}

const YuvImage* NullRenderer::TexturePlanes(TextureId texture) const {
  auto it = _textures.find(texture);
  return it == _textures.end() || !it->second.planes ? nullptr : &*it->second.planes;
}

void NullRenderer::BeginFrame(Color) {
  CountFrameStart();
  _frame.clear();
  ++_frames;
}

void NullRenderer::Submit(const DrawList& list) {
  CountSubmitted(list);
  // Stores a copy, so the caller may clear and refill its list straight away.
  if (_recording) _frame.push_back(list);
}

std::optional<PixelImage> NullRenderer::ReadPixels() {
  // Blank but sized like the output, so capture code runs the same path headless.
  return PixelImage(_width, _height);
}

}  // namespace Engine
