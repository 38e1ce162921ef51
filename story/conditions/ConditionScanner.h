#pragma once
// Reads the requirement parts of a response's Lua condition, "(Item['Brain'].Amount >= 125)",
// without running it. One pass over the text finds:
//   - each "(" up to the next ")", with at least one character between (a "(" inside counts
//     as text: "((a) > 1)" gives "(a");
//   - in each part, every name between "['" and "']" on one line, shortest first;
//   - in each part, the first run of > = < ! followed by blanks and ASCII digits; a part
//     without one gives no entry.
// The scan is linear in the text, whatever its shape.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace Halfday {

struct ConditionEntry {
  std::vector<std::string> Variables;  // the quoted names, in order
  std::string Op;                      // the operator as written
  float Target = 0;                    // the required number; beyond float range it saturates
};

struct ConditionRoot {
  std::vector<ConditionEntry> Conditions;
};

// Characters looked at by one scan, for the linearity check.
struct ConditionScanSteps {
  std::size_t Count = 0;
};

ConditionRoot ScanConditions(std::string_view text, ConditionScanSteps* steps = nullptr);

// The whole-number part of target / scale × 100 in single precision, as text with "%";
// saturated to the 32-bit range.
std::string RequirementPercentText(float target, float scale);

}  // namespace Halfday
