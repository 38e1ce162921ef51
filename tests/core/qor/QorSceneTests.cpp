/*
 * Checks helpers that walk, tag, empty and fill a small object tree, and two that turn input into
 * a direction. Each test creates a Runtime before its objects. Time passes when a test ticks that
 * runtime, which carries out deferred destruction and lets a spawned copy's lifetime run out. The
 * shared tree has an inactive branch, which layer and tag walks skip but clearing still destroys.
 */
#include "core/qor/GameUtils.h"
#include "core/qor/QorUtils.h"
#include "engine/kernel/Object.h"
#include "engine/kernel/Runtime.h"

#include <gtest/gtest.h>

namespace {
using Engine::GameObject;
using Engine::Vector3;
using Qor::GameUtils;
using Qor::QorUtils;

void ExpectNear(Vector3 a, Vector3 b) {
  EXPECT_NEAR(a.x, b.x, 1e-5);
  EXPECT_NEAR(a.y, b.y, 1e-5);
  EXPECT_NEAR(a.z, b.z, 1e-5);
}

// root > a > a1, root > b (inactive) > b1
struct Hierarchy {
  // Members are initialised in this order, so each parent exists before its child is created.
  Engine::Ref<GameObject> root = GameObject::Create("root");
  Engine::Ref<GameObject> a = GameObject::Create("a", root);
  Engine::Ref<GameObject> a1 = GameObject::Create("a1", a);
  Engine::Ref<GameObject> b = GameObject::Create("b", root);
  Engine::Ref<GameObject> b1 = GameObject::Create("b1", b);
  // Just b's own flag is cleared; b1 counts as inactive through its parent.
  Hierarchy() { b->SetActive(false); }
};

TEST(QorScene, LayersAndTagsReachOnlyActiveObjectsBelow) {
  Engine::Runtime runtime;
  Hierarchy h;
  QorUtils::SetChildsLayer({h.root}, "UI");
  for (auto& o : {h.root, h.a, h.a1}) EXPECT_EQ(o->Layer(), 5) << o->Name();
  for (auto& o : {h.b, h.b1}) EXPECT_EQ(o->Layer(), 0) << o->Name();

  // b is passed in directly here and still stays untagged, together with b1.
  QorUtils::SetAllTag({h.root, h.b}, "Room");
  for (auto& o : {h.root, h.a, h.a1}) EXPECT_EQ(o->Tag(), "Room") << o->Name();
  for (auto& o : {h.b, h.b1}) EXPECT_EQ(o->Tag(), "Untagged") << o->Name();
}

TEST(QorScene, FindParentWithTagStopsBelowTheFirstDifferentParent) {
  Engine::Runtime runtime;
  Hierarchy h;
  h.a->SetTag("Room");
  h.a1->SetTag("Item");
  // Climbing goes on while the parent carries the tag, and the last object reached is the result:
  // from a1 with Room, a matches and root doesn't, so a comes back.
  struct Case {
    GameObject* from;
    const char* tag;
    GameObject* result;
  } cases[] = {
      {h.a1.get(), "Room", h.a.get()},   // a's parent (root) is untagged
      {h.a1.get(), "Other", h.a1.get()},  // the parent already differs
      {h.root.get(), "Room", nullptr},   // no parent
      {nullptr, "Room", nullptr},
  };
  for (auto& c : cases) EXPECT_EQ(GameUtils::FindParentWithTag(c.from, c.tag), c.result);
  // With no differing parent to stop below, the climb runs off the top and gives null, not root.
  h.root->SetTag("Room");
  EXPECT_EQ(GameUtils::FindParentWithTag(h.a1.get(), "Room"), nullptr) << "all the way up";
}

TEST(QorScene, ClearScrollviewContentDestroysChildrenAtTheEndOfTheFrame) {
  Engine::Runtime runtime;
  Hierarchy h;
  QorUtils::ClearScrollviewContent(*h.root);
  EXPECT_TRUE(Engine::Alive(h.a));
  runtime.Tick();
  EXPECT_FALSE(Engine::Alive(h.a));
  EXPECT_FALSE(Engine::Alive(h.b1));
  EXPECT_TRUE(Engine::Alive(h.root));
  EXPECT_TRUE(h.root->Children().empty());
}

TEST(QorScene, SpawnedCopyStandsAtTheLocalPositionUnturnedAndGoesAfterItsTime) {
  Engine::Runtime runtime;
  auto original = GameObject::CreateDetached("Spark");
  auto turned = GameObject::Create("turned");
  turned->LocalTransform().LocalRotation = Engine::Quaternion::Euler({0, 90, 0});
  auto spot = GameObject::Create("spot", turned);
  spot->LocalTransform().LocalPosition = {1, 2, 3};

  GameUtils::SpawnObjectWithDestroyDuration(original, spot, true, 2.0f);
  ASSERT_EQ(spot->Children().size(), 1u);
  auto copy = spot->Children().front();
  EXPECT_EQ(copy->Name(), "Spark(Clone)");
  // spot's local {1, 2, 3} lies at {3, 2, -1} in the world because its parent is turned; the copy
  // takes the local numbers as its world position.
  ExpectNear(copy->Position(), {1, 2, 3});
  auto r = copy->Rotation();
  // A quaternion and its negative are the same rotation, so w may be 1 or -1 for no turn.
  EXPECT_NEAR(std::abs(r.w), 1.0, 1e-5);

  // 60 frames make 1 s of the 2 s lifetime; 65 more make about 2.08 s, with room for rounding.
  runtime.TickFrames(60, 1.0 / 60);
  EXPECT_TRUE(Engine::Alive(copy));
  runtime.TickFrames(65, 1.0 / 60);
  EXPECT_FALSE(Engine::Alive(copy));

  GameUtils::SpawnObjectWithDestroyDuration(nullptr, spot, true, 1.0f);
  EXPECT_TRUE(spot->Children().empty());
  GameObject::DestroyImmediate(original);
}

TEST(QorScene, DirectionsFollowTheTransformsAxes) {
  Engine::Runtime runtime;
  auto body = GameObject::Create("body");
  body->LocalTransform().LocalRotation = Engine::Quaternion::Euler({0, 90, 0});
  // Turned 90° about y: right is −z, forward is +x.
  ExpectNear(QorUtils::Get1PersonDirection(*body, {1, 2, 7}), {2, 0, -1});
  // The first-person helper takes forward from y, the third-person one from z: 1 * right + 2 *
  // forward = {2, 0, -1}. The 7 sits in the component each ignores.
  ExpectNear(QorUtils::Get3PersonDirection(*body, {1, 7, 2}), {2, 0, -1});
}

}  // namespace
