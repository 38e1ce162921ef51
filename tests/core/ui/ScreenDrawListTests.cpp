// A screen through its whole life with the UI drawing headless: the draw list and raycasts
// show what a player would see.
#include "core/pools/ObjectPool.h"
#include "core/pools/ReturnToPool.h"
#include "core/ui/UIManager.h"
#include "engine/kernel/Runtime.h"
#include "engine/render/NullRenderer.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/UISystem.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

using namespace Engine;
using namespace Halfday;

namespace {

class PanelScreen : public BaseUI {
  HALFDAY_COMPONENT(PanelScreen, "Tests.PanelScreen")
};

struct ScreenDrawListTest : ::testing::Test {
  TestSupport::LogCapture log;
  Runtime runtime;
  NullRenderer renderer{400, 300};
  UISystem ui{runtime, &renderer};
  Ref<EventSystem> events = GameObject::Create("EventSystem")->AddComponent<EventSystem>();

  // A full-screen screen whose panel is one image of the given red level.
  Ref<PanelScreen> MakeScreen(const std::string& name, std::uint8_t red) {
    auto o = GameObject::Create(name);
    RectTransform::Ensure(*o);
    o->AddComponent<Canvas>();
    o->AddComponent<GraphicRaycaster>();
    o->AddComponent<CanvasGroup>();
    auto panel = GameObject::Create(name + "Panel", o);
    RectTransform::Ensure(*panel)->Stretch();
    panel->AddComponent<Image>()->SetColor({red / 255.0f, 0, 0, 1});
    return o->AddComponent<PanelScreen>();
  }
  // The red and alpha of every quad drawn, bottom first.
  std::vector<std::pair<int, int>> Quads() {
    std::vector<std::pair<int, int>> out;
    const DrawList& list = renderer.Frame().at(0);
    for (std::size_t i = 0; i < list.Vertices().size(); i += 4)
      out.emplace_back(list.Vertices()[i].color.r, list.Vertices()[i].color.a);
    return out;
  }
  std::string Hit(Vector2 p) {
    auto hits = events->RaycastAll(p);
    return hits.empty() ? "" : hits.front().gameObject->Name();
  }
};

TEST_F(ScreenDrawListTest, ShownFadedFocusedModalAndClosedToItsPool) {
  auto a = MakeScreen("A", 100);
  auto b = MakeScreen("B", 200);
  runtime.Tick();  // both show on their first frame; B registered later, so on top
  runtime.Tick();
  EXPECT_EQ(Quads(), (std::vector<std::pair<int, int>>{{100, 255}, {200, 255}}));
  EXPECT_EQ(Hit({10, 10}), "BPanel");

  // Focus brings A to the top of the draw order.
  a->Focus();
  runtime.Tick();
  EXPECT_EQ(Quads(), (std::vector<std::pair<int, int>>{{200, 255}, {100, 255}}));

  // Modal B: only B takes input, though A draws above it.
  UIManager::Instance()->ForceFocusPanel(*b);
  EXPECT_EQ(Hit({10, 10}), "BPanel");
  UIManager::Instance()->ResetFocusPanel();
  EXPECT_EQ(Hit({10, 10}), "APanel");

  // A fades out over half a second: half-way it is translucent, then gone from the list.
  a->Hide(0.5f);
  runtime.TickFrames(15, 0.02);
  auto quads = Quads();
  ASSERT_EQ(quads.size(), 2u);
  EXPECT_GT(quads[1].second, 0);
  EXPECT_LT(quads[1].second, 255);
  runtime.TickFrames(20, 0.02);
  EXPECT_EQ(Quads(), (std::vector<std::pair<int, int>>{{200, 255}}));
  EXPECT_EQ(Hit({10, 10}), "BPanel");

  // B closes back to its pool: inactive, still registered, not drawn.
  auto pool = std::make_shared<ObjectPool>(
      ObjectPool::Hooks{[] { return Ref<GameObject>(); }, [](auto& o) { o->SetActive(true); },
                        [](auto& o) { o->SetActive(false); }, [](auto& o) { GameObject::Destroy(o); }},
      true, 10, 10);
  b->Owner().AddComponent<ReturnToPool>()->Setup(b->OwnerRef(), pool);
  b->Close();
  runtime.Tick();
  ASSERT_EQ(renderer.Frame().size(), 1u);
  EXPECT_TRUE(renderer.Frame()[0].Vertices().empty());
  EXPECT_TRUE(UIManager::IsValidUI(b.get()));
  EXPECT_EQ(pool->Get(), b->OwnerRef());
  runtime.Tick();
  EXPECT_EQ(Quads(), (std::vector<std::pair<int, int>>{{200, 255}}));
}

}  // namespace
