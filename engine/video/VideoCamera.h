#pragma once
// A camera for video players: a renderer that draws the players' pictures on its far plane
// (behind everything drawn through it) and its near plane (in front), each with an alpha and
// an aspect-ratio mode over the whole output. The game draws through it instead of through
// the backend's renderer. Near planes are drawn over the first list submitted in a frame (the
// UI submits one a frame), or over nothing when ReadPixels comes first.
#include "engine/render/Renderer.h"
#include "engine/video/VideoAspectRatio.h"

#include <memory>
#include <vector>

namespace Engine {

enum class VideoCameraPlane { Far, Near };

struct VideoCameraLayer {
  VideoCameraPlane Plane = VideoCameraPlane::Far;
  TextureId Texture = 0;
  int VideoWidth = 0, VideoHeight = 0;
  float Alpha = 1;
  VideoAspectRatio AspectRatio = VideoAspectRatio::FitHorizontally;
};

class VideoCamera final : public Renderer {
 public:
  explicit VideoCamera(Renderer& inner) : _inner(inner) {}

  Renderer& Inner() const { return _inner; }
  // Expires with the camera: players that outlive it leave it (and its textures) alone.
  std::weak_ptr<const void> Lifetime() const { return _lifetime; }
  // The layer is read at each frame; its owner keeps it alive until RemoveLayer.
  void AddLayer(const VideoCameraLayer& layer);
  void RemoveLayer(const VideoCameraLayer& layer);
  // The full-screen quad a layer draws (empty when it has no texture or no alpha).
  DrawList LayerDrawList(const VideoCameraLayer& layer) const;

  int Width() const override { return _inner.Width(); }
  int Height() const override { return _inner.Height(); }
  TextureId CreateTexture(const PixelImage& image, TextureFilter filter = TextureFilter::Linear) override {
    return _inner.CreateTexture(image, filter);
  }
  bool UpdateTexture(TextureId texture, const PixelImage& image) override { return _inner.UpdateTexture(texture, image); }
  TextureId CreateYuvTexture(const YuvImage& image, TextureFilter filter = TextureFilter::Linear) override {
    return _inner.CreateYuvTexture(image, filter);
  }
  bool UpdateYuvTexture(TextureId texture, const YuvImage& image) override {
    return _inner.UpdateYuvTexture(texture, image);
  }
  void DestroyTexture(TextureId texture) override { _inner.DestroyTexture(texture); }
  Vector2 TextureSize(TextureId texture) const override { return _inner.TextureSize(texture); }
  void BeginFrame(Color clear) override;
  void Submit(const DrawList& list) override;
  std::optional<PixelImage> ReadPixels() override;
  // The planes it draws count with the rest.
  RenderCounts Counts() const override { return _inner.Counts(); }

 private:
  void DrawPlane(VideoCameraPlane plane);
  Renderer& _inner;
  std::shared_ptr<const void> _lifetime = std::make_shared<int>(0);
  std::vector<const VideoCameraLayer*> _layers;
  bool _nearDrawn = true;
};

}  // namespace Engine
