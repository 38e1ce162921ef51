/*
 * Turns a 2D input value into movement over the ground and a gradual turn of the character.
 * FirstFrame subscribes to the movement action, whose callbacks store the latest value in
 * _movement; Update combines that value with the camera's rotation. Position uses the flattened
 * camera axes, while the turn is worked out from the unflattened ones and reduced to a yaw.
 */
#include "debug/firstperson/CharacterMovement.h"

#include "engine/kernel/Runtime.h"

#include <algorithm>
#include <cmath>

namespace Halfday {

namespace {

constexpr float kSpeed = 2;     // units a second at full input
constexpr float kTurnRate = 5;  // of the remaining turn, per second
constexpr float kShortest = 0.00001f;

float Dot(Engine::Vector3 a, Engine::Vector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

Engine::Vector3 NormalizedOrZero(Engine::Vector3 v) {
  const float length = std::sqrt(Dot(v, v));
  return length < kShortest ? Engine::Vector3{} : v * (1 / length);
}

// On the ground: the vertical part dropped, normalised.
Engine::Vector3 Flat(Engine::Vector3 v) { return NormalizedOrZero({v.x, 0, v.z}); }

Engine::Quaternion Slerp(Engine::Quaternion a, Engine::Quaternion b, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  float cosine = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
  // q and -q stand for the same rotation, so flipping b changes the path taken and not the target.
  if (cosine < 0) {  // the short way round
    b = {-b.x, -b.y, -b.z, -b.w};
    cosine = -cosine;
  }
  float wa = 1 - t, wb = t;
  // Near a cosine of 1 the sine approaches 0 and the division would blow up, so the linear weights
  // stay; the normalisation below restores unit length.
  if (cosine < 0.9995f) {
    const float angle = std::acos(cosine), sine = std::sin(angle);
    wa = std::sin((1 - t) * angle) / sine;
    wb = std::sin(t * angle) / sine;
  }
  Engine::Quaternion q{a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb};
  const float length = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
  return {q.x / length, q.y / length, q.z / length, q.w / length};
}

}  // namespace

Engine::Vector3 CharacterMovement::ProjectDirectionOnPlane(Engine::Vector3 direction, Engine::Vector3 normal) {
  const Engine::Vector3 n = NormalizedOrZero(normal);
  return NormalizedOrZero(direction - n * Dot(direction, n));
}

void CharacterMovement::FirstFrame() {
  // Taken once, so the camera has to be set before the first frame; Update returns while this is
  // empty.
  if (_cam) _playerInputSpace = _cam->OwnerRef();
  _movementInput.Enable();
  if (auto* action = _movementInput.Action()) {
    action->Performed.Add([this](const Engine::Input::ActionContext& c) {
      const Engine::Vector2 value = c.Value.AsVector2();
      // A NaN or infinite value is dropped and the previous one kept, since it would spoil the
      // position for good.
      if (std::isfinite(value.x) && std::isfinite(value.y)) _movement = value;
    });
    action->Canceled.Add([this](const Engine::Input::ActionContext&) { _movement = {}; });
  }
}

void CharacterMovement::OnDestroy() { _movementInput.Disable(); }

void CharacterMovement::Update() {
  if (!_cam || !_playerInputSpace) return;
  const Engine::Quaternion view = _cam->Owner().Rotation();
  const Engine::Vector3 forward = Flat(view.Rotate({0, 0, 1}));
  const Engine::Vector3 right = Flat(view.Rotate({1, 0, 0}));
  const float dt = static_cast<float>(Engine::Runtime::Current().Time().DeltaTime);
  Engine::Transform& transform = Owner().LocalTransform();
  transform.LocalPosition = transform.LocalPosition + (right * _movement.x + forward * _movement.y) * (kSpeed * dt);
  if (_movement.x * _movement.x + _movement.y * _movement.y < 1e-10f) return;
  const Engine::Quaternion space = _playerInputSpace->Rotation();
  Engine::Vector3 facing = space.Rotate({0, 0, 1}) * _movement.y + space.Rotate({1, 0, 0}) * _movement.x;
  facing = NormalizedOrZero(facing);
  facing.y = 0;
  if (Dot(facing, facing) < kShortest * kShortest) return;
  // Measured from +z towards +x: a facing of (1, 0, 0) gives 90 degrees. The length lost with y
  // does not matter to atan2.
  const float yaw = std::atan2(facing.x, facing.z) * 180.0f / 3.14159265358979f;
  // At a frame time of 0.02 the step is 0.1 of the remaining turn; from 0.2 upwards Slerp clamps
  // it to 1.
  transform.LocalRotation = Slerp(transform.LocalRotation, Engine::Quaternion::Euler({0, yaw, 0}), kTurnRate * dt);
}

}  // namespace Halfday
