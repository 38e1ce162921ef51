/*
 * Checks how long a subscription to a Subject lasts once it is tied to a component or to a
 * DisposableList. The fixture's counter goes up once per value for each live subscription, so the
 * tests publish around the owner's end and compare counts. Destroy takes effect when the runtime
 * ticks, while DestroyImmediate ends the bindings on the spot.
 */
#include "engine/kernel/Runtime.h"
#include "engine/reactive/Reactive.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Engine;

namespace {

struct Listener : Component {};

struct LifetimeTest : ::testing::Test {
  Runtime runtime;
  Subject<int> stream{"OnSomething"};
  int heard = 0;

  // Each call adds a separate subscription feeding the same counter. It is bound to nothing yet;
  // callers choose its lifetime with AddTo.
  Disposable Listen() {
    return stream.Subscribe([this](int) { ++heard; });
  }
};

TEST_F(LifetimeTest, BoundSubscriptionOutlivesDisableAndEndsAtDestruction) {
  auto o = GameObject::Create("listener");
  auto listener = o->AddComponent<Listener>();
  Listen().AddTo(listener);

  listener->SetEnabled(false);
  stream.OnNext(1);
  o->SetActive(false);  // pooled objects are deactivated, not destroyed
  stream.OnNext(2);
  EXPECT_EQ(heard, 2);

  GameObject::Destroy(o);
  stream.OnNext(3);  // destruction waits for the end of the frame
  EXPECT_EQ(heard, 3);
  runtime.Tick();
  stream.OnNext(4);
  EXPECT_EQ(heard, 3);
  EXPECT_EQ(stream.ObserverCount(), 0u);
}

TEST_F(LifetimeTest, BindingToADestroyedComponentEndsAtOnceAndAnEarlierDisposeIsKept) {
  auto o = GameObject::Create("listener");
  auto listener = o->AddComponent<Listener>();
  GameObject::DestroyImmediate(o);
  Disposable late = Listen().AddTo(listener);
  EXPECT_TRUE(late.IsDisposed());

  auto other = GameObject::Create("other")->AddComponent<Listener>();
  // AddTo hands back a handle to the bound subscription, so it can be ended before its owner.
  // Destroying the owner later must cope with a binding that is already disposed.
  Disposable early = Listen().AddTo(other);
  early.Dispose();
  stream.OnNext(1);
  GameObject::DestroyImmediate(other->OwnerRef());
  EXPECT_EQ(heard, 0);
}

TEST_F(LifetimeTest, ListClearDisposesInOrderAndStaysUsable) {
  std::vector<std::string> ended;
  DisposableList list;
  Disposable([&] { ended.push_back("first"); }).AddTo(list);
  Disposable([&] { ended.push_back("second"); }).AddTo(list);
  Listen().AddTo(list);
  EXPECT_EQ(list.Count(), 3u);

  list.Clear();
  EXPECT_EQ(ended, (std::vector<std::string>{"first", "second"}));
  EXPECT_TRUE(list.Empty());
  stream.OnNext(1);
  EXPECT_EQ(heard, 0);

  Listen().AddTo(list);  // re-enabled owners subscribe again
  stream.OnNext(2);
  EXPECT_EQ(heard, 1);
  list.Clear();
  // Clearing a list that is already empty has no effect.
  list.Clear();
  stream.OnNext(3);
  EXPECT_EQ(heard, 1);
}

TEST_F(LifetimeTest, AListThatGoesAwayEndsWhatItHolds) {
  {
    DisposableList list;
    Listen().AddTo(list);
    stream.OnNext(1);
  }
  stream.OnNext(2);
  EXPECT_EQ(heard, 1);
}

}  // namespace
