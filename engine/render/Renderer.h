#pragma once
// The renderer the UI draws through. Textures are owned by the renderer and named by id;
// a frame is BeginFrame, any number of Submit calls, then the backend presents it. A texture
// is RGBA or YUV (video frames, uploaded as their planes); draw lists use either kind alike.
#include "engine/render/DrawList.h"
#include "engine/render/PixelImage.h"
#include "engine/render/YuvImage.h"

#include <optional>

namespace Engine {

enum class TextureFilter { Nearest, Linear };

// What drawing a frame asked of the renderer: a draw call per command, a set-pass call per
// change of texture from one command to the next (the first command's included).
struct RenderCounts {
  int DrawCalls = 0;
  int SetPassCalls = 0;
};

class Renderer {
 public:
  virtual ~Renderer() = default;

  // Output size in pixels.
  virtual int Width() const = 0;
  virtual int Height() const = 0;

  // Creating gives 0 when the texture could not be made (logged); updating is false for an
  // unknown texture, or one of another kind or size.
  virtual TextureId CreateTexture(const PixelImage& image, TextureFilter filter = TextureFilter::Linear) = 0;
  virtual bool UpdateTexture(TextureId texture, const PixelImage& image) = 0;
  virtual TextureId CreateYuvTexture(const YuvImage& image, TextureFilter filter = TextureFilter::Linear) = 0;
  virtual bool UpdateYuvTexture(TextureId texture, const YuvImage& image) = 0;
  virtual void DestroyTexture(TextureId texture) = 0;
  // {0, 0} for an unknown texture.
  virtual Vector2 TextureSize(TextureId texture) const = 0;

  virtual void BeginFrame(Color clear) = 0;
  virtual void Submit(const DrawList& list) = 0;
  // What has been drawn so far this frame; nullopt when the renderer cannot read back.
  virtual std::optional<PixelImage> ReadPixels() = 0;

  // Counted since the last BeginFrame; read between frames, the last frame's.
  virtual RenderCounts Counts() const { return _counts; }

 protected:
  // Implementations call these from BeginFrame and Submit.
  void CountFrameStart() {
    _counts = {};
    _lastTexture.reset();
  }
  void CountSubmitted(const DrawList& list) {
    for (const DrawCommand& command : list.Commands()) {
      ++_counts.DrawCalls;
      if (_lastTexture != command.texture) ++_counts.SetPassCalls;
      _lastTexture = command.texture;
    }
  }

 private:
  RenderCounts _counts;
  std::optional<TextureId> _lastTexture;
};

}  // namespace Engine
