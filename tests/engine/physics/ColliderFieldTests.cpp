/*
 * Covers how the four collider types take their shape, from scene data and from setters, and how
 * they refuse bad values. Zero is a valid size or radius; negative values, NaN and infinity are
 * not. A refused value leaves the previous one in place and logs an error naming the object, and
 * the rest of the scene still loads. Both routes are judged by reading the getters back and
 * searching the captured log.
 */
#include "engine/physics/Colliders.h"
#include "tests/engine/physics/PhysicsFixture.h"

#include <cmath>
#include <functional>
#include <limits>
#include <string>

using namespace Engine;

namespace {

using ColliderFieldTest = TestSupport::PhysicsTest;

// Each object sets its fields to something other than the default, so a field that was not read
// shows up. The zero depth of B and the zero radius of C2 are deliberate: flat and point-like
// shapes are legal.
TEST_F(ColliderFieldTest, SceneDataSetsEveryColliderField) {
  Scene& scene = Load(R"({"objects": [
    {"name": "B", "components": [{"type": "Engine.BoxCollider",
       "fields": {"center": [1, 2, 3], "size": [4, 5, 0], "isTrigger": true}}]},
    {"name": "S", "components": [{"type": "Engine.SphereCollider", "fields": {"center": [0, 1, 0], "radius": 2}}]},
    {"name": "B2", "components": [{"type": "Engine.BoxCollider2D", "fields": {"offset": [1, 2], "size": [3, 4]}}]},
    {"name": "C2", "components": [{"type": "Engine.CircleCollider2D",
       "fields": {"offset": [-1, 0], "radius": 0, "isTrigger": true}}]}
  ]})");
  auto box = Find(scene, "B")->GetComponent<BoxCollider>();
  EXPECT_EQ(box->Center(), (Vector3{1, 2, 3}));
  EXPECT_EQ(box->Size(), (Vector3{4, 5, 0}));
  EXPECT_TRUE(box->isTrigger);
  auto sphere = Find(scene, "S")->GetComponent<SphereCollider>();
  EXPECT_EQ(sphere->Center(), (Vector3{0, 1, 0}));
  EXPECT_EQ(sphere->Radius(), 2);
  // The scene data leaves isTrigger out here, so this reads the default.
  EXPECT_FALSE(sphere->isTrigger);
  auto box2 = Find(scene, "B2")->GetComponent<BoxCollider2D>();
  EXPECT_EQ(box2->Offset(), (Vector2{1, 2}));
  EXPECT_EQ(box2->Size(), (Vector2{3, 4}));
  auto circle = Find(scene, "C2")->GetComponent<CircleCollider2D>();
  EXPECT_EQ(circle->Offset(), (Vector2{-1, 0}));
  EXPECT_EQ(circle->Radius(), 0);
  EXPECT_TRUE(circle->isTrigger);
  // Shows that the zero size and the zero radius passed without a complaint.
  EXPECT_EQ(log.Count(LogLevel::Error), 0);
}

TEST_F(ColliderFieldTest, NegativeSizesInSceneDataAreRefusedNamingTheObjectAndTheSceneStillLoads) {
  Scene& scene = Load(R"({"objects": [
    {"name": "Crate", "components": [{"type": "Engine.BoxCollider", "fields": {"size": [1, -2, 1]}}]},
    {"name": "Ball", "components": [{"type": "Engine.SphereCollider", "fields": {"radius": -1}}]},
    {"name": "Tile", "components": [{"type": "Engine.BoxCollider2D", "fields": {"size": [-1, 1]}}]},
    {"name": "Dot", "components": [{"type": "Engine.CircleCollider2D", "fields": {"radius": -0.5}}]}
  ]})");
  // What remains is the default shape, since the refused value was the first one given: size 1
  // along each axis, or radius 0.5. One bad component, the -2 in y, refuses the whole vector; x
  // and z are not taken over separately.
  EXPECT_EQ(Find(scene, "Crate")->GetComponent<BoxCollider>()->Size(), (Vector3{1, 1, 1}));
  EXPECT_EQ(Find(scene, "Ball")->GetComponent<SphereCollider>()->Radius(), 0.5f);
  EXPECT_EQ(Find(scene, "Tile")->GetComponent<BoxCollider2D>()->Size(), (Vector2{1, 1}));
  EXPECT_EQ(Find(scene, "Dot")->GetComponent<CircleCollider2D>()->Radius(), 0.5f);
  for (const char* line : {"Engine.BoxCollider on 'Crate': size (1, -2, 1) refused",
                           "Engine.SphereCollider on 'Ball': radius -1 refused",
                           "Engine.BoxCollider2D on 'Tile': size (-1, 1) refused",
                           "Engine.CircleCollider2D on 'Dot': radius -0.5 refused"})
    EXPECT_TRUE(log.Contains(LogLevel::Error, line)) << line;
}

TEST_F(ColliderFieldTest, SettersRefuseValuesThatAreNotFiniteOrNegativeAndKeepTheOldOne) {
  // NaN compares false with everything, so a plain "less than zero" test would let it through.
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  auto object = GameObject::Create("Prop");
  auto box = object->AddComponent<BoxCollider>();
  auto sphere = object->AddComponent<SphereCollider>();
  auto box2 = object->AddComponent<BoxCollider2D>();
  auto circle = object->AddComponent<CircleCollider2D>();
  // Pairing a setter call with its check as closures lets one table cover four unrelated collider
  // types.
  struct Case {
    const char* label;
    std::function<void()> set;
    std::function<bool()> kept;
  };
  // The bad component sits in x, y or z depending on the case, so looking at the first one alone
  // would not be enough. The expected values are the defaults; they hold down the table because
  // each earlier call on the same collider was refused as well.
  const Case cases[] = {
      {"box size nan", [&] { box->SetSize({nan, 1, 1}); }, [&] { return box->Size() == Vector3{1, 1, 1}; }},
      {"box size inf", [&] { box->SetSize({1, 1, inf}); }, [&] { return box->Size() == Vector3{1, 1, 1}; }},
      {"box centre inf", [&] { box->SetCenter({-inf, 0, 0}); }, [&] { return box->Center() == Vector3{}; }},
      {"sphere radius nan", [&] { sphere->SetRadius(nan); }, [&] { return sphere->Radius() == 0.5f; }},
      {"sphere radius inf", [&] { sphere->SetRadius(inf); }, [&] { return sphere->Radius() == 0.5f; }},
      {"sphere centre nan", [&] { sphere->SetCenter({0, nan, 0}); }, [&] { return sphere->Center() == Vector3{}; }},
      {"2D box size negative", [&] { box2->SetSize({1, -0.1f}); }, [&] { return box2->Size() == Vector2{1, 1}; }},
      {"2D offset nan", [&] { box2->SetOffset({nan, 0}); }, [&] { return box2->Offset() == Vector2{}; }},
      {"circle radius inf", [&] { circle->SetRadius(inf); }, [&] { return circle->Radius() == 0.5f; }},
  };
  for (const Case& c : cases) {
    // The cases share one object name, so an error left from the case before would satisfy the log
    // check below.
    log.Clear();
    c.set();
    EXPECT_TRUE(c.kept()) << c.label;
    EXPECT_TRUE(log.Contains(LogLevel::Error, "on 'Prop'")) << c.label;
  }
}

}  // namespace
