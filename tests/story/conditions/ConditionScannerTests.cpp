// The condition scanner: what it finds in authored texts, against std::regex and a plain
// reading of the name rule on random texts, and its steps on hostile shapes.
#include "story/conditions/ConditionScanner.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <random>
#include <regex>
#include <stdexcept>
#include <string>
#include <vector>

using namespace Halfday;

namespace {

// What a scan should yield for one part: its names in order of appearance, the operator run and
// the number after it.
struct Expected {
  std::vector<std::string> Variables;
  std::string Op;
  float Target;
};

TEST(ConditionScanner, FindsThePartsNamesOperatorsAndNumbers) {
  struct Case {
    const char* what;
    std::string text;
    // Holds only the parts with an operator run followed by digits; other parts vanish from the
    // result. In "(a = b != 7 <= 9)" the "=" is followed by a letter, so "!=" with 7 is taken and
    // "<=" is never reached. In "((Item['Brain'].Amount) >= 5)" the part closes at the first ")",
    // which leaves the operator outside it and yields nothing.
    std::vector<Expected> entries;
  } cases[] = {
      {"one statistic", "(Item['Brain'].Amount >= 125)", {{{"Brain"}, ">=", 125}}},
      {"the riddle: a flag part has no number",
       "(Variable['HasNewGamePlus'] == true) and (Item['Brain'].Amount >= 25)",
       {{{"Brain"}, ">=", 25}}},
      {"two parts",
       "(Item['Brain'].Amount >= 100) and (Item['Sense'].Amount > 50)",
       {{{"Brain"}, ">=", 100}, {{"Sense"}, ">", 50}}},
      {"several names in one part",
       "(Actor['Daska'].Relationship + Actor['Teyra'].Relationship >= 30)",
       {{{"Daska", "Teyra"}, ">=", 30}}},
      {"no parts", "Item['Brain'].Amount >= 125", {}},
      {"empty parentheses are no part", "() (Item['Sense'].Amount>1)", {{{"Sense"}, ">", 1}}},
      {"a part without operator", "(Item['Brain'].Amount) and (x is 3) and (y >= z)", {}},
      {"the first operator run followed by digits", "(a = b != 7 <= 9)", {{{}, "!=", 7}}},
      {"blanks of every kind before the digits", "(x >=\t\n 12)", {{{}, ">=", 12}}},
      {"a nested part ends at the first )", "((Item['Brain'].Amount) >= 5)", {}},
      {"a ( inside a part is text", "(((Item['Brain'].Amount >= 5)", {{{"Brain"}, ">=", 5}}},
      {"an unclosed part is none", "(Item['Brain'].Amount >= 5", {}},
      {"a stray ) first", ") (Item['Brain'].Amount >= 5)", {{{"Brain"}, ">=", 5}}},
      {"Thai digits are no number", "(Item['Brain'].Amount >= \xE0\xB9\x91\xE0\xB9\x92\xE0\xB9\x95)", {}},
      {"1e40 reads as 1", "(Item['Brain'].Amount >= 1e40)", {{{"Brain"}, ">=", 1}}},
      {"a number beyond float range saturates",
       "(Item['Brain'].Amount >= 1" + std::string(40, '0') + ")",
       {{{"Brain"}, ">=", FLT_MAX}}},
      {"leading zeros", "(Item['Brain'].Amount >= 007)", {{{"Brain"}, ">=", 7}}},
      {"a name stops at the first ']", "(Item['a['b'].x >= 1)", {{{"a['b"}, ">=", 1}}},
      {"a name may be empty", "(Item[''].x >= 1)", {{{""}, ">=", 1}}},
      {"a name may start inside the one before", "(Item['a['']>=1)", {{{"a['", ""}, ">=", 1}}},
      {"a name does not cross a line", "(Item['Br\nain'].x >= 1 and Item['Sense'].y)", {{{"Sense"}, ">=", 1}}},
      {"multi-byte names", "(Actor['\xE0\xB8\x97'].Relationship >= 2)", {{{"\xE0\xB8\x97"}, ">=", 2}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto root = ScanConditions(c.text);
    ASSERT_EQ(root.Conditions.size(), c.entries.size());
    for (std::size_t i = 0; i < c.entries.size(); ++i) {
      EXPECT_EQ(root.Conditions[i].Variables, c.entries[i].Variables);
      EXPECT_EQ(root.Conditions[i].Op, c.entries[i].Op);
      // Exact comparison holds because the targets are small whole numbers or FLT_MAX, which a
      // float stores without rounding.
      EXPECT_EQ(root.Conditions[i].Target, c.entries[i].Target);
    }
  }
}

TEST(ConditionScanner, PercentagesAreTruncatedInSinglePrecisionAndSaturate) {
  struct Case {
    // The division comes first. 145/250 is a float just under 0.58, and times 100 it rounds to 58,
    // where double arithmetic would be cut to 57. FLT_MAX/250*100 is finite at 0.4 of FLT_MAX,
    // FLT_MAX/60*100 is infinite, and both print the largest int. Nothing stops at 100: 300/250
    // gives 120%.
    float target, scale;
    const char* text;
  } cases[] = {
      {125, 250, "50%"},
      {145, 250, "58%"},  // 57.99999999... in double
      {1, 250, "0%"},
      {30, 60, "50%"},
      {30, 150, "20%"},
      {300, 250, "120%"},
      {FLT_MAX, 250, "2147483647%"},
      {FLT_MAX, 60, "2147483647%"},  // the second overflows to infinity
  };
  for (const auto& c : cases)
    EXPECT_EQ(RequirementPercentText(c.target, c.scale), c.text) << c.target << "/" << c.scale;
}

// The patterns as a regex engine reads them; the names by their plain
// definition: from each place after a "['", the nearest "']" on the same line.
std::vector<std::vector<std::string>> ReferenceNames(const std::string& text) {
  std::vector<std::vector<std::string>> parts;
  // A part needs at least one character and runs to the nearest ")", so any "(" inside it is plain
  // text.
  static const std::regex part(R"(\(([^)]+)\))");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), part); it != std::sregex_iterator(); ++it) {
    std::string s = (*it)[1].str();
    std::vector<std::string> names;
    std::size_t start = 0;
    while (start <= s.size()) {
      bool matched = false;
      // Here p is the place just after a possible "['". It starts at 2 at the least, so that p - 2
      // cannot wrap below zero.
      for (std::size_t p = std::max<std::size_t>(start, 2); p <= s.size() && !matched; ++p) {
        if (s.compare(p - 2, 2, "['") != 0) continue;
        // Gives up at a line break or at the end of the text; the outer loop then tries the next
        // "['".
        for (std::size_t k = p; k + 1 < s.size() && s[k] != '\n'; ++k) {
          if (s[k] == '\'' && s[k + 1] == ']') {
            names.push_back(s.substr(p, k - p));
            // The search resumes at the end of the name and not after its "']", so an opening
            // inside the name still counts. In "Item['a['']" the first name "a['" ends at 9, where
            // the second "['" also ends, which gives an empty name next. An empty name moves on by
            // one, or the loop would find it forever.
            start = k > p ? k : p + 1;
            matched = true;
            break;
          }
        }
      }
      if (!matched) break;
    }
    // Pushed even when no name was found, so that the lists keep the same order and number as the
    // parts.
    parts.push_back(names);
  }
  return parts;
}

TEST(ConditionScanner, RandomTextsReadAsTheRegexesReadThem) {
  // The fixed seed, with plain remainders instead of library distributions, gives the same texts
  // on every run and platform, so a failure can be repeated.
  std::mt19937 random(20261227);
  const std::string alphabet = "()[]'<>=!  \t\n0123456789aB";
  static const std::regex part(R"(\(([^)]+)\))");
  static const std::regex op(R"(([>=<!]+)\s*(\d+))");
  for (int n = 0; n < 3000; ++n) {
    // Lengths run from 0 to 79. About one character in twenty is a byte from 0x80 to 0xFF, to try
    // values that are negative where char is signed.
    std::string text(random() % 80, ' ');
    for (auto& ch : text)
      ch = random() % 20 == 0 ? static_cast<char>(0x80 + random() % 128) : alphabet[random() % alphabet.size()];
    SCOPED_TRACE(text);
    ConditionRoot root;
    ASSERT_NO_THROW(root = ScanConditions(text));

    std::vector<Expected> expected;
    auto names = ReferenceNames(text);
    std::size_t index = 0;
    // The index moves in the loop header, so it also advances past parts skipped by the continue
    // below and stays in step with the name lists.
    for (auto it = std::sregex_iterator(text.begin(), text.end(), part); it != std::sregex_iterator(); ++it, ++index) {
      // Kept in a variable because the match refers into this string and is read until the entry
      // is pushed.
      std::string inner = (*it)[1].str();
      std::smatch m;
      if (!std::regex_search(inner, m, op)) continue;
      // Stays in place when stof finds the digits beyond float range, which is the saturation the
      // scanner must show too.
      float target = FLT_MAX;
      try {
        target = std::stof(m[2].str());
      } catch (const std::out_of_range&) {
      }
      expected.push_back({names[index], m[1].str(), target});
    }
    ASSERT_EQ(root.Conditions.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
      EXPECT_EQ(root.Conditions[i].Variables, expected[i].Variables);
      EXPECT_EQ(root.Conditions[i].Op, expected[i].Op);
      EXPECT_EQ(root.Conditions[i].Target, expected[i].Target);
    }
  }
}

TEST(ConditionScanner, StepsGrowLinearlyOnHostileTexts) {
  // Each shape repeats its unit up to the wanted size. The prefix and the closing ")" put the
  // whole run inside a single part, while the unclosed "(" shape offers an opening at every byte
  // and no end for any of them.
  struct Shape {
    const char* what;
    std::string unit;
    std::string prefix;
    bool closed;
  } shapes[] = {
      {"open parentheses", "(", "", false},
      {"open parentheses, closed at the end", "(", "", true},
      {"names never closed", "['", "(", true},
      {"names closed on the next line", "['x\n", "(", true},
      {"operator runs without digits", ">= ", "(", true},
      {"parts of one character", "(x)", "", false},
  };
  constexpr std::size_t kMiB = 1 << 20;
  for (const auto& shape : shapes) {
    SCOPED_TRACE(shape.what);
    // Counts steps instead of time, so the result does not depend on the machine. The real size is
    // returned as well, because the last unit may overshoot the size asked for.
    auto steps = [&](std::size_t bytes) {
      std::string text = shape.prefix;
      while (text.size() < bytes) text += shape.unit;
      if (shape.closed) text += ")";
      ConditionScanSteps counted;
      ScanConditions(text, &counted);
      return std::pair{counted.Count, text.size()};
    };
    auto [small, smallSize] = steps(kMiB / 2);
    auto [large, largeSize] = steps(kMiB);
    // Allows four steps for each byte, about 4.2 million for 1 MiB. Searching to the end again
    // from every unclosed "(" would take some 5.5e11.
    EXPECT_LE(large, 4 * largeSize);
    EXPECT_LE(static_cast<double>(large) / small, 2.05 * static_cast<double>(largeSize) / smallSize);
  }
}

}  // namespace
