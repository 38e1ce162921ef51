#pragma once
// The renderer on SDL2's 2D renderer: draw lists become SDL_RenderGeometry calls (y flipped,
// SDL is y down), clip rectangles become SDL_RenderSetClipRect. YUV textures are SDL's IYUV
// textures, which its renderers convert on the GPU or, in software, at upload.
#include "engine/render/Renderer.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

struct SDL_Renderer;
struct SDL_Texture;

namespace Engine {

class SdlRenderer : public Renderer {
 public:
  // Takes ownership of the SDL renderer.
  explicit SdlRenderer(SDL_Renderer* renderer);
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

  SDL_Renderer* _renderer;
  TextureId _nextId = 1;
  std::unordered_map<TextureId, SDL_Texture*> _textures;
  std::vector<int> _indices;
};

}  // namespace Engine
