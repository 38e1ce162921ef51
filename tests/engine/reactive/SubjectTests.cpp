/*
 * Pins down the delivery rules of Subject, Disposable, ReactiveProperty and BehaviorSubject.
 * Handlers append a label and the value to a journal, so one comparison checks both who heard a
 * value and in which order. Several handlers change the stream while it is delivering, by
 * disposing, subscribing, publishing again or destroying the subject. Handler exceptions are
 * caught by the stream and show up in the captured log instead of reaching the publisher.
 */
#include "engine/reactive/Reactive.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using namespace Engine;

namespace {

using Journal = std::vector<std::string>;

// Builds a handler that writes label and value, so "a" hearing 1 adds "a1". The label is copied,
// but the journal is held by reference and must outlive every delivery.
auto Record(Journal& journal, std::string label) {
  return [&journal, label](int v) { journal.push_back(label + std::to_string(v)); };
}

TEST(SubjectTest, DeliversInSubscriptionOrderWithoutReplay) {
  Subject<int> s("OnThing");
  Journal j;
  // The returned handle is dropped and the subscription stays active: letting go of a Disposable
  // does not dispose it.
  s.Subscribe(Record(j, "a"));
  s.Subscribe(Record(j, "b"));
  s.OnNext(1);
  s.Subscribe(Record(j, "c"));  // hears nothing of 1
  EXPECT_EQ(j, (Journal{"a1", "b1"}));
  s.OnNext(2);
  s.OnNext(2);  // no deduplication
  EXPECT_EQ(j, (Journal{"a1", "b1", "a2", "b2", "c2", "a2", "b2", "c2"}));
}

TEST(SubjectTest, DeliversToASnapshotOfTheSubscribers) {
  Subject<int> s;
  Journal j;
  // Declared before the handlers that capture them by reference, and assigned once Subscribe
  // returns. The handlers use them only during OnNext, when both are set.
  Disposable b, c;
  s.Subscribe([&](int v) {
    j.push_back("a" + std::to_string(v));
    if (v == 1) {
      b.Dispose();                       // not reached yet: skipped
      s.Subscribe(Record(j, "late"));    // added during delivery: hears the next value
    }
  });
  b = s.Subscribe(Record(j, "b"));
  c = s.Subscribe([&](int v) {
    j.push_back("c" + std::to_string(v));
    c.Dispose();  // a handler may end its own subscription while it runs
  });
  s.OnNext(1);
  EXPECT_EQ(j, (Journal{"a1", "c1"}));
  s.OnNext(2);
  // For 2 only the first handler and the late one remain, since b and c were disposed while 1 was
  // being delivered.
  EXPECT_EQ(j, (Journal{"a1", "c1", "a2", "late2"}));
  EXPECT_EQ(s.ObserverCount(), 2u);
}

TEST(SubjectTest, NestedPublishingDeliversInsideTheOuterDelivery) {
  Subject<int> outer("Outer");
  Subject<int> inner("Inner");
  Journal j;
  outer.Subscribe([&](int v) {
    j.push_back("o1:" + std::to_string(v));
    if (v == 1) {
      inner.OnNext(10);
      outer.OnNext(2);  // re-entrant on the same stream
    }
  });
  outer.Subscribe(Record(j, "o2:"));
  inner.Subscribe(Record(j, "i:"));
  outer.OnNext(1);
  // Both inner calls finish before the outer one moves on, so "o2:" hears 2 before it hears 1.
  EXPECT_EQ(j, (Journal{"o1:1", "i:10", "o1:2", "o2:2", "o2:1"}));
}

TEST(SubjectTest, AThrowingHandlerIsLoggedWithTheStreamNameAndDeliveryGoesOn) {
  TestSupport::LogCapture log;
  Subject<int> s("OnEndOfDay");
  Journal j;
  s.Subscribe(Record(j, "a"));
  s.Subscribe([](int) { throw std::runtime_error("broken handler"); });
  s.Subscribe(Record(j, "c"));
  s.OnNext(1);
  s.OnNext(2);
  EXPECT_EQ(j, (Journal{"a1", "c1", "a2", "c2"}));
  // One error for each OnNext: a handler that throws stays subscribed and is called again for the
  // next value.
  EXPECT_EQ(log.Count(LogLevel::Error), 2);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "OnEndOfDay"));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "broken handler"));
}

TEST(SubjectTest, CompletionTellsEverySubscriberEndsTheStreamAndReachesLateSubscribers) {
  Subject<int> s;
  Journal j;
  s.Subscribe(Record(j, "a"), [&] { j.push_back("a:done"); });
  s.Subscribe(Record(j, "b"), [&] { j.push_back("b:done"); });
  s.OnNext(1);
  s.OnCompleted();
  // Completing twice must not repeat the callbacks, and the value published afterwards is dropped.
  s.OnCompleted();
  s.OnNext(2);
  // Subscribing to a completed stream calls the completion handler at once and returns a handle
  // that is already disposed.
  Disposable late = s.Subscribe(Record(j, "c"), [&] { j.push_back("c:done"); });
  EXPECT_EQ(j, (Journal{"a1", "b1", "a:done", "b:done", "c:done"}));
  EXPECT_TRUE(s.IsCompleted());
  EXPECT_EQ(s.ObserverCount(), 0u);
  EXPECT_TRUE(late.IsDisposed());
}

TEST(SubjectTest, ASubjectDestroyedByItsOwnHandlerFinishesTheDelivery) {
  auto s = std::make_unique<Subject<int>>("Doomed");
  Journal j;
  s->Subscribe([&](int v) {
    j.push_back("a" + std::to_string(v));
    // Frees the subject while its own OnNext is still running. Delivery must therefore not depend
    // on the Subject object after a handler returns; b still has to receive 1.
    s.reset();
  });
  Disposable b = s->Subscribe(Record(j, "b"));
  s->OnNext(1);
  EXPECT_EQ(j, (Journal{"a1", "b1"}));
  b.Dispose();  // its subject is gone: nothing to do
  EXPECT_TRUE(b.IsDisposed());
}

TEST(SubjectTest, DisposeIsIdempotentAndSharedByCopies) {
  int ended = 0;
  Disposable d([&] { ++ended; });
  // A copy refers to the same state, so disposing either one marks both and the action runs once.
  Disposable copy = d;
  EXPECT_FALSE(copy.IsDisposed());
  copy.Dispose();
  d.Dispose();
  copy.Dispose();
  EXPECT_EQ(ended, 1);
  EXPECT_TRUE(d.IsDisposed());
  // A default Disposable has nothing to end and counts as disposed from the start.
  EXPECT_TRUE(Disposable().IsDisposed());
}

TEST(SubjectTest, UnitStreamsTakeHandlersWithOrWithoutTheValue) {
  Subject<Unit> s("OnGameStart");
  int heard = 0;
  s.Subscribe([&] { ++heard; });
  s.Subscribe([&](Unit) { ++heard; });
  s.OnNext();
  EXPECT_EQ(heard, 2);

  ButtonClickStream click;
  EXPECT_EQ(click.Name(), "OnClick");
  click.Subscribe([&] { heard += 10; });
  click.Click();
  // The two unit handlers left 2, and the click adds 10.
  EXPECT_EQ(heard, 12);
}

TEST(ReactivePropertyTest, ReplaysTheCurrentValueAndPublishesOnlyChanges) {
  ReactiveProperty<int> p(5, "CellSize");
  Journal j;
  p.Subscribe(Record(j, "a"));
  EXPECT_EQ(j, (Journal{"a5"}));
  // Equal to the current value, so nothing is published; the next call, with 6, is.
  p.SetValue(5);
  p.SetValue(6);
  p.Subscribe(Record(j, "b"));
  p.SetValue(7);
  EXPECT_EQ(j, (Journal{"a5", "a6", "b6", "a7", "b7"}));
  EXPECT_EQ(p.Value(), 7);
}

TEST(ReactivePropertyTest, BehaviorSubjectPublishesEveryValueAndLogsAThrowingReplay) {
  TestSupport::LogCapture log;
  BehaviorSubject<std::string> s("Title", "Language");
  std::vector<std::string> heard;
  s.Subscribe([](const std::string&) { throw std::runtime_error("bad replay"); });
  s.Subscribe([&](const std::string& v) { heard.push_back(v); });
  s.OnNext("Title");
  EXPECT_EQ(heard, (std::vector<std::string>{"Title", "Title"}));
  // The throwing handler fails once on the replay and once on OnNext, so an exception during the
  // replay does not cancel its subscription.
  EXPECT_EQ(log.Count(LogLevel::Error), 2);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "Language"));
}

}  // namespace
