#pragma once
// The renderer on SDL2's 2D renderer: draw lists become SDL_RenderGeometry calls (y flipped,
// SDL is y down), clip rectangles become SDL_RenderSetClipRect. YUV textures are SDL's IYUV
// textures, which its renderers convert on the GPU or, in software, at upload.
// A sky is remapped on the CPU (SkyRemap, its rows on the worker pool) into a streaming
// texture of its area's size, then copied once: SDL's software geometry fills far slower. A
// texture drawn as sky keeps a CPU copy of its pixels from then on (read back once, then
// taken at each update).
#include "engine/render/Renderer.h"

#include <cstdint>
#include <unordered_map>
#include <unordered_set>
#include <vector>

struct SDL_Renderer;
struct SDL_Texture;

namespace Engine {

class WorkerPool;

class SdlRenderer : public Renderer {
 public:
  // Takes ownership of the SDL renderer; skies share their rows out to the workers when given.
  explicit SdlRenderer(SDL_Renderer* renderer, WorkerPool* workers = nullptr);
  ~SdlRenderer() override;
  SdlRenderer(const SdlRenderer&) = delete;
  SdlRenderer& operator=(const SdlRenderer&) = delete;

  int Width() const override;
  int Height() const override;
  TextureId CreateTexture(const PixelImage& image, TextureFilter filter = TextureFilter::Linear) override;
  bool UpdateTexture(TextureId texture, const PixelImage& image) override;
  TextureId CreateYuvTexture(const YuvImage& image, TextureFilter filter = TextureFilter::Linear) override;
  bool UpdateYuvTexture(TextureId texture, const YuvImage& image) override;
  void DestroyTexture(TextureId texture) override;
  Vector2 TextureSize(TextureId texture) const override;
  void BeginFrame(Color clear) override;
  void Submit(const DrawList& list) override;
  std::optional<PixelImage> ReadPixels() override;
  void Present();

  SDL_Renderer* Native() const { return _renderer; }

 private:
  TextureId Add(SDL_Texture* texture, TextureFilter filter);
  // The texture when it is of this pixel format and size.
  SDL_Texture* Find(TextureId id, std::uint32_t format, int width, int height) const;
  void DrawSky(const SkyDraw& sky, TextureId texture, std::size_t slot);
  // The CPU copy of a texture drawn as sky, read back the first time; null when it cannot be.
  const PixelImage* SkyPixels(TextureId texture);
  // The streaming texture the sky in this slot of the list is remapped into.
  SDL_Texture* SkyScreen(std::size_t slot, int width, int height);

  SDL_Renderer* _renderer;
  WorkerPool* _workers;
  TextureId _nextId = 1;
  std::unordered_map<TextureId, SDL_Texture*> _textures;
  std::vector<int> _indices;
  std::unordered_map<TextureId, PixelImage> _skyPixels;
  std::unordered_set<TextureId> _unreadable;  // sky textures that could not be read back (logged)
  std::vector<SDL_Texture*> _skyScreens;
  std::uint32_t _skyFormat;
  bool _software = false;  // SDL's software renderer
};

}  // namespace Engine
