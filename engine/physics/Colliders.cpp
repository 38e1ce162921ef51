/*
 * Implements box and sphere shapes in 3D and box and circle shapes in 2D. A collider joins its
 * runtime's ColliderSet when enabled and leaves it when disabled. The ray, overlap and
 * closest-point tests read the owner's world pose anew on each call, while WorldBounds supplies
 * the enclosing sphere that the set caches for a first pass. Setters refuse bad values and
 * otherwise mark the set stale, so a shape must be changed through them or the cached bounds may
 * no longer fit.
 */
#include "engine/physics/Colliders.h"

#include "engine/kernel/Log.h"
#include "engine/physics/ColliderSet.h"
#include "engine/physics/Physics.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Engine {

using PhysicsDetail::Dot;
using PhysicsDetail::Inverse;
using PhysicsDetail::PoseOf;
using PhysicsDetail::WorldPose;

namespace {

std::string OwnerName(const Component& c) {
  auto owner = c.OwnerRef();
  return owner ? owner->Name() : std::string("?");
}

bool FiniteAndNotNegative(float v) { return std::isfinite(v) && v >= 0; }

// Keeps the old value and says why; scene data goes through here too.
void Refuse(const Component& c, std::string_view what, std::string_view value) {
  Log::Error("{} on '{}': {} {} refused, it must be finite and not negative", c.TypeName(), OwnerName(c), what, value);
}

std::string Text(Vector3 v) { return fmt::format("({}, {}, {})", v.x, v.y, v.z); }
std::string Text(Vector2 v) { return fmt::format("({}, {})", v.x, v.y); }

Vector3 Abs(Vector3 v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }
// The largest axis scale lets a sphere stay a sphere under uneven scale: with scale (1, -3, 2) a
// radius of 0.5 becomes 1.5.
float MaxAbs(Vector3 v) { return std::max({std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}); }

// The 2D placement of an object: its x-y position, scale and the turn about z as a unit vector.
struct Pose2D {
  Vector2 Position;
  Vector2 Scale;
  // Cosine and sine of the turn; Turn and TurnBack rely on its length being 1.
  Vector2 Axis{1, 0};
};

Pose2D Pose2DOf(const GameObject& object) {
  WorldPose p = PoseOf(object);
  // The turn is read off where the object's x axis lands in the x-y plane: a quarter turn about z
  // gives (0, 1). If that axis points straight along z there is no direction to read, and the
  // object counts as unturned.
  Vector3 x = p.Rotation.Rotate({1, 0, 0});
  float length = std::sqrt(x.x * x.x + x.y * x.y);
  Vector2 axis = length > 0 ? Vector2{x.x / length, x.y / length} : Vector2{1, 0};
  return {{p.Position.x, p.Position.y}, {p.Scale.x, p.Scale.y}, axis};
}

// Rotates by the axis as cosine and sine: (1, 0) with axis (0, 1) gives (0, 1), and TurnBack
// undoes it.
Vector2 Turn(Vector2 v, Vector2 axis) { return {v.x * axis.x - v.y * axis.y, v.x * axis.y + v.y * axis.x}; }
Vector2 TurnBack(Vector2 v, Vector2 axis) { return {v.x * axis.x + v.y * axis.y, -v.x * axis.y + v.y * axis.x}; }

Vector2 Center2D(const Pose2D& p, Vector2 offset) {
  return p.Position + Turn({offset.x * p.Scale.x, offset.y * p.Scale.y}, p.Axis);
}

}  // namespace

// ---- 3D ----

void Collider::OnEnable() { PhysicsDetail::Track(*this); }
void Collider::OnDisable() { PhysicsDetail::Untrack(*this); }

void BoxCollider::DescribeFields(FieldList<BoxCollider>& f) {
  f.AddProperty<Vector3>("center", &BoxCollider::Center, &BoxCollider::SetCenter);
  f.AddProperty<Vector3>("size", &BoxCollider::Size, &BoxCollider::SetSize);
  // Bound directly, without a setter, as it has no invalid value and does not affect the bounds.
  f.Add("isTrigger", &BoxCollider::isTrigger);
}

void BoxCollider::SetCenter(Vector3 center) {
  if (!PhysicsDetail::IsFinite(center)) return Refuse(*this, "center", Text(center));
  _center = center;
  // The centre shifts the bounds, so without this a query in the same frame would still filter
  // with the old ones.
  PhysicsDetail::MarkStale();
}

void BoxCollider::SetSize(Vector3 size) {
  if (!FiniteAndNotNegative(size.x) || !FiniteAndNotNegative(size.y) || !FiniteAndNotNegative(size.z))
    return Refuse(*this, "size", Text(size));
  _size = size;
  PhysicsDetail::MarkStale();
}

// Hits only from outside or on the surface, and writes hit only on success. Rotating back keeps
// lengths, so near is a world distance as long as ray.Direction has length 1.
bool BoxCollider::Raycast(const WorldRay& ray, float maxDistance, RaycastHit& hit) const {
  WorldPose pose = PoseOf(Owner());
  Vector3 center = pose.Position + pose.Rotation.Rotate(Scale(pose.Scale, _center));
  // Abs keeps the extents positive under a mirroring scale; the slab test below needs -extent to
  // be the lower face.
  Vector3 half = Abs(Scale(_size, pose.Scale)) * 0.5f;
  // In the box's own frame the test is the slab test on an axis-aligned box.
  Quaternion inverse = Inverse(pose.Rotation);
  Vector3 o = inverse.Rotate(ray.Origin - center);
  Vector3 d = inverse.Rotate(ray.Direction);
  const float origin[3] = {o.x, o.y, o.z}, direction[3] = {d.x, d.y, d.z}, extent[3] = {half.x, half.y, half.z};
  float near = -std::numeric_limits<float>::infinity(), far = std::numeric_limits<float>::infinity();
  int axis = -1;
  float sign = 0;
  for (int i = 0; i < 3; ++i) {
    if (direction[i] == 0) {
      // Parallel to this slab: inside it (a face grazed included) or never.
      if (origin[i] < -extent[i] || origin[i] > extent[i]) return false;
      continue;
    }
    // Where the ray crosses the slab's two faces: a half extent of 0.5, origin -3 and direction 1
    // give 2.5 and 3.5.
    float t1 = (-extent[i] - origin[i]) / direction[i];
    float t2 = (extent[i] - origin[i]) / direction[i];
    if (t1 > t2) std::swap(t1, t2);
    // The last slab entered decides the distance and the face, whose normal points against the
    // ray. On a tie at an edge the earlier axis keeps it.
    if (t1 > near) {
      near = t1;
      axis = i;
      sign = direction[i] > 0 ? -1.0f : 1.0f;
    }
    far = std::min(far, t2);
    // One slab is left before another is entered, so the ray misses.
    if (near > far) return false;
  }
  // A negative near means that the ray starts inside the box or that the box lies behind it.
  if (axis < 0 || near < 0 || near > maxDistance) return false;
  Vector3 localNormal;
  (axis == 0 ? localNormal.x : axis == 1 ? localNormal.y : localNormal.z) = sign;
  hit.Distance = near;
  hit.Point = ray.Origin + ray.Direction * near;
  hit.Normal = pose.Rotation.Rotate(localNormal);
  return true;
}

PhysicsDetail::Bounds BoxCollider::WorldBounds() const {
  WorldPose pose = PoseOf(Owner());
  Vector3 half = Scale(_size, pose.Scale) * 0.5f;
  // Half the diagonal reaches the corners under any rotation: size (2, 2, 1) gives half extents
  // (1, 1, 0.5) and radius 1.5. Squaring drops the sign of a mirroring scale.
  return {pose.Position + pose.Rotation.Rotate(Scale(pose.Scale, _center)), std::sqrt(Dot(half, half))};
}

void SphereCollider::DescribeFields(FieldList<SphereCollider>& f) {
  f.AddProperty<Vector3>("center", &SphereCollider::Center, &SphereCollider::SetCenter);
  f.AddProperty<float>("radius", &SphereCollider::Radius, &SphereCollider::SetRadius);
  f.Add("isTrigger", &SphereCollider::isTrigger);
}

void SphereCollider::SetCenter(Vector3 center) {
  if (!PhysicsDetail::IsFinite(center)) return Refuse(*this, "center", Text(center));
  _center = center;
  PhysicsDetail::MarkStale();
}

void SphereCollider::SetRadius(float radius) {
  if (!FiniteAndNotNegative(radius)) return Refuse(*this, "radius", fmt::format("{}", radius));
  _radius = radius;
  PhysicsDetail::MarkStale();
}

bool SphereCollider::Raycast(const WorldRay& ray, float maxDistance, RaycastHit& hit) const {
  WorldPose pose = PoseOf(Owner());
  Vector3 center = pose.Position + pose.Rotation.Rotate(Scale(pose.Scale, _center));
  float radius = _radius * MaxAbs(pose.Scale);
  Vector3 oc = ray.Origin - center;
  // Solves t*t + 2*b*t + c = 0, which assumes a direction of length 1. Radius 1 at the origin and
  // a ray from x -3 along +x give b -3, c 8, discriminant 1 and t 2.
  float b = Dot(oc, ray.Direction);
  float c = Dot(oc, oc) - radius * radius;
  if (c < 0) return false;  // starts inside
  float discriminant = b * b - c;
  if (discriminant < 0) return false;
  float t = -b - std::sqrt(discriminant);
  if (t < 0 || t > maxDistance) return false;
  hit.Distance = t;
  hit.Point = ray.Origin + ray.Direction * t;
  // A zero radius has no outward direction and cannot be divided by, so the normal faces back
  // along the ray.
  hit.Normal = radius > 0 ? (hit.Point - center) * (1.0f / radius) : ray.Direction * -1.0f;
  return true;
}

PhysicsDetail::Bounds SphereCollider::WorldBounds() const {
  WorldPose pose = PoseOf(Owner());
  return {pose.Position + pose.Rotation.Rotate(Scale(pose.Scale, _center)), _radius * MaxAbs(pose.Scale)};
}

// ---- 2D ----

void Collider2D::OnEnable() { PhysicsDetail::Track(*this); }
void Collider2D::OnDisable() { PhysicsDetail::Untrack(*this); }

void Collider2D::SetOffset(Vector2 offset) {
  if (!std::isfinite(offset.x) || !std::isfinite(offset.y)) return Refuse(*this, "offset", Text(offset));
  _offset = offset;
  PhysicsDetail::MarkStale();
}

void BoxCollider2D::DescribeFields(FieldList<BoxCollider2D>& f) {
  f.AddProperty<Vector2>("offset", &BoxCollider2D::Offset, &BoxCollider2D::SetOffset);
  f.AddProperty<Vector2>("size", &BoxCollider2D::Size, &BoxCollider2D::SetSize);
  f.Add("isTrigger", &BoxCollider2D::isTrigger);
}

void BoxCollider2D::SetSize(Vector2 size) {
  if (!FiniteAndNotNegative(size.x) || !FiniteAndNotNegative(size.y)) return Refuse(*this, "size", Text(size));
  _size = size;
  PhysicsDetail::MarkStale();
}

bool BoxCollider2D::OverlapPoint(Vector2 point) const {
  Pose2D pose = Pose2DOf(Owner());
  // Turning the point into the box's frame leaves one comparison per axis; a point on the edge
  // counts as inside.
  Vector2 local = TurnBack(point - Center2D(pose, Offset()), pose.Axis);
  return std::fabs(local.x) <= std::fabs(_size.x * pose.Scale.x) * 0.5f &&
         std::fabs(local.y) <= std::fabs(_size.y * pose.Scale.y) * 0.5f;
}

Vector2 BoxCollider2D::ClosestPoint(Vector2 point) const {
  Pose2D pose = Pose2DOf(Owner());
  Vector2 center = Center2D(pose, Offset());
  Vector2 local = TurnBack(point - center, pose.Axis);
  float hx = std::fabs(_size.x * pose.Scale.x) * 0.5f, hy = std::fabs(_size.y * pose.Scale.y) * 0.5f;
  // With half extents 1 and 1 and no turn, (3, 0.5) is clamped to (1, 0.5).
  Vector2 clamped{std::clamp(local.x, -hx, hx), std::clamp(local.y, -hy, hy)};
  // An inside point is returned as given, free of the rounding that turning it there and back
  // would add.
  if (clamped == local) return point;
  return center + Turn(clamped, pose.Axis);
}

PhysicsDetail::Bounds BoxCollider2D::WorldBounds() const {
  Pose2D pose = Pose2DOf(Owner());
  Vector2 center = Center2D(pose, Offset());
  float hx = _size.x * pose.Scale.x * 0.5f, hy = _size.y * pose.Scale.y * 0.5f;
  return {{center.x, center.y, 0}, std::sqrt(hx * hx + hy * hy)};
}

void CircleCollider2D::DescribeFields(FieldList<CircleCollider2D>& f) {
  f.AddProperty<Vector2>("offset", &CircleCollider2D::Offset, &CircleCollider2D::SetOffset);
  f.AddProperty<float>("radius", &CircleCollider2D::Radius, &CircleCollider2D::SetRadius);
  f.Add("isTrigger", &CircleCollider2D::isTrigger);
}

void CircleCollider2D::SetRadius(float radius) {
  if (!FiniteAndNotNegative(radius)) return Refuse(*this, "radius", fmt::format("{}", radius));
  _radius = radius;
  PhysicsDetail::MarkStale();
}

namespace {
// Overlap, closest point and bounds share this radius, so they agree on the shape; taking the
// larger scale keeps the circle round.
float CircleRadius(const Pose2D& pose, float radius) {
  return radius * std::max(std::fabs(pose.Scale.x), std::fabs(pose.Scale.y));
}
}  // namespace

bool CircleCollider2D::OverlapPoint(Vector2 point) const {
  Pose2D pose = Pose2DOf(Owner());
  Vector2 d = point - Center2D(pose, Offset());
  float r = CircleRadius(pose, _radius);
  // Comparing squares needs no root; the rim counts as inside.
  return d.x * d.x + d.y * d.y <= r * r;
}

Vector2 CircleCollider2D::ClosestPoint(Vector2 point) const {
  Pose2D pose = Pose2DOf(Owner());
  Vector2 center = Center2D(pose, Offset());
  Vector2 d = point - center;
  float r = CircleRadius(pose, _radius);
  float length = std::sqrt(d.x * d.x + d.y * d.y);
  // Also catches a point at the centre, where length is 0, before the division below. Outside,
  // radius 2 and d (6, 8) have length 10 and give an offset of (1.2, 1.6).
  if (length <= r) return point;
  return center + d * (r / length);
}

PhysicsDetail::Bounds CircleCollider2D::WorldBounds() const {
  Pose2D pose = Pose2DOf(Owner());
  Vector2 center = Center2D(pose, Offset());
  return {{center.x, center.y, 0}, CircleRadius(pose, _radius)};
}

// Only the concrete shapes are registered, not the Collider and Collider2D bases.
void RegisterPhysicsComponents() {
  ComponentRegistry& r = ComponentRegistry::Global();
  r.Register<BoxCollider>();
  r.Register<SphereCollider>();
  r.Register<BoxCollider2D>();
  r.Register<CircleCollider2D>();
}

}  // namespace Engine
