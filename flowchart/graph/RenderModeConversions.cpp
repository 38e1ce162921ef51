/*
 * Converts points between world space and line coordinates with one branch per render mode.
 * Overlay mode, or a missing camera or line renderer position, returns the point unchanged.
 */
#include "flowchart/graph/RenderModeConversions.h"

#include <cmath>

namespace Halfday::Graph {

using Engine::Vector3;
using Mode = Engine::Canvas::RenderMode;

Vector3 WorldToLine(const ConversionFrame& f, Vector3 world) {
  if (f.mode == Mode::ScreenSpaceOverlay || !f.camera || !f.lineRendererPosition) return world;
  Vector3 renderer = f.camera->WorldToScreenPoint(*f.lineRendererPosition);
  Vector3 point = f.camera->WorldToScreenPoint(world);
  // Line coordinates here are screen offsets from the renderer: a point at (450, 320) with the
  // renderer at (400, 300) gives (50, 20). LineToWorld adds the renderer back.
  if (f.mode == Mode::ScreenSpaceCamera) return point - renderer;
  if (!f.canvasWorld) return world;
  Vector3 a = f.camera->WorldToScreenPoint(f.graphManagerPosition);
  Vector3 screen = a + (point - renderer);
  Engine::Vector2 local = f.canvasWorld->Inverse().Apply({screen.x, screen.y});
  return {local.x, local.y, 0};
}

Vector3 LineToWorld(const ConversionFrame& f, Vector3 p) {
  if (f.mode == Mode::ScreenSpaceOverlay || !f.camera || !f.lineRendererPosition) return p;
  Vector3 l = *f.lineRendererPosition;
  if (f.mode == Mode::ScreenSpaceCamera) return f.camera->ScreenToWorldPoint(p + f.camera->WorldToScreenPoint(l));
  if (!f.canvasWorld) return p;
  Vector3 g = f.graphManagerPosition;
  // Turns the point about the graph manager, scales it, then offsets it from the renderer. With g
  // at the origin, no rotation, k 0.5 and l (10, 0), the point (4, 2) lands on (12, 1).
  float c = std::cos(f.graphManagerRotationZ), s = std::sin(f.graphManagerRotationZ), k = f.canvasScaleX;
  return {l.x + (g.x + (p.x - g.x) * c - (p.y - g.y) * s) * k, l.y + (g.y + (p.x - g.x) * s + (p.y - g.y) * c) * k,
          l.z};
}

}  // namespace Halfday::Graph
