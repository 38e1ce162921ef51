/*
 * Records warps and forwards them to the mouse device; a NaN or infinite coordinate is dropped
 * before anything is counted.
 */
#include "engine/input/SystemCursor.h"

#include "engine/input/InputSystem.h"

#include <cmath>

namespace Engine::Input {

void RecordedCursor::Warp(Vector2 position) {
  if (!std::isfinite(position.x) || !std::isfinite(position.y)) return;
  _lastWarp = position;
  ++_warps;
  if (InputDevice* mouse = _input.FindDevice(DeviceKind::Mouse)) _input.SetVector(*mouse, "position", position);
}

}  // namespace Engine::Input
