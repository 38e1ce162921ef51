/*
 * Builds the list of damaged texts in two passes that share one seeded generator. The first edits
 * raw bytes and needs no valid JSON; the second parses the input and swaps single values, and adds
 * nothing when the input does not parse. Since both draw from the same generator in turn, the
 * order of the passes and of the draws inside them decides the result, and an added or removed
 * draw changes the cases that follow for a given seed.
 */
#include "tests/support/mutations/JsonMutations.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <functional>

namespace TestSupport {

namespace {

using Json = nlohmann::ordered_json;

// splitmix64: the same numbers everywhere, unlike the standard distributions.
class Random {
 public:
  explicit Random(std::uint64_t seed) : _state(seed) {}
  std::uint64_t Next() {
    std::uint64_t z = (_state += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
  }
  // An empty range gives 0 without drawing, so the sequence does not move on.
  std::size_t Below(std::size_t n) { return n == 0 ? 0 : static_cast<std::size_t>(Next() % n); }

 private:
  std::uint64_t _state;
};

// Positions just inside a string, so inserted bytes land in a text rather than between tokens.
std::vector<std::size_t> StringStarts(std::string_view text) {
  std::vector<std::size_t> starts;
  // A quote as the last byte gives a start equal to the size, which insert still accepts.
  for (std::size_t i = 0; i < text.size(); ++i)
    if (text[i] == '"') starts.push_back(i + 1);
  return starts;
}

std::vector<JsonMutation> TextMutations(std::string_view original, Random& random, std::size_t count) {
  std::vector<JsonMutation> out;
  // Below(0) would give 0, and text[0] would then be no byte of the input.
  if (original.empty()) return out;
  const std::vector<std::size_t> strings = StringStarts(original);
  const char* badBytes[] = {"\xff", "\xc3\x28", "\x80", "\xc0\xaf", "\xed\xa0\x80", "\0"};
  // Lengths are listed by hand, in step with badBytes, because the NUL entry would count as empty
  // when read as a C string.
  const std::size_t badLengths[] = {1, 2, 1, 2, 3, 1};
  const char* nonFinite[] = {"NaN", "1e999", "-Infinity", "-1e400"};
  for (std::size_t i = 0; i < count; ++i) {
    std::string text(original);
    std::size_t at = random.Below(text.size());
    // The kinds take turns: with 60 cases, kinds 0 to 3 come up nine times and 4 to 6 eight times.
    switch (i % 7) {
      case 0: {
        auto bit = static_cast<char>(1 << random.Below(8));
        text[at] = static_cast<char>(text[at] ^ bit);
        // Printed through unsigned char, since bit 7 in a signed char would be negative.
        out.push_back({fmt::format("flip bit {:#x} at byte {}", static_cast<unsigned char>(bit), at), std::move(text)});
        break;
      }
      case 1:
        text.resize(at);
        out.push_back({fmt::format("cut at byte {}", at), std::move(text)});
        break;
      case 2: {
        // at is below the size, so at least one byte is left and the span ends inside the text.
        std::size_t length = 1 + random.Below(std::min<std::size_t>(64, text.size() - at));
        std::string span = text.substr(at, length);
        std::size_t times = 1 + random.Below(3);
        // The copies go in right after the span: "abcdef" with at 2, length 2 and two times
        // becomes "abcdcdcdef".
        for (std::size_t t = 0; t < times; ++t) text.insert(at + length, span);
        out.push_back({fmt::format("repeat bytes {}..{} {} time(s)", at, at + length, times), std::move(text)});
        break;
      }
      case 3:
      case 4: {
        std::size_t kind = random.Below(std::size(badBytes));
        std::size_t where = strings.empty() ? at : strings[random.Below(strings.size())];
        text.insert(where, badBytes[kind], badLengths[kind]);
        out.push_back({fmt::format("insert byte(s) {} at {}", kind, where), std::move(text)});
        break;
      }
      case 5: {
        // A number replaced by a non-finite spelling.
        std::size_t digit = text.find_first_of("0123456789", at);
        // No digit from at onwards: search again from the start.
        if (digit == std::string::npos) digit = text.find_first_of("0123456789");
        // A text without digits adds no case this turn, so the result can be shorter than count.
        if (digit == std::string::npos) break;
        // A minus sign before the first digit stays: -12.5 can become -1e999.
        std::size_t end = text.find_first_not_of("0123456789.eE+-", digit);
        const char* spelling = nonFinite[random.Below(std::size(nonFinite))];
        text.replace(digit, (end == std::string::npos ? text.size() : end) - digit, spelling);
        out.push_back({fmt::format("number at byte {} -> {}", digit, spelling), std::move(text)});
        break;
      }
      case 6: {
        std::size_t depth = 100 + random.Below(2000);
        out.push_back({fmt::format("wrapped in {} lists", depth), std::string(depth, '[') + text + std::string(depth, ']')});
        break;
      }
    }
  }
  return out;
}

// Lengths are given where a C string would stop at the NUL, and deep is wrapped one list per turn
// to avoid a long literal.
std::vector<std::pair<std::string, Json>> Replacements() {
  Json deep = Json::array();
  for (int i = 0; i < 100; ++i) deep = Json::array({std::move(deep)});
  return {
      {"null", nullptr},
      {"true", true},
      {"false", false},
      {"0", 0},
      {"-1", -1},
      {"9223372036854775808", 9223372036854775808ULL},
      {"18446744073709551615", 18446744073709551615ULL},
      {"-9223372036854775808", INT64_MIN},
      {"1e+308", 1e308},
      {"-1e+308", -1e308},
      {"0.5", 0.5},
      {"\"\"", ""},
      {"\"x\"", "x"},
      {"a 100000-byte text", std::string(100000, 'x')},
      {"a text with NUL", std::string("a\0b", 3)},
      {"[]", Json::array()},
      {"[1, \"x\", null]", Json::array({1, "x", nullptr})},
      {"{}", Json::object()},
      {"{\"x\": 1}", Json{{"x", 1}}},
      {"100 nested lists", std::move(deep)},
  };
}

// Lists the value itself before its children, so the root, with an empty pointer, comes first.
void CollectPointers(const Json& value, const Json::json_pointer& here, std::vector<Json::json_pointer>& out) {
  out.push_back(here);
  if (value.is_object()) {
    for (auto it = value.begin(); it != value.end(); ++it) CollectPointers(it.value(), here / it.key(), out);
  } else if (value.is_array()) {
    for (std::size_t i = 0; i < value.size(); ++i) CollectPointers(value[i], here / i, out);
  }
}

std::vector<JsonMutation> ValueMutations(std::string_view original, Random& random, std::size_t count) {
  std::vector<JsonMutation> out;
  // With exceptions turned off, a text that does not parse comes back as a discarded value.
  Json document = Json::parse(original, nullptr, false);
  if (document.is_discarded() || count == 0) return out;
  std::vector<Json::json_pointer> pointers;
  CollectPointers(document, Json::json_pointer(), pointers);
  const auto replacements = Replacements();
  // Round by round every value gets one more replacement, each value starting at another one,
  // so a small budget still swaps every value at least once.
  const std::size_t start = random.Below(replacements.size());
  for (std::size_t round = 0; round < replacements.size() && out.size() < count; ++round) {
    for (std::size_t p = 0; p < pointers.size() && out.size() < count; ++p) {
      const auto& pointer = pointers[p];
      // There are 20 replacements and 7 shares no factor with 20, so neighbouring values start far
      // apart: with start 3 in round 0, values 0, 1, 2 and 3 get entries 3, 10, 17 and 4. Over 20
      // rounds a value meets each entry once.
      const auto& [label, replacement] = replacements[(start + round + p * 7) % replacements.size()];
      // An equal value would leave the document unchanged, so it uses up no budget.
      if (document[pointer] == replacement) continue;
      Json mutated = document;
      mutated[pointer] = replacement;
      std::string where = pointer.to_string();
      out.push_back({fmt::format("value {} -> {}", where.empty() ? "(root)" : where, label), mutated.dump()});
    }
  }
  return out;
}

}  // namespace

std::vector<JsonMutation> MutateJson(std::string_view original, std::uint64_t seed, const JsonMutationLimits& limits) {
  Random random(seed);
  std::vector<JsonMutation> out = TextMutations(original, random, limits.TextCases);
  for (auto& m : ValueMutations(original, random, limits.ValueCases)) out.push_back(std::move(m));
  return out;
}

}  // namespace TestSupport
