// Drawn lines end on their ports after the build, a pan and a zoom, whether or not the mesh
// was filled again in between; blocks of lines off screen are not drawn.
#include "GraphFixture.h"

#include "core/events/GamePlayEvents.h"

#include <gtest/gtest.h>

#include <cmath>

namespace GraphTest {
namespace {

class LinesOnPorts : public GraphFixture {
 protected:
  NodeParts a, b;
  std::shared_ptr<Connection> connection;

  void SetUp() override {
    MakeGraph();
    content->LocalTransform().LocalScale = {0.6f, 0.6f, 0.6f};
    a = AddNode("A", {300, 400});
    b = AddNode("B", {900, 700});
    connection = a.out->ConnectTo(*b.in);
    Frames(3);
  }

  // Where the mesh's first and last segment ends are drawn on screen.
  std::pair<Vector2, Vector2> DrawnEnds() {
    const auto& mesh = Lines().Mesh();
    EXPECT_GE(mesh.CurrentVertCount(), 8);
    Engine::Affine2D m = Lines().Rect().WorldMatrix();
    auto at = [&](int i) {
      auto& p = mesh.Vertices()[static_cast<std::size_t>(i)].position;
      return m.Apply({p.x, p.y});
    };
    int last = mesh.CurrentVertCount() - 4;
    // A bend's joint quad follows its segment: step back over it (its last corners are the
    // segment's first ones).
    auto same = [&](int i, int j) { return Engine::Length(at(i) - at(j)) < 1e-3f; };
    if (same(last + 2, last - 3) && same(last + 3, last - 4)) last -= 4;
    Vector2 start = (at(0) + at(1)) * 0.5f;
    Vector2 end = (at(last + 2) + at(last + 3)) * 0.5f;
    return {start, end};
  }

  void ExpectOnPorts(const char* when) {
    auto [start, end] = DrawnEnds();
    Vector2 from = WorldOf(*a.out), to = WorldOf(*b.in);
    EXPECT_NEAR(start.x, from.x, 0.5) << when;
    EXPECT_NEAR(start.y, from.y, 0.5) << when;
    EXPECT_NEAR(end.x, to.x, 0.5) << when;
    EXPECT_NEAR(end.y, to.y, 0.5) << when;
  }
};

TEST_F(LinesOnPorts, AfterTheBuildAPanAndAZoom) {
  ExpectOnPorts("built");
  struct Step {
    const char* name;
    Vector2 pan;
    float zoom;
    enum { None, Hook, Refill } redraw;
  };
  const Step steps[] = {
      {"pan, no fill", {-120, 80}, 1, Step::None},
      {"pan, hook run", {-40, 30}, 1, Step::Hook},
      {"pan, fill without the hook", {200, -90}, 1, Step::Refill},
      {"zoom in, no fill", {}, 1.15f, Step::None},
      {"zoom in, hook run", {}, 1.15f, Step::Hook},
      {"zoom out, fill without the hook", {}, 0.7f, Step::Refill},
      {"pan and zoom, published request", {35, 35}, 1.1f, Step::Hook},
  };
  for (const Step& s : steps) {
    auto rect = Engine::RectTransform::Of(*content);
    rect->SetAnchoredPosition(rect->AnchoredPosition() + s.pan);
    auto& scale = content->LocalTransform().LocalScale;
    scale = scale * s.zoom;
    if (s.redraw == Step::Hook) Halfday::GamePlayEvents::UpdateLineRequest().OnNext(Engine::Unit{});
    if (s.redraw == Step::Refill) manager->RequestLineRedraw();
    Frames();
    ExpectOnPorts(s.name);
  }
}

TEST_F(LinesOnPorts, TheRootMovingAfterThePointsWereSetStillMeetsThePorts) {
  // The points are taken now; the root then moves before the first fill after it.
  connection->UpdateLine(false);
  Engine::RectTransform::Ensure(*canvas)->SetAnchoredPosition({0, 0});
  auto rect = Engine::RectTransform::Of(manager->Owner());
  rect->SetAnchoredPosition({250, -130});
  manager->RequestLineRedraw();
  Frames();
  ExpectOnPorts("graph moved");
}

TEST_F(LinesOnPorts, BlocksOffScreenAreNotDrawn) {
  // 40 more connections far to the right of the screen, each line a block of its own.
  manager->connectionsPerBlock = 1;
  Port* previous = nullptr;
  for (int i = 0; i < 41; ++i) {
    NodeParts far = AddNode("Far" + std::to_string(i), {5000 + 300.0f * static_cast<float>(i), 400});
    if (previous) previous->ConnectTo(*far.in);
    previous = far.out;
  }
  PLXSystemManager::ChangeIsUpdateLine();
  Frames(2);
  const auto& blocks = Lines().Mesh().Blocks();
  ASSERT_EQ(blocks.size(), 41u);
  std::vector<Engine::DrawItem> items;
  for (auto& item : ui.CollectDrawItems())
    if (item.graphic == &Lines()) items.push_back(item);
  ASSERT_EQ(items.size(), 1u);
  Engine::DrawList list;
  ui.BuildDrawList(items, list);
  // Only the line from A to B reaches the screen.
  EXPECT_EQ(list.Vertices().size(), blocks[0].vertexCount);
  EXPECT_EQ(list.Indices().size(), blocks[0].indexCount);
}

}  // namespace
}  // namespace GraphTest
