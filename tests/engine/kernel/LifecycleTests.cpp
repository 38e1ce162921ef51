/*
 * Drives game objects and recording components through a real runtime and compares the exact order
 * of their callbacks with an expected journal. The fixture wires a probe to the shared journal and
 * attaches it; a test then activates, disables, destroys, throws or shuts down, mostly stepping
 * frames with Tick. Several tests clear the journal after a warm-up frame, so that the expectation
 * holds just what the tested step caused. The last two leave the journal aside: one checks world
 * positions under reparenting, the other the version counts and subtree stamps that changes move.
 */
#include "engine/kernel/Runtime.h"
#include "tests/engine/kernel/Probe.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <functional>
#include <utility>

using namespace Engine;
using TestSupport::Journal;
using TestSupport::Probe;

namespace {

// Members are destroyed in reverse order, so the log capture, declared first, is in place before
// the runtime starts and is still there when the runtime is torn down.
struct LifecycleTest : ::testing::Test {
  TestSupport::LogCapture log;
  Journal journal;  // outlives the runtime, whose teardown still records
  Runtime runtime;

  // The label and journal must be set before AttachComponent: on an active object, wake and enable
  // run inside that call, and set later they would miss the journal.
  Ref<Probe> AddProbe(const Ref<GameObject>& o, const std::string& label) {
    auto p = std::make_shared<Probe>();
    p->label = label;
    p->journal = &journal;
    o->AttachComponent(p);
    return p;
  }
};

TEST_F(LifecycleTest, AddComponentWakesAndEnablesInsideTheCallAndFirstFrameComesNextUpdate) {
  auto o = GameObject::Create("o");
  AddProbe(o, "a");
  EXPECT_EQ(journal, (Journal{"a:wake", "a:enable"}));
  runtime.Tick();
  EXPECT_EQ(journal, (Journal{"a:wake", "a:enable", "a:first", "a:update"}));
}

TEST_F(LifecycleTest, InactiveObjectRunsNothingUntilActivatedParentFirstDepthFirst) {
  auto root = GameObject::Create("root");
  root->SetActive(false);
  auto child = GameObject::Create("child", root);
  auto grandchild = GameObject::Create("grandchild", child);
  auto sibling = GameObject::Create("sibling", root);
  // The attach order differs from the expected one, with g before c, so the result can come from
  // the walk over the hierarchy but not from the order of attaching.
  AddProbe(root, "r1");
  AddProbe(grandchild, "g");
  AddProbe(child, "c");
  AddProbe(sibling, "s");
  AddProbe(root, "r2");
  EXPECT_TRUE(journal.empty());
  // An object finishes its own components in attach order, wake and enable paired per component,
  // before its children start. The child's subtree ends before the sibling begins, which gives r1,
  // r2, c, g, s.
  root->SetActive(true);
  EXPECT_EQ(journal, (Journal{"r1:wake", "r1:enable", "r2:wake", "r2:enable", "c:wake", "c:enable", "g:wake",
                              "g:enable", "s:wake", "s:enable"}));
}

TEST_F(LifecycleTest, DisabledComponentWakesButIsNotEnabled) {
  auto o = GameObject::Create("o");
  o->SetActive(false);
  auto p = std::make_shared<Probe>();
  p->label = "p";
  p->journal = &journal;
  // Switched off before it is attached, so the component is already disabled when the object
  // becomes active: wake still runs, but enable, first frame and update are held back.
  p->SetEnabled(false);
  o->AttachComponent(p);
  o->SetActive(true);
  runtime.Tick();
  EXPECT_EQ(journal, (Journal{"p:wake"}));
  // Enabling sends no second wake. The first frame that was held back comes in the next Tick, just
  // ahead of the update.
  p->SetEnabled(true);
  runtime.Tick();
  EXPECT_EQ(journal, (Journal{"p:wake", "p:enable", "p:first", "p:update"}));
}

TEST_F(LifecycleTest, DestroyIsDeferredToTheEndOfTheFrame) {
  auto o = GameObject::Create("o");
  auto p = AddProbe(o, "p");
  runtime.Tick();
  journal.clear();
  // Destroying from inside Update leaves the object whole until the updates are over; disable and
  // destroy follow within the same Tick.
  p->onUpdate = [&](Probe&) { GameObject::Destroy(o); };
  runtime.Tick();
  EXPECT_EQ(journal, (Journal{"p:update", "p:disable", "p:destroy"}));
  EXPECT_FALSE(Alive(o));
  EXPECT_FALSE(Alive(p));
  // The test's own reference keeps the C++ object in memory, so IsSet stays true while Alive is
  // already false. Code that holds references has to ask the right one of the two.
  EXPECT_TRUE(IsSet(p));
  EXPECT_EQ(p->label, "p");  // plain fields stay readable
  journal.clear();
  runtime.Tick();
  EXPECT_TRUE(journal.empty());
}

TEST_F(LifecycleTest, CallsOnADestroyedObjectLogAnErrorAndDoNothing) {
  auto o = GameObject::Create("gone");
  GameObject::DestroyImmediate(o);
  // The reference held here still points at valid memory, so these calls reach a destroyed object
  // and not a dangling pointer. AddComponent reports the refusal by returning null.
  o->SetActive(false);
  EXPECT_EQ(o->AddComponent<Probe>(), nullptr);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "destroyed object 'gone'"));
}

TEST_F(LifecycleTest, ComponentDisabledBeforeItsFirstFrameGetsItOnlyWhenEnabledAgain) {
  auto o = GameObject::Create("o");
  auto p = AddProbe(o, "p");
  // Enable already ran inside AddProbe, so this sends the matching disable, and the Tick below
  // finds the component off with its first frame still owed.
  p->SetEnabled(false);
  runtime.Tick();
  EXPECT_EQ(journal, (Journal{"p:wake", "p:enable", "p:disable"}));
  p->SetEnabled(true);
  runtime.Tick();
  EXPECT_EQ(journal, (Journal{"p:wake", "p:enable", "p:disable", "p:enable", "p:first", "p:update"}));
}

TEST_F(LifecycleTest, ComponentAddedDuringUpdateStartsNextFrame) {
  auto o = GameObject::Create("o");
  auto a = AddProbe(o, "a");
  runtime.Tick();
  journal.clear();
  a->onUpdate = [&](Probe& self) {
    self.onUpdate = nullptr;
    AddProbe(o, "b");
  };
  runtime.Tick();
  EXPECT_EQ(journal, (Journal{"a:update", "b:wake", "b:enable"}));
  journal.clear();
  runtime.Tick();
  // Pending first frames run ahead of the updates, so b:first precedes a:update although b was
  // attached later.
  EXPECT_EQ(journal, (Journal{"b:first", "a:update", "b:update"}));
}

TEST_F(LifecycleTest, ExceptionInACallbackIsLoggedAndOthersStillRun) {
  auto o = GameObject::Create("o");
  auto a = AddProbe(o, "a");
  AddProbe(o, "b");
  runtime.Tick();
  journal.clear();
  // The probe records before it calls onUpdate, so a:update is in the journal even though the
  // callback throws.
  a->onUpdate = [](Probe&) { throw std::runtime_error("boom"); };
  runtime.Tick();
  EXPECT_EQ(journal, (Journal{"a:update", "b:update"}));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "Tests.Probe.Update: boom"));
}

TEST_F(LifecycleTest, ThrowingFrameHookIsLoggedByNameAndTheFrameGoesOn) {
  // One case throws a standard exception, whose text must appear in the log; the other throws an
  // int, which carries no text and needs a message of its own.
  struct Case {
    std::function<void()> thrower;
    std::string logged;
  };
  const std::vector<Case> cases = {
      {[] { throw std::runtime_error("boom"); }, "Exception in frame hook UpdateTweens: boom"},
      {[] { throw 42; }, "Unknown exception in frame hook UpdateTweens"},
  };
  auto o = GameObject::Create("o");
  AddProbe(o, "a");
  runtime.Tick();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.logged);
    journal.clear();
    log.Clear();
    // The thrower is added first, so the hook after it at the same stage and the one at the Render
    // stage both show that the frame went on.
    int thrower = runtime.AddHook(FrameHook::UpdateTweens, c.thrower);
    int after = runtime.AddHook(FrameHook::UpdateTweens, [&] { journal.push_back("hook:after"); });
    int render = runtime.AddHook(FrameHook::Render, [&] { journal.push_back("hook:render"); });
    runtime.Tick();
    EXPECT_EQ(journal, (Journal{"a:update", "hook:after", "hook:render"}));
    EXPECT_TRUE(log.Contains(LogLevel::Error, c.logged));
    EXPECT_EQ(log.Count(LogLevel::Error), 1);
    // Both cases share one runtime. A thrower left over from the first round would log again in
    // the second, making two errors where one is expected.
    for (int id : {thrower, after, render}) runtime.RemoveHook(id);
  }
}

TEST_F(LifecycleTest, ShutdownSendsQuitThenTearsDownObjectsMadeDuringTeardown) {
  auto o = GameObject::Create("o");
  auto p = AddProbe(o, "p");
  Ref<GameObject> late;
  p->onWake = nullptr;
  // Makes a new object while its owner is being destroyed, which a teardown that walks just the
  // objects present at its start would miss. Both pointers must be set before Shutdown, because
  // OnDestroy uses them unchecked.
  struct MakesOnDestroy : Component {
    Ref<GameObject>* late;
    Journal* journal;
    void OnDestroy() override {
      *late = GameObject::Create("late");
      auto q = std::make_shared<Probe>();
      q->label = "late";
      q->journal = journal;
      (*late)->AttachComponent(q);
    }
  };
  auto m = o->AddComponent<MakesOnDestroy>();
  m->late = &late;
  m->journal = &journal;
  journal.clear();
  runtime.Shutdown();
  // The late object did not exist when quit was sent, so it has no quit entry, yet it still gets a
  // full disable and destroy.
  EXPECT_EQ(journal, (Journal{"p:quit", "p:disable", "p:destroy", "late:wake", "late:enable", "late:disable",
                              "late:destroy"}));
  EXPECT_FALSE(Alive(late));
}

TEST(Transform, WorldPositionFollowsParentAndSetParentKeepsItWhenAsked) {
  Runtime runtime;
  auto parent = GameObject::Create("parent");
  parent->LocalTransform().LocalPosition = {10, 0, 0};
  parent->LocalTransform().LocalScale = {2, 2, 2};
  auto child = GameObject::Create("child", parent);
  child->LocalTransform().LocalPosition = {1, 1, 0};
  // The parent's scale applies before its position is added: 10 + 2 * 1 = 12 and 0 + 2 * 1 = 2.
  EXPECT_EQ(child->Position(), (Vector3{12, 2, 0}));

  auto other = GameObject::Create("other");
  child->SetParent(other, true);
  EXPECT_EQ(child->Position(), (Vector3{12, 2, 0}));
  // The old parent doubled the child's size and the new one does not scale, so keeping the world
  // result moves the 2 into the local scale.
  EXPECT_EQ(child->LocalTransform().LocalScale, (Vector3{2, 2, 2}));
  child->SetParent(parent, false);
  // Without keeping, the local values carry over untouched and the world position moves instead,
  // here to 10 + 2 * 12 = 34 and 0 + 2 * 2 = 4.
  EXPECT_EQ(child->LocalTransform().LocalPosition, (Vector3{12, 2, 0}));
  EXPECT_EQ(parent->Children().size(), 1u);
  EXPECT_TRUE(other->Children().empty());
}

// What each change tells the walks that keep a tree: which count moves and whose subtree stamp.
TEST_F(LifecycleTest, ChangesMoveTheHierarchyOrTransformCountAndTheStampsAboveTheWrittenObject) {
  // The root holds a and b, and leaf sits under a. A write to leaf must therefore stamp a and the
  // root but leave b alone.
  struct Objects {
    Ref<GameObject> root, a, leaf, b;
  };
  struct Case {
    const char* name;
    std::function<void(Objects&)> change;
    bool hierarchy, transform;
    bool rootStamp, aStamp, bStamp;  // advanced
  };
  // The read case goes through std::as_const to pick the const LocalTransform, which moves
  // nothing. Moving leaf under b while keeping its place counts as both kinds of change and stamps
  // the new parent and the root, not the old parent.
  const Case cases[] = {
      {"a leaf's transform written", [](Objects& o) { o.leaf->LocalTransform().LocalScale = {2, 2, 2}; }, false, true,
       true, true, false},
      {"a transform only read", [](Objects& o) { (void)std::as_const(*o.leaf).LocalTransform().LocalScale; }, false,
       false, false, false, false},
      {"a world position set", [](Objects& o) { o.b->SetPosition({1, 2, 3}); }, false, true, true, false, true},
      {"an object deactivated", [](Objects& o) { o.b->SetActive(false); }, true, false, false, false, false},
      {"siblings reordered", [](Objects& o) { o.a->SetSiblingIndex(1); }, true, false, false, false, false},
      {"a child created", [](Objects& o) { GameObject::Create("c", o.b); }, true, false, false, false, false},
      {"a component added", [](Objects& o) { o.leaf->AddComponent<Probe>(); }, true, false, false, false, false},
      {"a component disabled", [](Objects& o) { o.a->GetComponent<Probe>()->SetEnabled(false); }, true, false, false,
       false, false},
      {"a leaf moved keeping its place", [](Objects& o) { o.leaf->SetParent(o.b, true); }, true, true, true, false,
       true},
      {"a leaf destroyed", [](Objects& o) { GameObject::DestroyImmediate(o.leaf); }, true, false, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Objects o;
    o.root = GameObject::Create("root");
    o.a = GameObject::Create("a", o.root);
    o.leaf = GameObject::Create("leaf", o.a);
    o.b = GameObject::Create("b", o.root);
    o.a->AddComponent<Probe>();
    // Taken after the tree is built, because building it moves the hierarchy count as well.
    const auto hierarchy = GameObject::HierarchyVersion(), transform = GameObject::TransformVersion();
    const auto root = o.root->SubtreeStamp(), a = o.a->SubtreeStamp(), b = o.b->SubtreeStamp();
    c.change(o);
    // Compares moved or not moved, not by how much, so a change is free to raise a count more than
    // once.
    EXPECT_EQ(GameObject::HierarchyVersion() != hierarchy, c.hierarchy);
    EXPECT_EQ(GameObject::TransformVersion() != transform, c.transform);
    EXPECT_EQ(o.root->SubtreeStamp() != root, c.rootStamp);
    EXPECT_EQ(o.a->SubtreeStamp() != a, c.aStamp);
    EXPECT_EQ(o.b->SubtreeStamp() != b, c.bStamp);
    if (c.rootStamp) {
      // A stamp is a value of the transform count and not a counter of its own, so the root's
      // stamp equals the current count right after a stamped change.
      EXPECT_EQ(o.root->SubtreeStamp(), GameObject::TransformVersion()) << "the newest change";
    }
    // The runtime lives through the whole loop, so the tree is removed to keep the cases from
    // piling up in it.
    GameObject::DestroyImmediate(o.root);
  }
}

}  // namespace
