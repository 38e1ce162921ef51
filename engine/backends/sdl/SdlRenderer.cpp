/*
 * Draws lists of triangles and skies through an SDL_Renderer and keeps the textures they refer to
 * under its own ids. A frame is BeginFrame, then Submit for the lists, then Present. Submit turns
 * y-up positions into SDL's y-down ones and hands sky commands to DrawSky, which remaps a picture
 * held in memory into a streaming texture and copies that to the screen. The picture is read back
 * from its texture on first use and refreshed by the update methods, so _textures, _skyPixels and
 * _unreadable are keyed alike and cleared together. The SDL_Renderer passed in is owned and
 * destroyed here.
 */
#include "engine/backends/sdl/SdlRenderer.h"

#include "engine/kernel/Log.h"
#include "engine/render/SkyRemap.h"

#include <SDL.h>

#include <cmath>
#include <cstring>

namespace Engine {

namespace {

// The window's own layout where it is one of the two the remap writes, so the copy converts
// nothing.
std::uint32_t SkyFormat(SDL_Renderer* renderer) {
  SDL_Window* window = renderer ? SDL_RenderGetWindow(renderer) : nullptr;
  const std::uint32_t format = window ? SDL_GetWindowPixelFormat(window) : std::uint32_t{SDL_PIXELFORMAT_UNKNOWN};
  // RGB888 has the same bytes as ARGB8888 with the top one unused, so both take the ARGB path.
  // Without a renderer or window the format stays unknown and RGBA32 is chosen.
  return format == SDL_PIXELFORMAT_ARGB8888 || format == SDL_PIXELFORMAT_RGB888 ? SDL_PIXELFORMAT_ARGB8888
                                                                                 : SDL_PIXELFORMAT_RGBA32;
}

}  // namespace

SdlRenderer::SdlRenderer(SDL_Renderer* renderer, WorkerPool* workers)
    : _renderer(renderer), _workers(workers), _skyFormat(SkyFormat(renderer)) {
  // Untextured geometry (plain images) blends by the draw mode, which starts as "none": a
  // translucent colour would be drawn opaque.
  if (_renderer) SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_BLEND);
  SDL_RendererInfo info{};
  // Stays false when the renderer is null or cannot be queried. DrawSky uses it to choose between
  // nearest and filtered sampling.
  _software = _renderer && SDL_GetRendererInfo(_renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
}

// Textures go before the renderer, because destroying the renderer frees its textures and would
// leave these pointers dangling.
SdlRenderer::~SdlRenderer() {
  for (auto& [id, texture] : _textures) SDL_DestroyTexture(texture);
  for (SDL_Texture* screen : _skyScreens) SDL_DestroyTexture(screen);
  if (_renderer) SDL_DestroyRenderer(_renderer);
}

// The size is in output pixels, which on high-density displays can exceed the window's size. It
// stays 0 if SDL cannot tell.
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

// Takes over the texture, which is then destroyed by DestroyTexture or the destructor. Ids count
// up and are not handed out again after a texture is freed, so an old id in a draw list does not
// pick up a newer texture.
TextureId SdlRenderer::Add(SDL_Texture* texture, TextureFilter filter) {
  SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(texture, filter == TextureFilter::Linear ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
  TextureId id = _nextId++;
  _textures[id] = texture;
  return id;
}

// Returns the texture only if format and size match exactly. This keeps an update from writing
// RGBA rows into a YUV texture or a picture of another size.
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
  // The row length assumes tightly packed RGBA: 4 bytes a pixel, so 2560 for a width of 640.
  SDL_UpdateTexture(texture, nullptr, image.pixels.data(), image.width * 4);
  return Add(texture, filter);
}

bool SdlRenderer::UpdateTexture(TextureId id, const PixelImage& image) {
  SDL_Texture* texture = Find(id, SDL_PIXELFORMAT_RGBA32, image.width, image.height);
  if (!texture || SDL_UpdateTexture(texture, nullptr, image.pixels.data(), image.width * 4) != 0) return false;
  // Only a texture already drawn as a sky has a copy to refresh. For others the new pixels are
  // read back if a sky ever needs them.
  if (auto sky = _skyPixels.find(id); sky != _skyPixels.end()) sky->second.pixels = image.pixels;
  return true;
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
  // The upload looks the texture up by id, so it has to come after Add.
  UpdateYuvTexture(id, image);
  return id;
}

bool SdlRenderer::UpdateYuvTexture(TextureId id, const YuvImage& image) {
  SDL_Texture* texture = Find(id, SDL_PIXELFORMAT_IYUV, image.width, image.height);
  // One luma plane and two chroma planes of equal size must be present before SDL reads them. With
  // tight rows, 640×480 needs 307200 + 2 × 76800 = 460800 bytes.
  if (!texture || image.bytes.size() < image.PlaneSize(0) + 2 * image.PlaneSize(1)) return false;
  if (SDL_UpdateYUVTexture(texture, nullptr, image.Plane(0), image.Stride(0), image.Plane(1), image.Stride(1),
                           image.Plane(2), image.Stride(2)) != 0)
    return false;
  // The sky remap reads RGBA, so the new frame is converted for it. This is what keeps a video sky
  // moving.
  if (auto sky = _skyPixels.find(id); sky != _skyPixels.end()) image.ToRgba(sky->second);
  return true;
}

void SdlRenderer::DestroyTexture(TextureId id) {
  auto it = _textures.find(id);
  if (it == _textures.end()) return;
  SDL_DestroyTexture(it->second);
  _textures.erase(it);
  _skyPixels.erase(id);
  _unreadable.erase(id);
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

// Converts the vertices once for the whole list, then draws each command's range of indices from
// them. Commands run in list order, so later ones cover earlier ones.
void SdlRenderer::Submit(const DrawList& list) {
  CountSubmitted(list);
  const float height = static_cast<float>(Height());
  std::vector<SDL_Vertex> vertices;
  vertices.reserve(list.Vertices().size());
  for (const RenderVertex& v : list.Vertices())
    vertices.push_back({{v.position.x, height - v.position.y}, {v.color.r, v.color.g, v.color.b, v.color.a}, {v.uv.x, v.uv.y}});
  // SDL_RenderGeometry is given int indices, so they are copied into a member whose storage is
  // kept between calls.
  _indices.assign(list.Indices().begin(), list.Indices().end());
  for (const DrawCommand& command : list.Commands()) {
    if (command.clip) {
      const ClipRect& c = *command.clip;
      int x0 = static_cast<int>(std::floor(c.xMin)), x1 = static_cast<int>(std::ceil(c.xMax));
      // Flipping swaps the edges: yMax becomes the top. Rounding goes outwards so that no partly
      // covered pixel is cut. At height 600, 100.5..200.2 gives y0 = 399 and y1 = 500, a height of
      // 101.
      int y0 = static_cast<int>(std::floor(height - c.yMax)), y1 = static_cast<int>(std::ceil(height - c.yMin));
      SDL_Rect rect{x0, y0, x1 - x0, y1 - y0};
      SDL_RenderSetClipRect(_renderer, &rect);
    } else {
      // SDL keeps the last clip set, so a command without one has to lift its predecessor's.
      SDL_RenderSetClipRect(_renderer, nullptr);
    }
    if (command.sky >= 0) {
      // The sky's index in the list doubles as its screen slot, so two skies in one list do not
      // share a texture.
      DrawSky(list.Skies()[static_cast<std::size_t>(command.sky)], command.texture, static_cast<std::size_t>(command.sky));
      continue;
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

// The corner is rounded to whole pixels and the size comes from the view, so an unfiltered sky is
// copied pixel for pixel.
void SdlRenderer::DrawSky(const SkyDraw& sky, TextureId texture, std::size_t slot) {
  const float height = static_cast<float>(Height());
  const SDL_Rect area{static_cast<int>(std::lround(sky.area.xMin)), static_cast<int>(std::lround(height - sky.area.yMax)),
                      sky.view.Width, sky.view.Height};
  const PixelImage* pixels = texture ? SkyPixels(texture) : nullptr;
  if (!pixels) {
    // No picture (or one that cannot be read): the tint alone.
    SDL_SetRenderDrawColor(_renderer, sky.tint.r, sky.tint.g, sky.tint.b, sky.tint.a);
    SDL_RenderFillRect(_renderer, &area);
    return;
  }
  // Sampled as this renderer samples the texture in geometry: the software one takes the
  // nearest texel whatever the texture's filter.
  SDL_ScaleMode scale = SDL_ScaleModeLinear;
  // The lookup cannot miss: SkyPixels returned a picture, and DestroyTexture drops that picture
  // together with the texture.
  SDL_GetTextureScaleMode(_textures.at(texture), &scale);
  const SkySource source{pixels->pixels.data(), pixels->width, pixels->height,
                         !_software && scale != SDL_ScaleModeNearest};
  // Filtered, the sky is remapped no finer than its picture and stretched by the copy.
  const CameraView view = source.linear ? SkyRemap::AtPictureResolution(sky.view, pixels->height) : sky.view;
  SDL_Texture* screen = SkyScreen(slot, view.Width, view.Height);
  void* out = nullptr;
  int pitch = 0;
  if (!screen || SDL_LockTexture(screen, nullptr, &out, &pitch) != 0) {
    Log::Error("Could not draw the sky: {}", SDL_GetError());
    return;
  }
  SDL_SetTextureScaleMode(screen, source.linear ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
  // Rows in the locked texture may be longer than the view is wide, so the pitch is passed on. SDL
  // does not promise the old contents there, so Fill has to write the entire view.
  const bool opaque = SkyRemap::Fill(view, source, sky.tint,
                                     {static_cast<std::uint8_t*>(out), pitch, _skyFormat == SDL_PIXELFORMAT_ARGB8888}, _workers);
  SDL_UnlockTexture(screen);
  // An opaque sky is copied, not blended: the software renderer's blend is the slower path.
  SDL_SetTextureBlendMode(screen, opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
  if (SDL_RenderCopy(_renderer, screen, nullptr, &area) != 0) Log::Error("Could not draw the sky: {}", SDL_GetError());
}

const PixelImage* SdlRenderer::SkyPixels(TextureId id) {
  if (auto kept = _skyPixels.find(id); kept != _skyPixels.end()) return &kept->second;
  auto it = _textures.find(id);
  // A texture that failed to read back once is not tried again, which spares a repeated attempt
  // and log line in every frame.
  if (it == _textures.end() || _unreadable.count(id)) return nullptr;
  // Drawn once into a target of the same size and read back; later updates keep the copy.
  int w = 0, h = 0;
  SDL_QueryTexture(it->second, nullptr, nullptr, &w, &h);
  PixelImage image(w, h);
  SDL_Texture* target = SDL_CreateTexture(_renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_TARGET, w, h);
  SDL_Texture* previous = SDL_GetRenderTarget(_renderer);
  SDL_BlendMode blend = SDL_BLENDMODE_BLEND;
  SDL_GetTextureBlendMode(it->second, &blend);
  bool read = target && SDL_SetRenderTarget(_renderer, target) == 0;
  if (read) {
    // Copied without blending so that colour and alpha arrive unchanged; blending would mix them
    // with the target's contents. The texture's own mode is put back afterwards.
    SDL_SetTextureBlendMode(it->second, SDL_BLENDMODE_NONE);
    read = SDL_RenderCopy(_renderer, it->second, nullptr, nullptr) == 0 &&
           SDL_RenderReadPixels(_renderer, nullptr, SDL_PIXELFORMAT_RGBA32, image.pixels.data(), w * 4) == 0;
    SDL_SetTextureBlendMode(it->second, blend);
    // The previous target is restored before the temporary one is destroyed, so drawing goes on
    // where it was.
    SDL_SetRenderTarget(_renderer, previous);
  }
  if (target) SDL_DestroyTexture(target);
  if (!read) {
    Log::Error("Could not read the {}×{} sky texture back: {}; drawing the tint", w, h, SDL_GetError());
    _unreadable.insert(id);
    return nullptr;
  }
  return &_skyPixels.emplace(id, std::move(image)).first->second;
}

// Reuses the slot's texture while the size stays the same and replaces it otherwise. Working
// through a reference stores the result in the slot; a failed creation leaves null there, so the
// next call tries again.
SDL_Texture* SdlRenderer::SkyScreen(std::size_t slot, int width, int height) {
  if (_skyScreens.size() <= slot) _skyScreens.resize(slot + 1, nullptr);
  SDL_Texture*& screen = _skyScreens[slot];
  int w = 0, h = 0;
  if (screen) SDL_QueryTexture(screen, nullptr, nullptr, &w, &h);
  if (screen && w == width && h == height) return screen;
  if (screen) SDL_DestroyTexture(screen);
  screen = SDL_CreateTexture(_renderer, _skyFormat, SDL_TEXTUREACCESS_STREAMING, width, height);
  return screen;
}

// Reads what has been drawn so far. Call it before Present, after which SDL no longer guarantees
// the buffer's contents.
std::optional<PixelImage> SdlRenderer::ReadPixels() {
  PixelImage image(Width(), Height());
  if (image.Empty()) return std::nullopt;
  if (SDL_RenderReadPixels(_renderer, nullptr, SDL_PIXELFORMAT_RGBA32, image.pixels.data(), image.width * 4) != 0) {
    Log::Error("Could not read the screen back: {}", SDL_GetError());
    return std::nullopt;
  }
  return image;
}

// The next frame cannot build on this one's pixels, so it has to start with BeginFrame, which
// clears them.
void SdlRenderer::Present() { SDL_RenderPresent(_renderer); }

}  // namespace Engine
