#pragma once
// Conversions between world positions and a graph's line coordinates, by the canvas's render
// mode. Pure functions: the camera is an interface (fake in tests), the transforms are given.
#include "engine/kernel/Math.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Geometry.h"

#include <optional>

namespace Halfday::Graph {

class GraphCamera {
 public:
  virtual ~GraphCamera() = default;
  virtual Engine::Vector3 WorldToScreenPoint(Engine::Vector3 world) const = 0;
  virtual Engine::Vector3 ScreenToWorldPoint(Engine::Vector3 screen) const = 0;
};

// What a conversion needs of a graph; a missing piece leaves points unchanged.
struct ConversionFrame {
  Engine::Canvas::RenderMode mode = Engine::Canvas::RenderMode::ScreenSpaceOverlay;
  const GraphCamera* camera = nullptr;
  std::optional<Engine::Vector3> lineRendererPosition;  // world
  Engine::Vector3 graphManagerPosition;                 // world
  float graphManagerRotationZ = 0;                      // radians
  // The canvas rectangle: screen point to its local point, and its x scale.
  std::optional<Engine::Affine2D> canvasWorld;
  float canvasScaleX = 1;
};

Engine::Vector3 WorldToLine(const ConversionFrame& frame, Engine::Vector3 world);
Engine::Vector3 LineToWorld(const ConversionFrame& frame, Engine::Vector3 point);

}  // namespace Halfday::Graph
