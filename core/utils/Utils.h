#pragma once
// List shuffling (Fisher-Yates, in place).
#include <random>
#include <utility>
#include <vector>

namespace Halfday::Utils {

template <typename T, typename Random>
void Shuffle(std::vector<T>& list, Random& random) {
  if (list.size() < 2) return;
  for (std::size_t i = list.size() - 1; i >= 1; --i) {
    std::size_t k = std::uniform_int_distribution<std::size_t>(0, i)(random);
    using std::swap;
    swap(list[k], list[i]);
  }
}

// With a freshly seeded generator for each call.
template <typename T>
void Shuffle(std::vector<T>& list) {
  std::mt19937_64 random{std::random_device{}()};
  Shuffle(list, random);
}

}  // namespace Halfday::Utils
