#pragma once
// Collider components: shapes on an object's world transform for the queries of Physics.h and
// Physics2D.h (no simulation). A collider takes part while it is enabled on an active object;
// its layer is its object's. Sizes and radii are finite and never negative: a setter (scene
// data goes through it) refuses any other value with an error naming the object, keeping the
// one it had.
#include "engine/kernel/ComponentRegistry.h"
#include "engine/kernel/Math.h"
#include "engine/kernel/Object.h"

namespace Engine {

struct RaycastHit;
struct WorldRay;
namespace PhysicsDetail {
struct Bounds;
}

// A 3D collider.
class Collider : public Component {
 public:
  bool isTrigger = false;

  // The nearest entry of the ray (unit direction) into the shape within maxDistance; a ray that
  // starts inside the shape does not hit it.
  virtual bool Raycast(const WorldRay& ray, float maxDistance, RaycastHit& hit) const = 0;
  // A sphere holding the shape where its object is now.
  virtual PhysicsDetail::Bounds WorldBounds() const = 0;

 protected:
  void OnEnable() override;
  void OnDisable() override;
};

class BoxCollider : public Collider {
  HALFDAY_COMPONENT(BoxCollider, "Engine.BoxCollider")
 public:
  static void DescribeFields(FieldList<BoxCollider>& f);

  Vector3 Center() const { return _center; }
  void SetCenter(Vector3 center);
  Vector3 Size() const { return _size; }
  void SetSize(Vector3 size);

  bool Raycast(const WorldRay& ray, float maxDistance, RaycastHit& hit) const override;
  PhysicsDetail::Bounds WorldBounds() const override;

 private:
  Vector3 _center;
  Vector3 _size{1, 1, 1};
};

class SphereCollider : public Collider {
  HALFDAY_COMPONENT(SphereCollider, "Engine.SphereCollider")
 public:
  static void DescribeFields(FieldList<SphereCollider>& f);

  Vector3 Center() const { return _center; }
  void SetCenter(Vector3 center);
  float Radius() const { return _radius; }
  void SetRadius(float radius);

  bool Raycast(const WorldRay& ray, float maxDistance, RaycastHit& hit) const override;
  PhysicsDetail::Bounds WorldBounds() const override;

 private:
  Vector3 _center;
  float _radius = 0.5f;
};

// A 2D collider, in the world's x-y plane; the object's rotation about z turns it.
class Collider2D : public Component {
 public:
  bool isTrigger = false;

  Vector2 Offset() const { return _offset; }
  void SetOffset(Vector2 offset);

  virtual bool OverlapPoint(Vector2 point) const = 0;
  // The point of the shape nearest to point (point itself when inside).
  virtual Vector2 ClosestPoint(Vector2 point) const = 0;
  // A circle holding the shape where its object is now.
  virtual PhysicsDetail::Bounds WorldBounds() const = 0;

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  Vector2 _offset;
};

class BoxCollider2D : public Collider2D {
  HALFDAY_COMPONENT(BoxCollider2D, "Engine.BoxCollider2D")
 public:
  static void DescribeFields(FieldList<BoxCollider2D>& f);

  Vector2 Size() const { return _size; }
  void SetSize(Vector2 size);

  bool OverlapPoint(Vector2 point) const override;
  Vector2 ClosestPoint(Vector2 point) const override;
  PhysicsDetail::Bounds WorldBounds() const override;

 private:
  Vector2 _size{1, 1};
};

class CircleCollider2D : public Collider2D {
  HALFDAY_COMPONENT(CircleCollider2D, "Engine.CircleCollider2D")
 public:
  static void DescribeFields(FieldList<CircleCollider2D>& f);

  float Radius() const { return _radius; }
  void SetRadius(float radius);

  bool OverlapPoint(Vector2 point) const override;
  Vector2 ClosestPoint(Vector2 point) const override;
  PhysicsDetail::Bounds WorldBounds() const override;

 private:
  float _radius = 0.5f;
};

void RegisterPhysicsComponents();

}  // namespace Engine
