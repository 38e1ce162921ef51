#pragma once
// Malformed variants of a JSON file, the same ones for the same seed on every machine: byte
// flips, cuts, repeated spans, NUL and invalid UTF-8 bytes, and for a file that parses, every
// value swapped for a value of each other JSON type, huge numbers, overlong texts and deep
// nesting. Labels say what was done and where ("value /objects/0/name -> 9223372036854775808").
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace TestSupport {

struct JsonMutation {
  std::string Label;
  std::string Text;
};

struct JsonMutationLimits {
  std::size_t TextCases = 60;    // byte-level mutations
  std::size_t ValueCases = 400;  // value swaps, every value once before any twice
};

std::vector<JsonMutation> MutateJson(std::string_view original, std::uint64_t seed, const JsonMutationLimits& limits = {});

}  // namespace TestSupport
