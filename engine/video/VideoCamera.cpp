/*
 * Wraps a renderer and slips video quads into its frame. BeginFrame draws the far layers straight
 * after the clear, and the first Submit or ReadPixels after it draws the near ones; _nearDrawn
 * makes that happen once a frame. The quads go directly to _inner, so they do not pass through
 * this class's own Submit.
 */
#include "engine/video/VideoCamera.h"

#include <algorithm>
#include <cmath>

namespace Engine {

void VideoCamera::AddLayer(const VideoCameraLayer& layer) {
  // Layers are told apart by address, so adding one twice still draws it once. Later additions are
  // drawn over earlier ones on the same plane.
  if (std::find(_layers.begin(), _layers.end(), &layer) == _layers.end()) _layers.push_back(&layer);
}

void VideoCamera::RemoveLayer(const VideoCameraLayer& layer) {
  _layers.erase(std::remove(_layers.begin(), _layers.end(), &layer), _layers.end());
}

DrawList VideoCamera::LayerDrawList(const VideoCameraLayer& layer) const {
  DrawList list;
  const float alpha = std::clamp(layer.Alpha, 0.0f, 1.0f);
  if (!layer.Texture || alpha <= 0 || layer.VideoWidth <= 0 || layer.VideoHeight <= 0) return list;
  const int w = Width(), h = Height();
  const VideoOutputGeometry g = FitVideo(layer.VideoWidth, layer.VideoHeight, w, h, layer.AspectRatio);
  if (g.RectWidth <= 0 || g.RectHeight <= 0) return list;
  // Geometry is y down from the top; draw lists are y up from the bottom; uv is y down.
  const float x0 = float(g.X), x1 = float(g.X + g.RectWidth);
  // With h 1080, Y 236 and a height of 608, the top lands at 844 and the bottom at 236.
  const float yTop = float(h - g.Y), yBottom = float(h - g.Y - g.RectHeight);
  const float u0 = float(g.SourceX) / layer.VideoWidth, u1 = float(g.SourceX + g.SourceWidth) / layer.VideoWidth;
  const float v0 = float(g.SourceY) / layer.VideoHeight, v1 = float(g.SourceY + g.SourceHeight) / layer.VideoHeight;
  Color32 color{255, 255, 255, static_cast<std::uint8_t>(std::lround(alpha * 255))};
  const RenderVertex vertices[4] = {{{x0, yBottom}, color, {u0, v1}},
                                    {{x0, yTop}, color, {u0, v0}},
                                    {{x1, yTop}, color, {u1, v0}},
                                    {{x1, yBottom}, color, {u1, v1}}};
  const std::uint32_t indices[6] = {0, 1, 2, 2, 3, 0};
  list.Add(layer.Texture, std::nullopt, vertices, 4, indices, 6);
  return list;
}

void VideoCamera::DrawPlane(VideoCameraPlane plane) {
  for (const VideoCameraLayer* layer : _layers) {
    if (layer->Plane != plane) continue;
    DrawList list = LayerDrawList(*layer);
    if (!list.Commands().empty()) _inner.Submit(list);
  }
}

void VideoCamera::BeginFrame(Color clear) {
  _inner.BeginFrame(clear);
  DrawPlane(VideoCameraPlane::Far);
  _nearDrawn = false;
}

void VideoCamera::Submit(const DrawList& list) {
  _inner.Submit(list);
  if (!_nearDrawn) {
    _nearDrawn = true;
    DrawPlane(VideoCameraPlane::Near);
  }
}

std::optional<PixelImage> VideoCamera::ReadPixels() {
  // The flag starts out true, so reading before the first BeginFrame draws no near plane.
  if (!_nearDrawn) {
    _nearDrawn = true;
    DrawPlane(VideoCameraPlane::Near);
  }
  return _inner.ReadPixels();
}

}  // namespace Engine
