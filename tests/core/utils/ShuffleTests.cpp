/*
 * Checks that shuffling keeps a list's elements, can produce each ordering and spends no random
 * draw on lists too short to reorder. Fixed seeds make the runs with a passed generator
 * repeatable.
 */
#include "core/utils/Utils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace {

// A generator that counts its draws.
struct CountingRandom {
  using result_type = std::mt19937::result_type;
  std::mt19937 inner{7};
  int draws = 0;
  // Standard random facilities need a generator's range as compile-time constants, so both bounds
  // are forwarded from the wrapped engine.
  static constexpr result_type min() { return std::mt19937::min(); }
  static constexpr result_type max() { return std::mt19937::max(); }
  result_type operator()() {
    ++draws;
    return inner();
  }
};

TEST(Shuffle, ShortListsAreLeftAloneWithoutADraw) {
  CountingRandom random;
  std::vector<int> one{42};
  std::vector<int> none;
  Halfday::Utils::Shuffle(one, random);
  Halfday::Utils::Shuffle(none, random);
  EXPECT_EQ(one, std::vector<int>{42});
  EXPECT_EQ(random.draws, 0);
}

TEST(Shuffle, KeepsTheElementsAndReachesEveryOrder) {
  std::mt19937 random{1};
  std::vector<std::vector<int>> seen;
  for (int i = 0; i < 200; ++i) {
    std::vector<int> list{1, 2, 3};
    Halfday::Utils::Shuffle(list, random);
    EXPECT_TRUE(std::is_permutation(list.begin(), list.end(), std::vector<int>{1, 2, 3}.begin()));
    if (std::find(seen.begin(), seen.end(), list) == seen.end()) seen.push_back(list);
  }
  // Three distinct elements have 3! = 6 orders, and 200 shuffles must meet them all.
  EXPECT_EQ(seen.size(), 6u);

  std::vector<int> list{1, 2, 3, 4, 5};
  // Without a passed generator the order is unknown, so sorting first leaves only the contents to
  // compare.
  Halfday::Utils::Shuffle(list);
  std::sort(list.begin(), list.end());
  EXPECT_EQ(list, (std::vector<int>{1, 2, 3, 4, 5}));
}

}  // namespace
