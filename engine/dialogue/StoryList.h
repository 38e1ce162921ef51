#pragma once
// Lists kept in one story variable: the entries joined with "|". Stored slots hold this exact
// form, including the leading "|" the first append to an empty list leaves ("" + A -> "|A").
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Engine::StoryList {

// The entries in order; empty pieces (the leading one) are skipped.
std::vector<std::string> Split(std::string_view list);
// Exact-entry membership ("X_S1" is not in "|X_S10").
bool Contains(std::string_view list, std::string_view entry);
// The list with entry appended, or nullopt (logged) when the entry is empty or holds "|",
// which the unescaped format cannot keep.
std::optional<std::string> Append(std::string_view list, std::string_view entry);

}  // namespace Engine::StoryList
