/*
 * Queries a small 2D scene by point and compares which colliders are found, in what order, and
 * which point of a collider lies nearest. The expected numbers come from the world shapes worked
 * out above the scene text, after offset, scale and rotation. Hits come in the order the colliders
 * were enabled, not by distance, so the lists of names are compared in order.
 */
#include "engine/physics/Colliders.h"
#include "engine/physics/Physics2D.h"
#include "tests/engine/physics/PhysicsFixture.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

using namespace Engine;

namespace {

// Card: a 2D box sized (1, 1) offset (0.5, 0) on an object turned 90° about z and scaled (2, 1):
//   it covers x -0.5..0.5, y 0..2.
// Coin: a circle r 1 offset (0, 1) on an object at (5, 0) scaled (1, 2): centre (5, 2), r 2.
// Zone: a trigger circle r 3 at (5, 0). Badge: a 2 by 2 box on the UI layer at (-5, 0).
constexpr const char* kScene = R"({"objects": [
  {"name": "Card", "rotation": [0, 0, 90], "scale": [2, 1, 1],
   "components": [{"type": "Engine.BoxCollider2D", "fields": {"size": [1, 1], "offset": [0.5, 0]}}]},
  {"name": "Coin", "position": [5, 0, 0], "scale": [1, 2, 1],
   "components": [{"type": "Engine.CircleCollider2D", "fields": {"radius": 1, "offset": [0, 1]}}]},
  {"name": "Zone", "position": [5, 0, 0],
   "components": [{"type": "Engine.CircleCollider2D", "fields": {"radius": 3, "isTrigger": true}}]},
  {"name": "Badge", "layer": 5, "position": [-5, 0, 0],
   "components": [{"type": "Engine.BoxCollider2D", "fields": {"size": [2, 2]}}]}
]})";

using Overlap2DTest = TestSupport::PhysicsTest;

// Keeps the order of the hits, so comparing the result checks order as well as membership.
std::vector<std::string> Names(const std::vector<OverlapHit2D>& hits) {
  std::vector<std::string> out;
  for (auto& hit : hits) out.push_back(hit.Collider->Owner().Name());
  return out;
}

// UseGlobal finds the trigger Zone here, so in this fixture the global setting includes triggers.
TEST_F(Overlap2DTest, OverlapPointAllFindsEveryColliderHoldingThePoint) {
  Load(kScene);
  using Q = QueryTriggerInteraction;
  const int all = LayerMask::AllLayers;
  struct Case {
    const char* label;
    Vector2 point;
    int mask;
    Q triggers;
    std::vector<std::string> names;
  };
  // Edges and corners count as inside. Unturned, Card would cover x 0..2 and y -0.5..0.5, so the
  // point (1, 0.25) tells whether the rotation was applied. Coin's radius takes the larger scale,
  // 1 * 2 = 2 about (5, 2), which puts (5, 4) exactly on its edge; that point is 4 from Zone's
  // centre and so outside its radius of 3.
  const Case cases[] = {
      {"inside the turned box", {0, 1}, all, Q::UseGlobal, {"Card"}},
      {"on its corner", {0.5f, 2}, all, Q::UseGlobal, {"Card"}},
      {"just past its long side", {0.55f, 1}, all, Q::UseGlobal, {}},
      {"where it would be unturned", {1, 0.25f}, all, Q::UseGlobal, {}},
      {"just below it", {0, -0.01f}, all, Q::UseGlobal, {}},
      {"inside the scaled circle and the trigger", {5, 2.5f}, all, Q::UseGlobal, {"Coin", "Zone"}},
      {"on the scaled circle's edge", {5, 4}, all, Q::Collide, {"Coin"}},
      {"triggers ignored", {5, 2.5f}, all, Q::Ignore, {"Coin"}},
      {"the trigger alone", {5, -2.5f}, all, Q::UseGlobal, {"Zone"}},
      {"UI layer", {-5, 0}, LayerMask::GetMask({"UI"}), Q::UseGlobal, {"Badge"}},
      {"Default layer", {-5, 0}, LayerMask::GetMask({"Default"}), Q::UseGlobal, {}},
      {"empty space", {100, 100}, all, Q::UseGlobal, {}},
      {"not a number", {std::numeric_limits<float>::quiet_NaN(), 0}, all, Q::UseGlobal, {}},
  };
  for (const Case& c : cases) {
    auto hits = Physics2D::OverlapPointAll(c.point, c.mask, c.triggers);
    EXPECT_EQ(Names(hits), c.names) << c.label;
    for (auto& hit : hits) {
      // A point inside is its own closest point, at distance 0. The NaN case expects no hits, so
      // this comparison, which NaN could not pass, is not reached for it.
      EXPECT_EQ(hit.ClosestPoint, c.point) << c.label;
      EXPECT_EQ(hit.Distance, 0) << c.label;
    }
  }
}

TEST_F(Overlap2DTest, ClosestPointLiesOnTheEdgeNearestAnOutsidePoint) {
  Scene& scene = Load(kScene);
  auto card = Find(scene, "Card")->GetComponent<BoxCollider2D>();
  auto coin = Find(scene, "Coin")->GetComponent<CircleCollider2D>();
  struct Case {
    const char* label;
    // A reference to the base type lets boxes and circles share the table; the handles above keep
    // the colliders alive while it is used.
    const Collider2D& collider;
    Vector2 point, closest;
  };
  // Outside points are clamped to the shape: (2, 3) goes to Card's corner (0.5, 2), and (0, 2)
  // moves towards Coin's centre (5, 2) until it is 2 away, at (3, 2). Inside points come back
  // unchanged.
  const Case cases[] = {
      {"beside the turned box", *card, {2, 1}, {0.5f, 1}},
      {"off its corner", *card, {2, 3}, {0.5f, 2}},
      {"inside it", *card, {0, 0.5f}, {0, 0.5f}},
      {"above the circle", *coin, {5, 10}, {5, 4}},
      {"left of the circle", *coin, {0, 2}, {3, 2}},
      {"inside it", *coin, {5, 1}, {5, 1}},
  };
  for (const Case& c : cases) {
    Vector2 closest = c.collider.ClosestPoint(c.point);
    // Compared with a tolerance because the 90° turn goes through rounded trigonometry.
    EXPECT_NEAR(closest.x, c.closest.x, 1e-5f) << c.label;
    EXPECT_NEAR(closest.y, c.closest.y, 1e-5f) << c.label;
  }
}

TEST_F(Overlap2DTest, DisabledAndDestroyedCollidersAreLeftOut) {
  Scene& scene = Load(kScene);
  auto coin = Find(scene, "Coin");
  coin->GetComponent<CircleCollider2D>()->SetEnabled(false);
  // The point is 2.5 from Zone's centre, within its radius of 3, so Zone stays when Coin drops
  // out.
  EXPECT_EQ(Names(Physics2D::OverlapPointAll({5, 2.5f})), (std::vector<std::string>{"Zone"}));
  coin->GetComponent<CircleCollider2D>()->SetEnabled(true);
  // Enabled again, it comes after the one enabled meanwhile.
  EXPECT_EQ(Names(Physics2D::OverlapPointAll({5, 2.5f})), (std::vector<std::string>{"Zone", "Coin"}));
  GameObject::Destroy(Find(scene, "Zone"));
  // A frame runs between Destroy and the query, so the check covers the state after removal.
  runtime.Tick();
  EXPECT_EQ(Names(Physics2D::OverlapPointAll({5, 2.5f})), (std::vector<std::string>{"Coin"}));
}

}  // namespace
