/*
 * Splits, searches and extends a list held in one string. Contains compares whole pieces from
 * Split, and Append refuses entries that Split could not give back intact.
 */
#include "engine/dialogue/StoryList.h"

#include "engine/kernel/Log.h"

namespace Engine::StoryList {

std::vector<std::string> Split(std::string_view list) {
  std::vector<std::string> entries;
  std::size_t start = 0;
  // For "|A|B" the empty first piece is skipped, A and B are kept, and start ends at 5, past the
  // size of 4.
  while (start <= list.size()) {
    auto end = list.find('|', start);
    if (end == std::string_view::npos) end = list.size();
    if (end > start) entries.emplace_back(list.substr(start, end - start));
    start = end + 1;
  }
  return entries;
}

bool Contains(std::string_view list, std::string_view entry) {
  if (entry.empty()) return false;
  for (const auto& e : Split(list))
    if (e == entry) return true;
  return false;
}

std::optional<std::string> Append(std::string_view list, std::string_view entry) {
  if (entry.empty() || entry.find('|') != std::string_view::npos) {
    Log::Error("Story list: refused entry \"{}\" (empty or holds '|')", entry);
    return std::nullopt;
  }
  std::string out(list);
  out += '|';
  out += entry;
  return out;
}

}  // namespace Engine::StoryList
