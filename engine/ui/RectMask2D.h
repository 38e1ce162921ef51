#pragma once
// Clips the graphics below it to its rectangle (axis-aligned on screen; nested masks
// intersect). Raycasts outside it miss.
#include "engine/kernel/ComponentRegistry.h"
#include "engine/ui/TreeVersion.h"

namespace Engine {

class RectMask2D final : public Component {
  HALFDAY_COMPONENT(RectMask2D, "Engine.RectMask2D")

 protected:
  void OnEnable() override { TreeVersion::Changed(); }
  void OnDisable() override { TreeVersion::Changed(); }
};

}  // namespace Engine
