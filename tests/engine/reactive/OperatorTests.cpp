/*
 * Runs values through CombineLatest, Where, Select and AsUnitObservable and compares what arrives
 * at the end of the chain. Operators subscribe to their sources on behalf of the final subscriber,
 * so disposing that one handle must detach them, which the observer counts show.
 */
#include "engine/reactive/Reactive.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Engine;

namespace {

TEST(OperatorTest, CombineLatestWaitsForBothThenDeliversOnEitherAndCompletesWithBoth) {
  Subject<int> width("Width");
  ReactiveProperty<std::string> unit("px");
  std::vector<std::string> heard;
  bool completed = false;
  Subject<int> spare;
  Disposable d = CombineLatest(width, unit, [](int w, const std::string& u) { return std::to_string(w) + u; })
                     .Subscribe([&](const std::string& s) { heard.push_back(s); }, [&] { completed = true; });
  EXPECT_TRUE(heard.empty());  // the property has a value, the subject not yet
  width.OnNext(10);
  // A change on one side is paired with the other side's last value: width is still 10, so this
  // yields "10em".
  unit.SetValue("em");
  width.OnNext(12);
  EXPECT_EQ(heard, (std::vector<std::string>{"10px", "10em", "12em"}));

  width.OnCompleted();
  EXPECT_FALSE(completed);
  // Only width has completed, so the combination still listens to unit until this call.
  d.Dispose();
  EXPECT_EQ(unit.ObserverCount(), 0u);

  Subject<int> a, b;
  CombineLatest(a, b, [](int x, int y) { return x + y; }).Subscribe([] {}, [&] { completed = true; });
  // Neither source ever sent a value; completion does not depend on a first pair.
  a.OnCompleted();
  b.OnCompleted();
  EXPECT_TRUE(completed);
}

TEST(OperatorTest, WhereAndSelectChainAndDisposeReachesTheSource) {
  Subject<int> s;
  std::vector<std::string> heard;
  bool completed = false;
  Disposable d = s.Where([](int v) { return v % 2 == 0; })
                     .Select([](int v) { return "#" + std::to_string(v); })
                     .Subscribe([&](const std::string& v) { heard.push_back(v); }, [&] { completed = true; });
  for (int v = 1; v <= 5; ++v) s.OnNext(v);
  EXPECT_EQ(heard, (std::vector<std::string>{"#2", "#4"}));
  EXPECT_EQ(s.ObserverCount(), 1u);
  d.Dispose();
  EXPECT_EQ(s.ObserverCount(), 0u);
  s.OnNext(6);
  EXPECT_EQ(heard.size(), 2u);

  Subject<int> t;
  // The flag is still false here, because the first chain was disposed and its source never
  // completed.
  t.AsUnitObservable().Subscribe([] {}, [&] { completed = true; });
  t.OnCompleted();
  EXPECT_TRUE(completed);
}

}  // namespace
