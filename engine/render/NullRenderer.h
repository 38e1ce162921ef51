#pragma once
// A renderer that draws nothing and records every submitted draw list, for tests and headless
// runs. Textures keep their size (and pixels or planes, so a capture can be checked).
#include "engine/render/Renderer.h"

#include <optional>
#include <unordered_map>
#include <vector>

namespace Engine {

class NullRenderer : public Renderer {
 public:
  NullRenderer(int width = 1280, int height = 720) : _width(width), _height(height) {}

  int Width() const override { return _width; }
  int Height() const override { return _height; }
  void SetSize(int width, int height) {
    _width = width;
    _height = height;
  }

  TextureId CreateTexture(const PixelImage& image, TextureFilter filter = TextureFilter::Linear) override;
  bool UpdateTexture(TextureId texture, const PixelImage& image) override;
  TextureId CreateYuvTexture(const YuvImage& image, TextureFilter filter = TextureFilter::Linear) override;
  bool UpdateYuvTexture(TextureId texture, const YuvImage& image) override;
  void DestroyTexture(TextureId texture) override;
  Vector2 TextureSize(TextureId texture) const override;
  // A YUV texture's pixels are converted from its planes when asked for.
  const PixelImage* TexturePixels(TextureId texture) const;
  // The planes last uploaded to a YUV texture; null for an RGBA one.
  const YuvImage* TexturePlanes(TextureId texture) const;
  std::size_t TextureCount() const { return _textures.size(); }

  void BeginFrame(Color clear) override;
  void Submit(const DrawList& list) override;
  std::optional<PixelImage> ReadPixels() override;

  // The lists submitted since the last BeginFrame.
  const std::vector<DrawList>& Frame() const { return _frame; }
  int FrameCount() const { return _frames; }
  // Whether pixels and lists are kept (benchmarks turn it off).
  void SetRecording(bool recording) { _recording = recording; }

 private:
  struct Texture {
    mutable PixelImage pixels;       // the size always; the pixels when recording
    std::optional<YuvImage> planes;  // YUV textures: the size, and the planes when recording
    mutable bool pixelsStale = false;
  };
  void StorePlanes(Texture& texture, const YuvImage& image) const;

  int _width, _height;
  TextureId _nextId = 1;
  std::unordered_map<TextureId, Texture> _textures;
  std::vector<DrawList> _frame;
  int _frames = 0;
  bool _recording = true;
};

}  // namespace Engine
