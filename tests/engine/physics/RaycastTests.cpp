/*
 * Casts rays through a scene laid out in separate lanes and compares each hit's collider,
 * distance, point and normal with values worked out by hand. One table of rays serves both the
 * single query and the batch, so the two are held to the same answers. Further tests cover
 * unusable rays, colliders that are disabled, destroyed or moved, and the limits of the batch's
 * result buffer. Colliders follow their objects, but a move made after a query counts only after
 * SyncTransforms or the next frame.
 */
#include "engine/physics/Colliders.h"
#include "engine/physics/Physics.h"
#include "tests/engine/physics/PhysicsFixture.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

using namespace Engine;

namespace {

// Lanes far enough apart that a ray meets only its own lane's colliders.
//  x = 0:   Near (unit box, z 5), Trigger (unit trigger box, z 7), Far (sphere r 1, z 10)
//  x = 10:  Turned, a box turned 45° about y and scaled (2, 1, 1)
//  x = 22:  Child, a unit box under a parent turned 90° and scaled 2
//  x = 30:  Offset, a sphere r 0.5 centred 2 ahead, on an object scaled 3 in y
//  x = -10: UIBox (layer UI, z 5), Behind (sphere r 0.5, z 8)
constexpr const char* kScene = R"({"objects": [
  {"name": "Near", "position": [0, 0, 5], "components": [{"type": "Engine.BoxCollider"}]},
  {"name": "Trigger", "position": [0, 0, 7],
   "components": [{"type": "Engine.BoxCollider", "fields": {"isTrigger": true}}]},
  {"name": "Far", "position": [0, 0, 10],
   "components": [{"type": "Engine.SphereCollider", "fields": {"radius": 1}}]},
  {"name": "Turned", "position": [10, 0, 0], "rotation": [0, 45, 0], "scale": [2, 1, 1],
   "components": [{"type": "Engine.BoxCollider"}]},
  {"name": "Parent", "position": [20, 0, 0], "rotation": [0, 90, 0], "scale": [2, 2, 2], "children": [
    {"name": "Child", "position": [0, 0, 1], "components": [{"type": "Engine.BoxCollider"}]}]},
  {"name": "Offset", "position": [30, 0, 0], "scale": [1, 3, 1],
   "components": [{"type": "Engine.SphereCollider", "fields": {"center": [0, 0, 2], "radius": 0.5}}]},
  {"name": "UIBox", "layer": 5, "position": [-10, 0, 5], "components": [{"type": "Engine.BoxCollider"}]},
  {"name": "Behind", "position": [-10, 0, 8],
   "components": [{"type": "Engine.SphereCollider", "fields": {"radius": 0.5}}]}
]})";

constexpr float kInf = std::numeric_limits<float>::infinity();
// Sine and cosine of 45°, about 0.7071. It also equals the distance from Turned's centre to its
// face along a ray at 45°: half thickness 0.5 / 0.7071.
const float kHalfRoot2 = std::sqrt(0.5f);

// The hit point is left out, because ExpectHits derives it from the ray and this distance.
struct ExpectedHit {
  std::string name;
  float distance;
  Vector3 normal;
};

struct RayCase {
  const char* label;
  Vector3 origin;
  Vector3 direction;
  float maxDistance;
  int mask;
  QueryTriggerInteraction triggers;
  // Nearest first; the batch test relies on this order when it cuts the list to its slot count.
  std::vector<ExpectedHit> hits;
};

// Built anew on each call, so the batch test can work on its own copy.
std::vector<RayCase> RayCases() {
  using Q = QueryTriggerInteraction;
  const int all = LayerMask::AllLayers;
  // How far before Far's centre the ray enters the sphere of radius 1. At x = y = 0.5 that is
  // sqrt(1 - 0.25 - 0.25), about 0.707, giving distance 9.293; at x = 0.51 it is about 0.860,
  // giving 9.140.
  const float grazeDepth = std::sqrt(0.5f), pastDepth = std::sqrt(1 - 0.51f * 0.51f);
  // Distances are in world units whatever the direction's length, and a collider that holds the
  // origin is skipped. Child sits at x 20 + 2 * 1 = 22 with side 2, so its faces are at x 21 and z
  // -1. Offset's radius takes the largest scale, 0.5 * 3 = 1.5, and its centre is at z 2, so a ray
  // from z -10 meets it after 12 - 1.5 = 10.5. The ray along x at z 0 passes Offset, which starts
  // at z 0.5. The unknown layer name adds nothing to the mask.
  return {
      {"sorted along the lane", {0, 0, 0}, {0, 0, 1}, kInf, all, Q::UseGlobal,
       {{"Near", 4.5f, {0, 0, -1}}, {"Trigger", 6.5f, {0, 0, -1}}, {"Far", 9, {0, 0, -1}}}},
      {"direction not of unit length", {0, 0, 0}, {0, 0, 3}, kInf, all, Q::UseGlobal,
       {{"Near", 4.5f, {0, 0, -1}}, {"Trigger", 6.5f, {0, 0, -1}}, {"Far", 9, {0, 0, -1}}}},
      {"pointing away", {0, 0, 0}, {0, 0, -1}, kInf, all, Q::UseGlobal, {}},
      {"max distance stops after the first", {0, 0, 0}, {0, 0, 1}, 5, all, Q::UseGlobal, {{"Near", 4.5f, {0, 0, -1}}}},
      {"max distance short of every face", {0, 0, 0}, {0, 0, 1}, 4.4f, all, Q::UseGlobal, {}},
      {"triggers ignored", {0, 0, 0}, {0, 0, 1}, kInf, all, Q::Ignore,
       {{"Near", 4.5f, {0, 0, -1}}, {"Far", 9, {0, 0, -1}}}},
      {"triggers collide", {0, 0, 0}, {0, 0, 1}, 8, all, Q::Collide,
       {{"Near", 4.5f, {0, 0, -1}}, {"Trigger", 6.5f, {0, 0, -1}}}},
      {"starting inside a box skips it", {0, 0, 5}, {0, 0, 1}, kInf, all, Q::UseGlobal,
       {{"Trigger", 1.5f, {0, 0, -1}}, {"Far", 4, {0, 0, -1}}}},
      {"starting inside a sphere skips it", {0, 0, 10}, {0, 0, -1}, kInf, all, Q::UseGlobal,
       {{"Trigger", 2.5f, {0, 0, 1}}, {"Near", 4.5f, {0, 0, 1}}}},
      {"grazing the boxes' edge", {0.5f, 0.5f, 0}, {0, 0, 1}, kInf, all, Q::UseGlobal,
       {{"Near", 4.5f, {0, 0, -1}},
        {"Trigger", 6.5f, {0, 0, -1}},
        {"Far", 10 - grazeDepth, {0.5f, 0.5f, -grazeDepth}}}},
      {"just past the boxes' edge", {0.51f, 0, 0}, {0, 0, 1}, kInf, all, Q::UseGlobal,
       {{"Far", 10 - pastDepth, {0.51f, 0, -pastDepth}}}},
      {"side face", {-5, 0, 5}, {1, 0, 0}, kInf, all, Q::UseGlobal, {{"Near", 4.5f, {-1, 0, 0}}}},
      {"turned and scaled box, head on", {10, 0, -10}, {0, 0, 1}, kInf, all, Q::UseGlobal,
       {{"Turned", 10 - kHalfRoot2, {-kHalfRoot2, 0, -kHalfRoot2}}}},
      {"turned and scaled box, then the scaled child, along x", {0, 0, 0}, {1, 0, 0}, kInf, all, Q::UseGlobal,
       {{"Turned", 10 - kHalfRoot2, {-kHalfRoot2, 0, -kHalfRoot2}}, {"Child", 21, {-1, 0, 0}}}},
      {"child of a turned, scaled parent", {22, 0, -10}, {0, 0, 1}, kInf, all, Q::UseGlobal,
       {{"Child", 9, {0, 0, -1}}}},
      {"sphere centre and radius scaled", {30, 0, -10}, {0, 0, 1}, kInf, all, Q::UseGlobal,
       {{"Offset", 10.5f, {0, 0, -1}}}},
      {"every layer", {-10, 0, 0}, {0, 0, 1}, kInf, all, Q::UseGlobal,
       {{"UIBox", 4.5f, {0, 0, -1}}, {"Behind", 7.5f, {0, 0, -1}}}},
      {"UI layer only", {-10, 0, 0}, {0, 0, 1}, kInf, LayerMask::GetMask({"UI"}), Q::UseGlobal,
       {{"UIBox", 4.5f, {0, 0, -1}}}},
      {"Default layer only", {-10, 0, 0}, {0, 0, 1}, kInf, LayerMask::GetMask({"Default", "NoSuchLayer"}),
       Q::UseGlobal, {{"Behind", 7.5f, {0, 0, -1}}}},
      {"empty mask", {-10, 0, 0}, {0, 0, 1}, kInf, 0, Q::UseGlobal, {}},
  };
}

// Returns void so that ASSERT can be used; a failed one leaves this function, and the caller goes
// on with its next case.
void ExpectHits(const std::vector<RaycastHit>& hits, const RayCase& c) {
  SCOPED_TRACE(c.label);
  // Must come before the loop, which indexes both lists with the same i.
  ASSERT_EQ(hits.size(), c.hits.size());
  // Turns a distance into a multiple of the direction. For direction (0, 0, 3) and distance 4.5
  // the factor is 1.5, which gives z 4.5. The table holds no zero direction, so the division is
  // defined.
  float length = std::sqrt(c.direction.x * c.direction.x + c.direction.y * c.direction.y + c.direction.z * c.direction.z);
  for (std::size_t i = 0; i < hits.size(); ++i) {
    const ExpectedHit& e = c.hits[i];
    // The lines below read through the collider, so a null one has to stop the check here.
    ASSERT_TRUE(hits[i].Collider);
    EXPECT_EQ(hits[i].Collider->Owner().Name(), e.name);
    EXPECT_NEAR(hits[i].Distance, e.distance, 1e-4f) << e.name;
    Vector3 point = c.origin + c.direction * (e.distance / length);
    EXPECT_NEAR(hits[i].Point.x, point.x, 1e-4f) << e.name;
    EXPECT_NEAR(hits[i].Point.y, point.y, 1e-4f) << e.name;
    EXPECT_NEAR(hits[i].Point.z, point.z, 1e-4f) << e.name;
    EXPECT_NEAR(hits[i].Normal.x, e.normal.x, 1e-4f) << e.name;
    EXPECT_NEAR(hits[i].Normal.y, e.normal.y, 1e-4f) << e.name;
    EXPECT_NEAR(hits[i].Normal.z, e.normal.z, 1e-4f) << e.name;
  }
}

using RaycastTest = TestSupport::PhysicsTest;

TEST_F(RaycastTest, RaycastAllReportsEachHitNearestFirstWithPointNormalAndCollider) {
  Load(kScene);
  for (const RayCase& c : RayCases())
    ExpectHits(Physics::RaycastAll(c.origin, c.direction, c.maxDistance, c.mask, c.triggers), c);
}

TEST_F(RaycastTest, UnusableRaysHitNothing) {
  Load(kScene);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* label;
    Vector3 origin, direction;
    float maxDistance;
  };
  // Each ray is aimed so that it would otherwise be plausible, and the result must be empty rather
  // than an error. 3e38 fits in a float, but its square does not, so the length overflows to
  // infinity and the direction cannot be brought to unit length.
  const Case cases[] = {
      {"zero direction", {0, 0, 0}, {0, 0, 0}, kInf},
      {"origin not a number", {nan, 0, 0}, {0, 0, 1}, kInf},
      {"infinite origin", {0, 0, -kInf}, {0, 0, 1}, kInf},
      {"infinite direction", {0, 0, 0}, {0, 0, kInf}, kInf},
      {"direction too large to measure", {0, 0, 0}, {0, 0, 3e38f}, kInf},
      {"negative max distance", {0, 0, 0}, {0, 0, 1}, -1},
      {"max distance not a number", {0, 0, 0}, {0, 0, 1}, nan},
  };
  for (const Case& c : cases)
    EXPECT_TRUE(Physics::RaycastAll(c.origin, c.direction, c.maxDistance).empty()) << c.label;
}

TEST_F(RaycastTest, OnlyEnabledCollidersOnActiveLiveObjectsAreHit) {
  Scene& scene = Load(kScene);
  // Runs a fresh query on each call, so each check below sees the state at that moment.
  auto names = [] {
    std::vector<std::string> out;
    for (auto& hit : Physics::RaycastAll({0, 0, 0}, {0, 0, 1})) out.push_back(hit.Collider->Owner().Name());
    return out;
  };
  auto near = Find(scene, "Near");
  auto far = Find(scene, "Far");
  EXPECT_EQ(names(), (std::vector<std::string>{"Near", "Trigger", "Far"}));
  near->GetComponent<BoxCollider>()->SetEnabled(false);
  EXPECT_EQ(names(), (std::vector<std::string>{"Trigger", "Far"}));
  // The colliders enabled after it are still found where they are.
  EXPECT_EQ(Physics::RaycastAll({-10, 0, 0}, {0, 0, 1}).size(), 2u);
  // Near returns to the front because hits are sorted by distance; the order of enabling does not
  // matter here.
  near->GetComponent<BoxCollider>()->SetEnabled(true);
  far->SetActive(false);
  EXPECT_EQ(names(), (std::vector<std::string>{"Near", "Trigger"}));
  far->SetActive(true);
  EXPECT_EQ(names(), (std::vector<std::string>{"Near", "Trigger", "Far"}));

  GameObject::Destroy(near);
  runtime.Tick();
  EXPECT_EQ(names(), (std::vector<std::string>{"Trigger", "Far"}));
  // Destroys the component alone; the object Far stays in the scene without a collider.
  GameObject::Destroy(Find(scene, "Far")->GetComponent<SphereCollider>());
  runtime.Tick();
  EXPECT_EQ(names(), (std::vector<std::string>{"Trigger"}));
}

TEST_F(RaycastTest, CollidersFollowTheirObjectsTransform) {
  Scene& scene = Load(kScene);
  auto near = Find(scene, "Near");
  // No query has run since the scene was loaded, so the move is picked up without SyncTransforms.
  near->SetPosition({0, 0, 2});
  // A depth of 3 about z 2 puts the front face at 2 - 1.5 = 0.5, inside the maximum distance of 1.
  near->LocalTransform().LocalScale = {1, 1, 3};
  auto hits = Physics::RaycastAll({0, 0, 0}, {0, 0, 1}, 1.0f);
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_NEAR(hits[0].Distance, 0.5f, 1e-5f);
}

TEST_F(RaycastTest, AnObjectMovedAfterAQueryIsFoundAfterSyncOrInTheNextFrame) {
  Scene& scene = Load(kScene);
  auto near = Find(scene, "Near");
  auto firstHit = [] {
    auto hits = Physics::RaycastAll({0, 0, 0}, {0, 0, 1});
    return hits.empty() ? std::string() : hits[0].Collider->Owner().Name();
  };
  // Besides checking the start, this makes the first query, so the move below comes after one.
  ASSERT_EQ(firstHit(), "Near");
  near->SetPosition({40, 0, 5});
  // The explicit way to make a move count within the same frame; the move back further down relies
  // on the next Tick instead.
  Physics::SyncTransforms();
  EXPECT_EQ(firstHit(), "Trigger");
  near->SetPosition({0, 0, 5});
  runtime.Tick();
  EXPECT_EQ(firstHit(), "Near");
  // A shape's change counts at once.
  near->GetComponent<BoxCollider>()->SetSize({1, 1, 0.2f});
  auto hits = Physics::RaycastAll({0, 0, 0}, {0, 0, 1});
  ASSERT_FALSE(hits.empty());
  EXPECT_NEAR(hits[0].Distance, 4.9f, 1e-5f);
}

TEST_F(RaycastTest, BatchFillsEachCommandsSlotsNearestFirstAndLeavesTheRestEmpty) {
  Load(kScene);
  std::vector<RayCase> cases = RayCases();
  std::vector<RaycastCommand> commands;
  for (const RayCase& c : cases) commands.push_back({c.origin, c.direction, c.maxDistance, c.mask, c.triggers});
  // Fewer than the three hits of the longest cases, so the cut to the nearest ones is exercised
  // too.
  constexpr int kSlots = 2;
  // Command i owns the slots from i * kSlots up to, but not including, (i + 1) * kSlots.
  std::vector<RaycastHit> results(commands.size() * kSlots);
  ASSERT_TRUE(Physics::RaycastBatch(commands, results, kSlots));
  for (std::size_t i = 0; i < cases.size(); ++i) {
    RayCase expected = cases[i];
    // The lane with Near, Trigger and Far keeps Near and Trigger; Far finds no slot.
    if (expected.hits.size() > kSlots) expected.hits.resize(kSlots);
    std::vector<RaycastHit> filled;
    for (int k = 0; k < kSlots; ++k) {
      const RaycastHit& slot = results[i * kSlots + k];
      // A null collider marks an empty slot, which is allowed only past the last expected hit. A
      // hit after a gap would still be collected, but the gap itself fails here.
      if (slot.Collider) filled.push_back(slot);
      else EXPECT_EQ(k >= static_cast<int>(expected.hits.size()), true) << expected.label << " slot " << k;
    }
    ExpectHits(filled, expected);
  }
}

TEST_F(RaycastTest, BatchRefusesResultsTooSmallAndLeavesThemUntouched) {
  Load(kScene);
  std::vector<RaycastCommand> commands(3, RaycastCommand{{0, 0, 0}, {0, 0, 1}});
  struct Case {
    std::size_t slots;
    int maxHits;
  };
  // Three commands with 2 hits each need 6 slots, so 5 are too few; a hit count of 0 or below is
  // refused whatever the size.
  for (Case c : {Case{5, 2}, Case{3, 0}, Case{3, -1}}) {
    // A real hit has no negative distance, so -7 reveals a slot that was written to.
    std::vector<RaycastHit> results(c.slots, RaycastHit{-7, {}, {}, nullptr});
    log.Clear();
    EXPECT_FALSE(Physics::RaycastBatch(commands, results, c.maxHits)) << c.slots << " " << c.maxHits;
    EXPECT_TRUE(log.Contains(LogLevel::Error, "RaycastBatch"));
    for (auto& r : results) EXPECT_EQ(r.Distance, -7);
  }
  std::vector<RaycastHit> none;
  // No commands need no slots, so an empty buffer is enough and the call succeeds.
  EXPECT_TRUE(Physics::RaycastBatch({}, none, 1));
}

// Uses a bare runtime without the fixture: physics components are not registered and no scene is
// loaded, yet the query must still answer.
TEST(RaycastWithoutColliders, FindsNothing) {
  Runtime runtime;
  EXPECT_TRUE(Physics::RaycastAll({0, 0, 0}, {0, 0, 1}).empty());
}

}  // namespace
