#pragma once
// The kit's conversions through an engine camera (a world-space chart's): screen points with
// y up, z the view depth along the camera's forward axis.
#include "flowchart/graph/RenderModeConversions.h"

namespace Engine {
class Camera;
}

namespace Halfday::Graph {

class EngineCameraConversion : public GraphCamera {
 public:
  const Engine::Camera* camera = nullptr;
  // A point behind the eye gives its screen point anyway, its z the (negative) depth.
  Engine::Vector3 WorldToScreenPoint(Engine::Vector3 world) const override;
  Engine::Vector3 ScreenToWorldPoint(Engine::Vector3 screen) const override;
};

}  // namespace Halfday::Graph
