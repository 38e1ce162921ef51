#include "story/conditions/ConditionScanner.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <limits>

namespace Halfday {

namespace {

bool IsOperator(char c) { return c == '>' || c == '=' || c == '<' || c == '!'; }
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

class Scan {
 public:
  explicit Scan(ConditionScanSteps* steps) : _steps(steps) {}

  // Each character looked at is one step.
  void Step(std::size_t count = 1) {
    if (_steps) _steps->Count += count;
  }

  // The first index at or after from whose character matches, or npos.
  template <typename Match>
  std::size_t FindIf(std::string_view s, Match match, std::size_t from) {
    std::size_t i = std::min(from, s.size());
    const std::size_t begin = i;
    while (i < s.size() && !match(s[i])) ++i;
    Step(i - begin + (i < s.size() ? 1 : 0));
    return i < s.size() ? i : std::string_view::npos;
  }

  // The first index at or after from holding c, or npos.
  std::size_t Find(std::string_view s, char c, std::size_t from) {
    const std::size_t at = from < s.size() ? s.find(c, from) : std::string_view::npos;
    Step((at == std::string_view::npos ? s.size() : at + 1) - std::min(from, s.size()));
    return at;
  }

  // Every text between "['" and "']" within one line, as the shortest match from each place
  // after a "['", the next search starting where a match ended (one on after an empty one).
  std::vector<std::string> Names(std::string_view s) {
    std::vector<std::string> names;
    std::size_t start = 0;
    while (true) {
      std::size_t p = NextNameStart(s, start);
      if (p == std::string_view::npos) break;
      std::size_t k = p;
      bool found = false;
      while (true) {
        k = FindIf(
            s, [](char c) { return c == '\n' || c == '\''; }, k);
        if (k == std::string_view::npos) {
          k = s.size();
          break;
        }
        if (s[k] == '\n') break;
        if (k + 1 < s.size() && s[k + 1] == ']') {
          found = true;
          break;
        }
        ++k;
      }
      if (found) {
        names.emplace_back(s.substr(p, k - p));
        start = k > p ? k : p + 1;
      } else if (k < s.size()) {
        start = k + 1;  // every start up to this newline meets it before any "']"
      } else {
        break;  // no "']" after any later start either
      }
    }
    return names;
  }

  // The first operator run followed by blanks and at least one digit.
  bool Operator(std::string_view s, ConditionEntry& entry) {
    std::size_t i = 0;
    while ((i = FindIf(s, IsOperator, i)) != std::string_view::npos) {
      std::size_t runEnd = i;
      while (runEnd < s.size() && IsOperator(s[runEnd])) {
        Step();
        ++runEnd;
      }
      std::size_t digits = runEnd;
      while (digits < s.size() && IsBlank(s[digits])) {
        Step();
        ++digits;
      }
      std::size_t end = digits;
      while (end < s.size() && IsDigit(s[end])) {
        Step();
        ++end;
      }
      if (end > digits) {
        entry.Op = std::string(s.substr(i, runEnd - i));
        entry.Target = ParseTarget(s.substr(digits, end - digits));
        return true;
      }
      // A start inside the run meets the same blanks and non-digit.
      i = runEnd;
    }
    return false;
  }

 private:
  std::size_t NextNameStart(std::string_view s, std::size_t start) {
    // The "['" may end right before start.
    for (std::size_t q = start >= 2 ? start - 2 : 0;; ++q) {
      q = Find(s, '[', q);
      if (q == std::string_view::npos || q + 1 >= s.size()) return std::string_view::npos;
      if (s[q + 1] == '\'') return q + 2;
    }
  }

  static float ParseTarget(std::string_view digits) {
    float value = 0;
    auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    (void)ptr;
    if (ec == std::errc::result_out_of_range) return std::numeric_limits<float>::max();
    return value;
  }

  ConditionScanSteps* _steps;
};

}  // namespace

ConditionRoot ScanConditions(std::string_view text, ConditionScanSteps* steps) {
  ConditionRoot root;
  Scan scan(steps);
  std::size_t pos = 0;
  while (true) {
    std::size_t open = scan.Find(text, '(', pos);
    if (open == std::string_view::npos) break;
    std::size_t close = scan.Find(text, ')', open + 1);
    // Without a ")" after this "(", none comes after a later one either.
    if (close == std::string_view::npos) break;
    pos = close + 1;
    if (close == open + 1) continue;
    std::string_view part = text.substr(open + 1, close - open - 1);
    ConditionEntry entry;
    if (!scan.Operator(part, entry)) continue;
    entry.Variables = scan.Names(part);
    root.Conditions.push_back(std::move(entry));
  }
  return root;
}

std::string RequirementPercentText(float target, float scale) {
  const float percent = target / scale * 100.0f;
  int whole;
  if (!(percent < 2147483648.0f)) whole = INT_MAX;
  else if (percent <= -2147483648.0f) whole = INT_MIN;
  else whole = static_cast<int>(percent);
  return std::to_string(whole) + "%";
}

}  // namespace Halfday
