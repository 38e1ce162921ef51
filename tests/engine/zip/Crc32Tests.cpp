#include "engine/zip/Crc32.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <random>
#include <string>

namespace {

// The folded checksum must equal zlib's for every length, alignment and running value,
// including the short tails and the lengths just around the 16- and 64-byte steps.
TEST(Crc32, MatchesZlibForAllLengthsAlignmentsAndSeeds) {
  std::mt19937 random(11);
  std::string data(300000, '\0');
  for (auto& c : data) c = static_cast<char>(random());
  auto zlib = [&](std::uint32_t seed, std::size_t at, std::size_t size) {
    return static_cast<std::uint32_t>(crc32_z(seed, reinterpret_cast<const Bytef*>(data.data()) + at, size));
  };
  for (std::size_t size = 0; size < 300; ++size)
    for (std::size_t at : {0, 1, 7, 15}) {
      std::uint32_t seed = size % 3 ? random() : 0;
      ASSERT_EQ(Engine::Detail::Crc32(seed, std::string_view(data).substr(at, size)), zlib(seed, at, size))
          << "size " << size << " at " << at;
    }
  for (std::size_t size : {4095u, 4096u, 65537u, 299000u}) {
    ASSERT_EQ(Engine::Detail::Crc32(0, std::string_view(data).substr(3, size)), zlib(0, 3, size)) << size;
  }
  // Known value: "123456789" is 0xCBF43926 for this polynomial.
  EXPECT_EQ(Engine::Detail::Crc32(0, "123456789"), 0xCBF43926u);
}

}  // namespace
