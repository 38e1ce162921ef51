/*
 * Exercises a listener list whose listeners change it, throw or invoke it again while it is
 * delivering. Most listeners push what they heard into a journal, so one comparison shows both who
 * was called and in what order. Together the tests fix these rules: an added listener waits for
 * the next call, a removal counts at once, a removed listener keeps its captures until it has
 * returned, and ids are not reused, even after Clear.
 */
#include "engine/kernel/ListenerList.h"
#include "tests/support/LogCapture.h"

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

using namespace Engine;

namespace {

using Journal = std::vector<std::string>;

struct ListenerListTest : ::testing::Test {
  TestSupport::LogCapture log;
  Journal journal;
  ListenerList<int> list{"OnScore"};

  // Returns the id that Remove needs. The entry is the name with the value joined on, so "a"
  // invoked with 1 records "a1".
  int Record(const std::string& name) {
    return list.Add([this, name](int v) { journal.push_back(name + std::to_string(v)); });
  }
};

TEST_F(ListenerListTest, DeliversInOrderAndAListenerAddedDuringDeliveryHearsOnlyTheNextCall) {
  Record("a");
  list.Add([this](int v) {
    journal.push_back("adder" + std::to_string(v));
    // Without the test for 1, the second call would add another late listener.
    if (v == 1) Record("late");
  });
  Record("b");

  list.Invoke(1);
  EXPECT_EQ(journal, (Journal{"a1", "adder1", "b1"}));
  // The late listener is counted already, although the call that added it passed it over.
  EXPECT_EQ(list.Count(), 4u);

  journal.clear();
  list.Invoke(2);
  EXPECT_EQ(journal, (Journal{"a2", "adder2", "b2", "late2"}));
}

TEST_F(ListenerListTest, AListenerRemovedDuringDeliveryIsSkippedFromThenOn) {
  struct Case {
    const char* what;
    int remover;  // index of the listener that removes, on the first call
    int removed;
    Journal expected;  // over two calls
  };
  const std::vector<Case> cases{
      {"itself", 1, 1, {"l0:1", "l1:1", "l2:1", "l0:2", "l2:2"}},
      {"a later one", 0, 2, {"l0:1", "l1:1", "l0:2", "l1:2"}},
      {"an earlier one", 2, 0, {"l0:1", "l1:1", "l2:1", "l1:2", "l2:2"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ListenerList<int> local("removal");
    Journal heard;
    // Sized up front because the listeners capture the vector by reference and read it during
    // delivery, when the three ids are in place.
    std::vector<int> ids(3);
    for (int i = 0; i < 3; ++i)
      ids[i] = local.Add([&, i](int v) {
        heard.push_back("l" + std::to_string(i) + ":" + std::to_string(v));
        if (i == c.remover && v == 1) {
          local.Remove(ids[c.removed]);
          local.Remove(ids[c.removed]);  // twice: still one removal
          // The count drops inside the delivery, not once it has ended.
          EXPECT_EQ(local.Count(), 2u);
        }
      });
    local.Invoke(1);
    EXPECT_EQ(local.Count(), 2u);
    local.Invoke(2);
    EXPECT_EQ(heard, c.expected);
    EXPECT_EQ(local.Count(), 2u);
  }
}

TEST_F(ListenerListTest, AListenerThatRemovesItselfKeepsItsCapturesUntilItReturns) {
  auto payload = std::make_shared<std::string>("still here");
  // The id exists only after Add returns, so the listener captures the variable by reference and
  // reads it when called.
  int id = 0;
  id = list.Add([this, &id, payload](int) {
    list.Remove(id);
    journal.push_back(*payload);  // freed too early, this reads freed memory
  });
  std::weak_ptr<std::string> watch = payload;
  // Leaves the listener's capture as the sole owner, so the weak pointer tells when the listener
  // itself is freed.
  payload.reset();

  list.Invoke(1);
  EXPECT_EQ(journal, (Journal{"still here"}));
  EXPECT_TRUE(watch.expired());  // freed once delivery ended
  EXPECT_TRUE(list.Empty());
}

TEST_F(ListenerListTest, ExceptionsAreLoggedWithTheListNameAndDeliveryGoesOn) {
  struct Case {
    const char* what;
    std::string name;
    std::function<void()> thrower;
    std::vector<std::string> logged;
  };
  const std::vector<Case> cases{
      {"standard", "OnScore", [] { throw std::runtime_error("broken listener"); }, {"OnScore", "broken listener"}},
      {"other", "OnScore", [] { throw 42; }, {"OnScore", "unknown exception"}},
      {"unnamed list", "", [] { throw std::logic_error("oops"); }, {"(unnamed list)", "oops"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    log.Clear();
    ListenerList<> local(c.name);
    int after = 0;
    local.Add(c.thrower);
    local.Add([&] { ++after; });
    // Invoked twice to show that a throwing listener stays in the list: it throws again, which
    // makes two errors, and the listener behind it runs both times.
    local.Invoke();
    local.Invoke();
    EXPECT_EQ(after, 2);
    EXPECT_EQ(log.Count(LogLevel::Error), 2);
    for (const auto& part : c.logged) EXPECT_TRUE(log.Contains(LogLevel::Error, part)) << part;
  }
}

TEST_F(ListenerListTest, NestedDeliveryReachesEveryoneAndRemovalsInsideItHoldForTheOuterOne) {
  auto bPayload = std::make_shared<int>(7);
  int bId = 0;
  list.Add([this](int v) {
    journal.push_back("a" + std::to_string(v));
    // Only the value 1 nests, so the recursion stops after one inner call.
    if (v == 1) list.Invoke(2);
  });
  bId = list.Add([this, &bId, bPayload](int v) {
    journal.push_back("b" + std::to_string(v));
    list.Remove(bId);
    journal.push_back("b kept " + std::to_string(*bPayload));
  });
  Record("c");
  bPayload.reset();

  list.Invoke(1);
  // The nested call ran first to its end; the outer one then skipped b, which left in it.
  EXPECT_EQ(journal, (Journal{"a1", "a2", "b2", "b kept 7", "c2", "c1"}));
  EXPECT_EQ(list.Count(), 2u);
}

TEST_F(ListenerListTest, UnknownAndStaleIdsRemoveNothingAndIdsAreNeverReused) {
  const int a = Record("a");
  const int b = Record("b");
  // An id other than 0 leaves 0 free to mean no listener, as the destructor test below uses it.
  EXPECT_NE(a, 0);
  list.Remove(0);
  list.Remove(b + 100);
  list.Remove(-1);
  EXPECT_EQ(list.Count(), 2u);

  list.Remove(b);
  list.Clear();
  const int c = Record("c");
  // If Clear restarted the ids, c could get the id of a, and the stale removal below would take
  // out the wrong listener.
  EXPECT_GT(c, b);
  list.Remove(a);  // stale ids from before Clear
  list.Remove(b);
  list.Invoke(1);
  EXPECT_EQ(journal, (Journal{"c1"}));
}

TEST_F(ListenerListTest, AFreedListenerMayTouchTheListFromItsDestructor) {
  // Freeing a listener runs its captures' destructors; they may change the list again.
  struct OnFree {
    // Keeps a reference to the id, not its value, because the id is filled in after this object is
    // made.
    OnFree(ListenerList<int>& l, int& id) : target(l), other(id) {}
    ~OnFree() { target.Remove(other); }
    ListenerList<int>& target;
    int& other;
  };
  int other = 0;
  auto guard = std::make_shared<OnFree>(list, other);
  const int first = list.Add([guard](int) {});
  // Now the listener holds the last owner, so removing it runs the destructor, which calls Remove
  // for the other listener from within the first Remove.
  guard.reset();
  other = Record("other");
  Record("kept");

  list.Remove(first);
  list.Invoke(1);
  EXPECT_EQ(journal, (Journal{"kept1"}));
  EXPECT_EQ(list.Count(), 1u);
}

TEST_F(ListenerListTest, AnEmptyListenerIsPassedOver) {
  list.Add(nullptr);
  Record("a");
  list.Invoke(3);
  EXPECT_EQ(journal, (Journal{"a3"}));
  // Calling an empty std::function throws std::bad_function_call, so zero errors shows that the
  // entry was skipped and not called and caught.
  EXPECT_EQ(log.Count(LogLevel::Error), 0);
}

}  // namespace
