#include "GraphFixture.h"

#include "flowchart/graph/PlacementCache.h"

#include <vector>

namespace GraphTest {
namespace {

class PlacementCacheTest : public GraphFixture {
 protected:
  Ref<Engine::GameObject> plain, plainChild, nested, inNested;

  // Two nodes under a turned, scaled and lifted parent, a rect-less object with a child and a
  // nested canvas; the objects listed children before their parents and across branches.
  std::vector<const Engine::GameObject*> MakeObjects() {
    MakeGraph();
    Engine::Transform& turned = content->LocalTransform();
    turned.LocalRotation = {0, 0, 0.2588190f, 0.9659258f};  // 30 degrees about z
    turned.LocalScale = {0.75f, 1.25f, 1};
    turned.LocalPosition.z = 3.5f;
    NodeParts a = AddNode("A", {300, 200});
    NodeParts b = AddNode("B", {900, 650});
    plain = Engine::GameObject::Create("Plain", b.node->OwnerRef());
    plain->LocalTransform().LocalPosition = {7, -3, 2};
    plain->LocalTransform().LocalScale = {2, 2, 2};
    plainChild = Engine::GameObject::Create("Plain child", plain);
    Engine::RectTransform::Ensure(*plainChild)->SetAnchoredPosition({11, 13});
    nested = Engine::GameObject::Create("Nested canvas", a.node->OwnerRef());
    Engine::RectTransform::Ensure(*nested)->SetAnchoredPosition({-40, 25});
    nested->AddComponent<Engine::Canvas>();
    inNested = Engine::GameObject::Create("In nested", nested);
    Engine::RectTransform::Ensure(*inNested)->SetAnchoredPosition({5, 6});
    runtime.TickFrames(1);
    std::vector<const Engine::GameObject*> objects = {
        &b.out->controlPoint->Owner(), plainChild.get(), &a.in->Owner(), &a.node->Owner(), inNested.get(),
        nested.get(), &b.node->Owner(), plain.get(), &a.out->controlPoint->Owner(), canvas.get()};
    return objects;
  }

  static void ExpectAsResolvedAlone(const PlacementCache::Placement& placement, const Engine::GameObject& object) {
    SCOPED_TRACE(object.Name());
    Engine::Vector3 position = object.Position();
    EXPECT_EQ(placement.position.x, position.x);
    EXPECT_EQ(placement.position.y, position.y);
    EXPECT_EQ(placement.position.z, position.z);
    EXPECT_EQ(placement.lossyScale.x, object.LossyScale().x);
    EXPECT_TRUE(placement.rotation == object.Rotation());
    EXPECT_EQ(placement.rectTransform, Engine::RectTransform::Of(object));
    if (const Engine::RectTransform* rect = Engine::RectTransform::Of(object)) {
      Engine::Vector2 world = placement.rect.world.Apply({0, 0}), expected = rect->WorldPosition();
      EXPECT_EQ(world.x, expected.x);
      EXPECT_EQ(world.y, expected.y);
      EXPECT_EQ(placement.rect.pivotPosition.x, rect->LocalPivotPosition().x);
      EXPECT_EQ(placement.rect.pivotPosition.y, rect->LocalPivotPosition().y);
    }
  }
};

// Every cached placement is bit for bit what the objects resolve on their own, under a turned,
// scaled and lifted parent, through rect-less objects and a nested canvas, in any order of
// asking (children before their parents too).
TEST_F(PlacementCacheTest, GivesWhatEachObjectResolvesOnItsOwn) {
  std::vector<const Engine::GameObject*> objects = MakeObjects();
  PlacementCache cache;
  for (const Engine::GameObject* object : objects) ExpectAsResolvedAlone(cache.Of(*object), *object);
}

// The cache keeps one chain at a time: asking again after other branches, backwards, or each
// object twice in a row still gives each object its own placement, never a stale neighbour's.
TEST_F(PlacementCacheTest, OneCacheAskedInEveryOrderGivesEachObjectItsOwn) {
  std::vector<const Engine::GameObject*> objects = MakeObjects();
  PlacementCache cache;
  for (const Engine::GameObject* object : objects) cache.Of(*object);
  for (auto it = objects.rbegin(); it != objects.rend(); ++it) ExpectAsResolvedAlone(cache.Of(**it), **it);
  for (const Engine::GameObject* object : objects) {
    cache.Of(*object);
    ExpectAsResolvedAlone(cache.Of(*object), *object);
  }
}

}  // namespace
}  // namespace GraphTest
