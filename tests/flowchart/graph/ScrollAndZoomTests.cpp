// The flowchart's scroll view (clamp, focus, pinch gating) and zoom, on the virtual clock.
#include "flowchart/graph/CustomScrollRect.h"
#include "flowchart/graph/GraphManager.h"
#include "flowchart/graph/Zoom.h"

#include "engine/input/InputSystem.h"
#include "engine/kernel/Log.h"
#include "engine/kernel/Runtime.h"
#include "engine/render/NullRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UISystem.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

namespace {

using namespace Halfday::Graph;
using Engine::Vector2;

// Gives each test its own runtime, screen, input and scroll view. The order of the members
// matters: ui is built from runtime and renderer, so both must be declared before it, and they
// outlive it on destruction.
class ScrollView : public ::testing::Test {
 protected:
  Engine::Runtime runtime;
  Engine::NullRenderer renderer{1080, 1920};
  Engine::UISystem ui{runtime, &renderer};
  Engine::Input::InputSystem input;
  Engine::Ref<CustomScrollRect> view;
  Engine::Ref<Engine::RectTransform> content;
  Engine::Ref<Engine::GameObject> target;

  // A 1000 x 800 viewport in the middle of the screen; a 4000 x 3000 content anchored at its
  // top left; a target 1500 right of and 1000 below the content's top left.
  void SetUp() override {
    input.AttachTo(runtime);
    auto canvas = Engine::GameObject::Create("Canvas");
    Engine::RectTransform::Ensure(*canvas);
    canvas->AddComponent<Engine::Canvas>();
    auto viewport = Engine::GameObject::Create("Viewport", canvas);
    Engine::RectTransform::Ensure(*viewport)->SetSizeDelta({1000, 800});
    auto contentObject = Engine::GameObject::Create("Content", viewport);
    content = Engine::RectTransform::Ensure(*contentObject);
    // With anchor and pivot both at the top left, position (0, 0) lays the content's corner on the
    // viewport's. Scrolling right makes x negative, scrolling down makes y positive: at scale 1, x
    // runs from 1000 - 4000 = -3000 to 0 and y from 0 to 3000 - 800 = 2200.
    content->SetAnchors({0, 1}, {0, 1});
    content->SetPivot({0, 1});
    content->SetSizeDelta({4000, 3000});
    target = Engine::GameObject::Create("Target", contentObject);
    auto t = Engine::RectTransform::Ensure(*target);
    t->SetAnchors({0, 1}, {0, 1});
    t->SetSizeDelta({10, 10});
    t->SetAnchoredPosition({1500, -1000});
    view = viewport->AddComponent<CustomScrollRect>();
    view->content = content;
    view->viewport = Engine::RectTransform::Ensure(*viewport);
    view->movementType = Engine::ScrollRect::MovementType::Clamped;
  }
  // Takes the input system off the runtime while both still exist.
  void TearDown() override { input.Detach(); }

  void ExpectAt(Vector2 expected, const char* what) {
    EXPECT_NEAR(content->AnchoredPosition().x, expected.x, 1e-3) << what;
    EXPECT_NEAR(content->AnchoredPosition().y, expected.y, 1e-3) << what;
  }
};

// The range shrinks with the content's scale: at 0.5 the content is 2000 by 1500, which leaves x
// from -1000 to 0 and y from 0 to 700. At 0.2 it is 800 by 600, there is nothing to scroll, and
// both axes go to 0.
TEST_F(ScrollView, ClampKeepsTheContentOverTheViewport) {
  struct Case {
    float scale;
    bool horizontal, vertical;
    Vector2 target, expected;
  };
  const Case cases[] = {
      {1, true, true, {-500, 300}, {-500, 300}},     {1, true, true, {100, -50}, {0, 0}},
      {1, true, true, {-5000, 5000}, {-3000, 2200}}, {0.5f, true, true, {-5000, 5000}, {-1000, 700}},
      {0.2f, true, true, {-100, 100}, {0, 0}},   // smaller than the viewport both ways
      {1, false, true, {-500, 300}, {-7, 300}},  // horizontal off: the current x stays
      {1, true, false, {-500, 300}, {-500, 9}},
  };
  for (const Case& c : cases) {
    content->Owner().LocalTransform().LocalScale = {c.scale, c.scale, c.scale};
    // A start that matches no requested target, so a switched-off axis shows as -7 or 9 in the
    // result.
    content->SetAnchoredPosition({-7, 9});
    view->horizontal = c.horizontal;
    view->vertical = c.vertical;
    Vector2 out = view->ClampContentAnchoredPosition(c.target);
    EXPECT_EQ(out, c.expected) << c.scale << " " << c.horizontal << c.vertical;
  }
}

// The viewport's pivot is its middle, 500 right of and 400 below its top left. The target lies at
// 1500 and 1000 in the content, so the content goes to x = 500 - 1500 = -1000 and y = 1000 - 400 =
// 600. The viewport is centred on the 1080 by 1920 screen, hence (540, 960). The duration of 5
// plays no part.
TEST_F(ScrollView, InstantFocusPutsTheTargetOnTheViewportPivot) {
  view->FocusOn(target.get(), true, 5);
  ExpectAt({-1000, 600}, "focused");
  Vector2 world = Engine::RectTransform::Of(*target)->WorldPosition();
  EXPECT_NEAR(world.x, 540, 1e-3);
  EXPECT_NEAR(world.y, 960, 1e-3);
}

TEST_F(ScrollView, SmoothFocusEasesOutOnUnscaledTimeAndEndsExactly) {
  runtime.SetTimeScale(0);  // the move counts unscaled time
  // FocusOn takes its first step inside the call, using the current frame's time; this tick makes
  // that step 0.25 long. At u = 0.25, k = 1 - 0.421875 = 0.578125, and 0.578125 of the way to
  // (-1000, 600) is (-578.125, 346.875).
  runtime.Tick(0.25);
  view->SetVelocity({50, 50});
  view->FocusOn(target.get(), false, 1);
  EXPECT_EQ(view->Velocity(), (Vector2{0, 0}));
  // k = 1 - (1 - u)^3 at u = 0.25, 0.5, 0.75, 1.
  ExpectAt({-578.125f, 346.875f}, "first step, in the call");
  runtime.Tick(0.25);
  ExpectAt({-875, 525}, "u 0.5");
  runtime.Tick(0.25);
  ExpectAt({-984.375f, 590.625f}, "u 0.75");
  runtime.Tick(0.25);
  ExpectAt({-1000, 600}, "u 1");
  runtime.Tick(0.25);
  EXPECT_FALSE(view->IsMoving());
  ExpectAt({-1000, 600}, "end");
}

// No tick follows the call, so the content must already be in place when a move of no length
// returns.
TEST_F(ScrollView, ZeroDurationPlacesAtOnce) {
  view->FocusOn(target.get(), false, 0);
  ExpectAt({-1000, 600}, "placed");
}

TEST_F(ScrollView, AnInstantFocusStopsARunningMove) {
  runtime.Tick(0.1);
  view->FocusOn(target.get(), false, 2);
  ASSERT_TRUE(view->IsMoving());
  // Gives the second focus a goal of its own, (-1500, 100) instead of (-1000, 600). The 30 ticks
  // of 0.1 then outlast the first move's 2 seconds, so a move still running would pull the content
  // away.
  Engine::RectTransform::Of(*target)->SetAnchoredPosition({2000, -500});
  view->FocusOn(target.get(), true, 0);
  Vector2 focused = content->AnchoredPosition();
  runtime.TickFrames(30, 0.1);
  EXPECT_FALSE(view->IsMoving());
  EXPECT_EQ(content->AnchoredPosition(), focused);
}

TEST_F(ScrollView, FocusOnSomethingWithoutARectangleWarnsAndStays) {
  TestSupport::LogCapture log;
  auto plain = Engine::GameObject::CreateDetached("Plain");
  content->SetAnchoredPosition({-10, 10});
  view->FocusOn(plain.get(), true, 0);
  EXPECT_TRUE(log.Contains(Engine::LogLevel::Warning, "FocusOn target is not a RectTransform."));
  ExpectAt({-10, 10}, "unchanged");
  Engine::GameObject::DestroyImmediate(plain);
}

Engine::PointerEventData Pointer(int id, Vector2 at) {
  Engine::PointerEventData data;
  data.pointerId = id;
  data.position = at;
  return data;
}

// The finger goes 100 left and 50 up, and the content follows one to one from (-500, 300) to
// (-600, 350).
TEST_F(ScrollView, OneFingerPansAndStopsDeadOnRelease) {
  content->SetAnchoredPosition({-500, 300});
  auto data = Pointer(0, {500, 900});
  view->OnBeginDrag(data);
  data.position = {400, 950};
  view->OnDrag(data);
  ExpectAt({-600, 350}, "dragged");
  view->OnEndDrag(data);
  // Set after the release, where a gliding view would carry on with it; ten frames must leave the
  // content where it is.
  view->SetVelocity({2000, 0});
  runtime.TickFrames(10);
  ExpectAt({-600, 350}, "no glide");
}

TEST_F(ScrollView, TwoFingersDoNotPanAndEndTheMovement) {
  auto& touch = input.AddDevice(Engine::Input::DeviceKind::Touchscreen);
  input.SetTouch(touch, 0, true, {500, 900});
  input.SetTouch(touch, 1, true, {600, 900});
  // The touches set above are counted by the view once a tick has run.
  runtime.Tick();
  ASSERT_EQ(view->CurrentTouchCount(), 2);
  EXPECT_TRUE(view->IsPinchZooming());
  EXPECT_EQ(view->MultiTouchPosition(), (Vector2{550, 900}));
  content->SetAnchoredPosition({-500, 300});
  auto data = Pointer(0, {500, 900});
  view->OnBeginDrag(data);
  // A pan of 200 to the left would put the content at x = -700.
  data.position = {300, 900};
  view->OnDrag(data);
  ExpectAt({-500, 300}, "not panned");
  view->SetVelocity({10, 10});
  view->OnEndDrag(data);
  EXPECT_EQ(view->Velocity(), (Vector2{0, 0}));
}

// Adds a graph manager on the viewport and a zoom on the content to the scroll view. SetUp ends
// with a tick, after which the start scale is in place.
class ZoomTest : public ScrollView {
 protected:
  Engine::Ref<Zoom> zoom;
  GraphManager* manager = nullptr;
  void SetUp() override {
    ScrollView::SetUp();
    manager = view->Owner().AddComponent<GraphManager>().get();
    zoom = content->Owner().AddComponent<Zoom>();
    zoom->contentRectTransform = content;
    runtime.Tick();
  }
  float Scale() const { return content->Owner().LocalTransform().LocalScale.x; }
};

// Each step multiplies the scale by 1 + direction x 0.6. Upwards that is 1.6: 0.6, 0.96, then
// 1.536, held at 1.2. The second case goes on from there with 0.46 and reaches 0.1 on the fourth
// step; the remaining steps must not leave the limit. The pick distance follows as 15 x scale.
TEST_F(ZoomTest, StartsAtItsStartScaleAndStaysWithinItsLimits) {
  EXPECT_FLOAT_EQ(Scale(), 0.6f);
  struct Case {
    float direction;
    int steps;
    float scale, pick;
  };
  for (Case c : {Case{1, 20, 1.2f, 18}, Case{-0.9f, 20, 0.1f, 1.5f}}) {
    for (int i = 0; i < c.steps; ++i) zoom->EvaluateZoom(c.direction, 0.6f);
    EXPECT_FLOAT_EQ(Scale(), c.scale);
    EXPECT_FLOAT_EQ(content->Owner().LocalTransform().LocalScale.y, c.scale);
    EXPECT_FLOAT_EQ(manager->connectionDetectionDistance, c.pick);
  }
  // 1 - 1000 would make the factor negative; it is held at 0.01, and the resulting 0.001 is then
  // raised to the lower limit of 0.1.
  zoom->EvaluateZoom(-1000, 1);  // the factor never drops below 0.01
  EXPECT_FLOAT_EQ(Scale(), 0.1f);
}

TEST_F(ZoomTest, TheWheelCountsOnlyOverTheViewAndIsLimitedPerFrame) {
  auto& mouse = input.AddDevice(Engine::Input::DeviceKind::Mouse);
  Engine::PointerEventData data;
  struct Case {
    bool over;
    float wheel, scale;
  };
  // 10 counts as 3, a direction of 0.3: 0.6 x (1 + 0.3 x 0.6).
  for (Case c : {Case{false, 10, 0.6f}, Case{true, 0.005f, 0.6f}, Case{true, 10, 0.6f * 1.18f}}) {
    // Each case starts from the same scale, so its expected value does not depend on the one
    // before.
    content->Owner().LocalTransform().LocalScale = {0.6f, 0.6f, 0.6f};
    if (c.over) zoom->OnPointerEnter(data);
    else zoom->OnPointerExit(data);
    input.SetVector(mouse, "scroll", {0, c.wheel});
    runtime.Tick();
    EXPECT_NEAR(Scale(), c.scale, 1e-5) << c.wheel << " over " << c.over;
  }
}

// A pixel of change in the fingers' distance counts as 0.001. Going from 100 to 500 apart gives
// 0.4, clamped to 0.25, and 0.25 x 0.6 is the 15 percent.
TEST_F(ZoomTest, APinchScalesByAtMostFifteenPercentAFrame) {
  auto& touch = input.AddDevice(Engine::Input::DeviceKind::Touchscreen);
  input.SetTouch(touch, 0, true, {500, 900});
  input.SetTouch(touch, 1, true, {600, 900});
  runtime.Tick();
  EXPECT_TRUE(zoom->IsZooming);
  EXPECT_FLOAT_EQ(Scale(), 0.6f);               // fingers just down: no movement yet
  input.SetTouch(touch, 1, true, {1000, 900});  // 400 px apart more: clamped to 0.25
  runtime.Tick();
  EXPECT_NEAR(Scale(), 0.6f * 1.15f, 1e-5);
  input.SetTouch(touch, 1, true, {1000.05f, 900});  // a change of 0.0005: pinching, no zoom
  runtime.Tick();
  EXPECT_TRUE(zoom->IsZooming);
  EXPECT_NEAR(Scale(), 0.6f * 1.15f, 1e-5);
  // With one finger left there is no distance to measure, and the next tick ends the pinch.
  input.SetTouch(touch, 1, false, {1000, 900});
  runtime.Tick();
  EXPECT_FALSE(zoom->IsZooming);
}

TEST(ZoomWithoutContent, LogsOnceAndDoesNothing) {
  Engine::Runtime runtime;
  TestSupport::LogCapture log;
  auto object = Engine::GameObject::Create("Zoom");
  auto zoom = object->AddComponent<Zoom>();
  runtime.Tick();
  EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "contentRectTransform is NULL!"));
  // Nothing is checked after this call: it has to return without touching the content that was
  // never set.
  zoom->EvaluateZoom(1, 1);
}

}  // namespace
