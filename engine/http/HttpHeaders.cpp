/*
 * Looks a field up by a linear scan, so the earliest of several same-named fields wins, and an
 * absent name gives nullopt rather than an empty string.
 */
#include "engine/http/HttpHeaders.h"

#include <algorithm>
#include <cctype>

namespace Engine {

std::optional<std::string> HttpHeaders::Get(std::string_view name) const {
  auto same = [name](const std::string& other) {
    // Sizes are compared first because std::equal reads as many characters from name as other
    // holds.
    return other.size() == name.size() && std::equal(other.begin(), other.end(), name.begin(), [](char a, char b) {
             return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
           });
  };
  for (auto& [n, v] : _fields)
    if (same(n)) return v;
  return std::nullopt;
}

}  // namespace Engine
