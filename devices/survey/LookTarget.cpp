/*
 * Turns an object towards a target by building three perpendicular axes and converting them to a
 * quaternion. Update finds the world rotation, moves it into the parent's frame and hands it to a
 * short tween, so the object eases after a moving target. Without a live target no new tween
 * starts.
 */
#include "devices/survey/LookTarget.h"

#include "engine/tween/Tweens.h"

#include <cmath>

namespace Halfday {

namespace {
Engine::Vector3 Cross(Engine::Vector3 a, Engine::Vector3 b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
float Length(Engine::Vector3 v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }
Engine::Quaternion Conjugate(Engine::Quaternion q) { return {-q.x, -q.y, -q.z, q.w}; }
}  // namespace

Engine::Quaternion LookTarget::LookRotation(Engine::Vector3 from, Engine::Vector3 to) {
  const Engine::Vector3 d = to - from;
  const float length = Length(d);
  if (length < 1e-6f) return {};
  const Engine::Vector3 z = d * (1 / length);
  // Up crossed with forward gives the side axis. For a target straight along +x, z is (1, 0, 0), x
  // becomes (0, 0, -1) and y (0, 1, 0); the trace is 1 and q about (0, 0.71, 0, 0.71), a quarter
  // turn about y.
  Engine::Vector3 x = Cross({0, 1, 0}, z);
  // Straight up or down: any yaw will do; keep the x axis.
  x = Length(x) < 1e-6f ? Engine::Vector3{1, 0, 0} : x * (1 / Length(x));
  const Engine::Vector3 y = Cross(z, x);
  // The rotation whose columns are x, y and z.
  Engine::Quaternion q;
  const float trace = x.x + y.y + z.z;
  // The branch is picked so that the root is taken of a clearly positive sum; s then stays away
  // from zero in the divisions.
  if (trace > 0) {
    const float s = std::sqrt(trace + 1) * 2;
    q = {(y.z - z.y) / s, (z.x - x.z) / s, (x.y - y.x) / s, s / 4};
  } else if (x.x > y.y && x.x > z.z) {
    const float s = std::sqrt(1 + x.x - y.y - z.z) * 2;
    q = {s / 4, (y.x + x.y) / s, (z.x + x.z) / s, (y.z - z.y) / s};
  } else if (y.y > z.z) {
    const float s = std::sqrt(1 + y.y - x.x - z.z) * 2;
    q = {(y.x + x.y) / s, s / 4, (z.y + y.z) / s, (z.x - x.z) / s};
  } else {
    const float s = std::sqrt(1 + z.z - x.x - y.y) * 2;
    q = {(z.x + x.z) / s, (z.y + y.z) / s, s / 4, (x.y - y.x) / s};
  }
  return q;
}

void LookTarget::Update() {
  if (!Engine::Alive(_targetTransform)) return;
  const Engine::Quaternion world = LookRotation(Owner().Position(), _targetTransform->Position());
  const Engine::GameObject* parent = Owner().Parent();
  // The conjugate of a unit quaternion is its inverse, so this takes the parent's rotation out.
  const Engine::Quaternion local = parent ? Conjugate(parent->Rotation()) * world : world;
  Engine::Tweens::Rotate(OwnerRef(), local, _tweenDuration);
}

}  // namespace Halfday
