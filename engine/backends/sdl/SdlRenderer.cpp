#include "engine/backends/sdl/SdlRenderer.h"

#include "engine/kernel/Log.h"

#include <SDL.h>

#include <cmath>
#include <cstring>

namespace Engine {

SdlRenderer::SdlRenderer(SDL_Renderer* renderer) : _renderer(renderer) {
  // Untextured geometry (plain images) blends by the draw mode, which starts as "none": a
  // translucent colour would be drawn opaque.
  if (_renderer) SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_BLEND);
}

SdlRenderer::~SdlRenderer() {
  for (auto& [id, texture] : _textures) SDL_DestroyTexture(texture);
  if (_renderer) SDL_DestroyRenderer(_renderer);
}

int SdlRenderer::Width() const {
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(_renderer, &w, &h);
  return w;
}

int SdlRenderer::Height() const {
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(_renderer, &w, &h);
  return h;
}

TextureId SdlRenderer::Add(SDL_Texture* texture, TextureFilter filter) {
  SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(texture, filter == TextureFilter::Linear ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
  TextureId id = _nextId++;
  _textures[id] = texture;
  return id;
}

SDL_Texture* SdlRenderer::Find(TextureId id, std::uint32_t format, int width, int height) const {
  auto it = _textures.find(id);
  if (it == _textures.end()) return nullptr;
  std::uint32_t actual = 0;
  int w = 0, h = 0;
  SDL_QueryTexture(it->second, &actual, nullptr, &w, &h);
  return actual == format && w == width && h == height ? it->second : nullptr;
}

TextureId SdlRenderer::CreateTexture(const PixelImage& image, TextureFilter filter) {
  if (image.Empty()) return 0;
  SDL_Texture* texture =
      SDL_CreateTexture(_renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, image.width, image.height);
  if (!texture) {
    Log::Error("Could not create a {}×{} texture: {}", image.width, image.height, SDL_GetError());
    return 0;
  }
  SDL_UpdateTexture(texture, nullptr, image.pixels.data(), image.width * 4);
  return Add(texture, filter);
}

bool SdlRenderer::UpdateTexture(TextureId id, const PixelImage& image) {
  SDL_Texture* texture = Find(id, SDL_PIXELFORMAT_RGBA32, image.width, image.height);
  return texture && SDL_UpdateTexture(texture, nullptr, image.pixels.data(), image.width * 4) == 0;
}

TextureId SdlRenderer::CreateYuvTexture(const YuvImage& image, TextureFilter filter) {
  if (image.Empty()) return 0;
  // Streaming: a video texture changes every frame, and the software renderer converts
  // straight into it instead of through a scratch copy.
  SDL_Texture* texture =
      SDL_CreateTexture(_renderer, SDL_PIXELFORMAT_IYUV, SDL_TEXTUREACCESS_STREAMING, image.width, image.height);
  if (!texture) {
    Log::Error("Could not create a {}×{} YUV texture: {}", image.width, image.height, SDL_GetError());
    return 0;
  }
  const TextureId id = Add(texture, filter);
  UpdateYuvTexture(id, image);
  return id;
}

bool SdlRenderer::UpdateYuvTexture(TextureId id, const YuvImage& image) {
  SDL_Texture* texture = Find(id, SDL_PIXELFORMAT_IYUV, image.width, image.height);
  if (!texture || image.bytes.size() < image.PlaneSize(0) + 2 * image.PlaneSize(1)) return false;
  return SDL_UpdateYUVTexture(texture, nullptr, image.Plane(0), image.Stride(0), image.Plane(1), image.Stride(1),
                              image.Plane(2), image.Stride(2)) == 0;
}

void SdlRenderer::DestroyTexture(TextureId id) {
  auto it = _textures.find(id);
  if (it == _textures.end()) return;
  SDL_DestroyTexture(it->second);
  _textures.erase(it);
}

Vector2 SdlRenderer::TextureSize(TextureId id) const {
  auto it = _textures.find(id);
  if (it == _textures.end()) return {0, 0};
  int w = 0, h = 0;
  SDL_QueryTexture(it->second, nullptr, nullptr, &w, &h);
  return {static_cast<float>(w), static_cast<float>(h)};
}

void SdlRenderer::BeginFrame(Color clear) {
  CountFrameStart();
  Color32 c = Color32::From(clear);
  SDL_RenderSetClipRect(_renderer, nullptr);
  SDL_SetRenderDrawColor(_renderer, c.r, c.g, c.b, c.a);
  SDL_RenderClear(_renderer);
}

void SdlRenderer::Submit(const DrawList& list) {
  CountSubmitted(list);
  const float height = static_cast<float>(Height());
  std::vector<SDL_Vertex> vertices;
  vertices.reserve(list.Vertices().size());
  for (const RenderVertex& v : list.Vertices())
    vertices.push_back({{v.position.x, height - v.position.y}, {v.color.r, v.color.g, v.color.b, v.color.a}, {v.uv.x, v.uv.y}});
  _indices.assign(list.Indices().begin(), list.Indices().end());
  for (const DrawCommand& command : list.Commands()) {
    if (command.clip) {
      const ClipRect& c = *command.clip;
      int x0 = static_cast<int>(std::floor(c.xMin)), x1 = static_cast<int>(std::ceil(c.xMax));
      int y0 = static_cast<int>(std::floor(height - c.yMax)), y1 = static_cast<int>(std::ceil(height - c.yMin));
      SDL_Rect rect{x0, y0, x1 - x0, y1 - y0};
      SDL_RenderSetClipRect(_renderer, &rect);
    } else {
      SDL_RenderSetClipRect(_renderer, nullptr);
    }
    SDL_Texture* texture = nullptr;
    if (command.texture) {
      auto it = _textures.find(command.texture);
      if (it == _textures.end()) continue;  // freed since the list was built
      texture = it->second;
    }
    if (SDL_RenderGeometry(_renderer, texture, vertices.data(), static_cast<int>(vertices.size()),
                           _indices.data() + command.firstIndex, static_cast<int>(command.indexCount)) != 0)
      Log::Error("SDL_RenderGeometry failed: {}", SDL_GetError());
  }
  SDL_RenderSetClipRect(_renderer, nullptr);
}

std::optional<PixelImage> SdlRenderer::ReadPixels() {
  PixelImage image(Width(), Height());
  if (image.Empty()) return std::nullopt;
  if (SDL_RenderReadPixels(_renderer, nullptr, SDL_PIXELFORMAT_RGBA32, image.pixels.data(), image.width * 4) != 0) {
    Log::Error("Could not read the screen back: {}", SDL_GetError());
    return std::nullopt;
  }
  return image;
}

void SdlRenderer::Present() { SDL_RenderPresent(_renderer); }

}  // namespace Engine
