/*
 * Drives screens through the UI manager's registry on a virtual clock and checks sorting orders,
 * fades, modal focus and closing. Each test makes screens that register as they wake, ticks the
 * runtime so that their first-frame Show runs, then calls the screen or the manager and reads the
 * canvas, the canvas group or the registry. The registry, its order counter and the stack of modal
 * screens are reached through static calls, so tests compare with a starting value or empty the
 * registry themselves.
 */
#include "core/pools/ReturnToPool.h"
#include "core/ui/UIManager.h"
#include "engine/kernel/Runtime.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

using namespace Engine;
using namespace Halfday;

namespace {

// Counts the hook calls, so a test can tell that a screen was opened or made modal without looking
// at its visuals.
class TestScreen : public BaseUI {
  HALFDAY_COMPONENT(TestScreen, "Tests.TestScreen")
 public:
  int opens = 0, forceFocused = 0;
  void Open() override { ++opens; }
  void OnForceFocus() override { ++forceFocused; }
};

struct UIManagerTest : ::testing::Test {
  // Declared before the runtime, so it is built first and destroyed last.
  TestSupport::LogCapture log;
  Runtime runtime;

  // An object with a canvas and a canvas group, then the screen (which wakes and registers).
  Ref<TestScreen> MakeScreen(const std::string& name, const Ref<GameObject>& parent = nullptr) {
    auto o = GameObject::Create(name, parent);
    o->AddComponent<Canvas>();
    o->AddComponent<CanvasGroup>();
    return o->AddComponent<TestScreen>();
  }
  // The pair is raycast blocking first, then interactable; the (true, false) expected further down
  // depends on that order.
  static std::pair<bool, bool> Input(const Ref<TestScreen>& s) {
    return {s->CanvasGroup()->BlocksRaycasts(), s->CanvasGroup()->Interactable()};
  }
};

TEST_F(UIManagerTest, SortingOrdersGrowAndRestartWhenTheRegistryEmpties) {
  // Read rather than assumed to be fixed, since registering and showing both advance the counter.
  // From a start of 1, a would get 2 on waking and 3 on its first Show, and b would get 4.
  int start = UIManager::SortingOrderCounter();
  auto a = MakeScreen("a");
  EXPECT_EQ(a->Canvas()->SortingOrder(), start + 1);
  runtime.Tick();  // first frame: Show(0) takes the next order
  EXPECT_EQ(a->Canvas()->SortingOrder(), start + 2);
  auto b = MakeScreen("b");
  EXPECT_EQ(b->Canvas()->SortingOrder(), start + 3);
  UIManager::Unregister(*a);
  UIManager::Unregister(*b);
  // With the last screen gone the counter is back at 1, and as it is advanced before use, c
  // receives 2.
  EXPECT_EQ(UIManager::SortingOrderCounter(), 1);
  auto c = MakeScreen("c");
  EXPECT_EQ(c->Canvas()->SortingOrder(), 2);
}

TEST_F(UIManagerTest, ShowFadesInAndPublishesAndHideTakesInputAway) {
  auto s = MakeScreen("s");
  runtime.Tick();
  std::vector<bool> shown;
  DisposableList subs;
  // Subscribed after the first frame, so the list holds only what the calls below publish.
  s->OnShow.Subscribe([&](bool v) { shown.push_back(v); }).AddTo(subs);
  s->Hide(0.5f);
  EXPECT_EQ(Input(s), std::make_pair(false, false));
  // 40 frames of 0.025 s make one second, twice the fade, so the tween has surely ended.
  runtime.TickFrames(40, 0.025);
  EXPECT_FLOAT_EQ(s->CanvasGroup()->Alpha(), 0.0f);
  s->Show(0.5f);
  s->Hide(0.5f);  // kills the show: its completion never comes
  s->Show(0.5f);
  runtime.TickFrames(40, 0.025);
  EXPECT_FLOAT_EQ(s->CanvasGroup()->Alpha(), 1.0f);
  // Four calls but two values: the middle Show and Hide are each cut short by the next call, and
  // only a fade that completes publishes.
  EXPECT_EQ(shown, (std::vector<bool>{false, true}));
  EXPECT_EQ(Input(s), std::make_pair(true, true));
}

TEST_F(UIManagerTest, NestedForceFocusesRestoreExactlyAndLateScreensGetNoInput) {
  auto a = MakeScreen("a");
  auto b = MakeScreen("b");
  auto c = MakeScreen("c");
  runtime.Tick();
  c->CanvasGroup()->SetInteractable(false);  // a distinct starting state to restore
  auto manager = UIManager::Instance();
  manager->ForceFocusPanel(*b);
  EXPECT_EQ(UIManager::ForceFocusUI(), b.get());
  EXPECT_EQ(b->forceFocused, 1);
  EXPECT_EQ(Input(a), std::make_pair(false, false));
  EXPECT_EQ(Input(b), std::make_pair(true, true));
  // The second modal screen stacks on the first: b loses its input but stays underneath, to be
  // returned to.
  manager->ForceFocusPanel(*c);
  EXPECT_EQ(Input(b), std::make_pair(false, false));

  auto late = MakeScreen("late");
  late->CanvasGroup()->SetBlocksRaycasts(false);  // screens come without input from their scene data
  late->CanvasGroup()->SetInteractable(false);
  runtime.Tick();  // its first-frame Show runs while c is modal: it gets none
  EXPECT_EQ(Input(late), std::make_pair(false, false));

  // Undoes one level only. c falls back to the blocked state that b's focus gave it, not to the
  // state it had at the start.
  manager->ResetFocusPanel();
  EXPECT_EQ(UIManager::ForceFocusUI(), b.get());
  EXPECT_EQ(Input(b), std::make_pair(true, true));
  EXPECT_EQ(Input(c), std::make_pair(false, false));
  manager->ResetFocusPanel();
  EXPECT_EQ(UIManager::ForceFocusUI(), nullptr);
  EXPECT_EQ(Input(a), std::make_pair(true, true));
  // Raycasts on and interactable off is what c had before the first focus, so the restore gives
  // back saved values and does not simply switch both on.
  EXPECT_EQ(Input(c), std::make_pair(true, false));
  EXPECT_EQ(Input(late), std::make_pair(false, false));  // not saved, so not given back
}

TEST_F(UIManagerTest, ADestroyedModalScreenDropsOutAtTheNextChange) {
  auto a = MakeScreen("a");
  auto b = MakeScreen("b");
  auto manager = UIManager::Instance();
  manager->ForceFocusPanel(*a);
  manager->ForceFocusPanel(*b);
  // Destroyed at once, without a tick, so the manager is left holding a dead screen on top of its
  // stack until the next clean-up.
  GameObject::DestroyImmediate(b->OwnerRef());
  MakeScreen("c");  // a registry change runs the clean-up
  EXPECT_EQ(UIManager::ForceFocusUI(), a.get());
  GameObject::DestroyImmediate(a->OwnerRef());
  UIManager::CleanupUIReferences();
  EXPECT_EQ(UIManager::ForceFocusUI(), nullptr);
}

TEST_F(UIManagerTest, CloseReturnsToThePoolAndDisposeDestroysThePooledObjectAbove) {
  auto pooled = GameObject::Create("PooledPopup");
  // Set up with no pool: the component only marks this object as the one that a Dispose further
  // down the hierarchy must find.
  pooled->AddComponent<ReturnToPool>()->Setup(pooled, nullptr);
  auto inner = MakeScreen("inner", pooled);
  runtime.Tick();
  auto pooledScreen = MakeScreen("pooledScreen");
  auto pool = std::make_shared<ObjectPool>(
      ObjectPool::Hooks{[] { return Ref<GameObject>(); }, [](auto& o) { o->SetActive(true); },
                        [](auto& o) { o->SetActive(false); }, [](auto& o) { GameObject::Destroy(o); }},
      true, 10, 10);
  pooledScreen->Owner().AddComponent<ReturnToPool>()->Setup(pooledScreen->OwnerRef(), pool);
  // Taken just before the close, so that only the Open caused by the round trip through the pool
  // is counted.
  int opens = pooledScreen->opens;
  pooledScreen->Close();
  EXPECT_FALSE(pooledScreen->Owner().ActiveSelf());
  EXPECT_TRUE(UIManager::IsValidUI(pooledScreen.get()));
  // The pool's create hook returns an empty Ref, so getting this very object proves that Close put
  // it back.
  EXPECT_EQ(pool->Get(), pooledScreen->OwnerRef());
  EXPECT_EQ(pooledScreen->opens, opens + 1);

  inner->Dispose();
  EXPECT_TRUE(log.Contains(LogLevel::Info, "Has Component in Parent"));
  // The destruction is checked after a frame; the whole pooled parent goes, not just the inner
  // screen.
  runtime.Tick();
  EXPECT_FALSE(Alive(pooled));

  auto plain = MakeScreen("plain");
  plain->Close();  // no pool: destroyed
  runtime.Tick();
  EXPECT_FALSE(Alive(plain));
  UIManager::CleanupUIReferences();
  for (auto& s : UIManager::Instance()->UICollection()) EXPECT_NE(s, plain);
}

}  // namespace
