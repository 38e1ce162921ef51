/*
 * Builds the text by appending to one string in a depth-first walk. Objects and arrays recurse
 * with their own separators, and other values use the library's compact dump.
 */
#include "tools/halfday-content/HouseJson.h"

namespace Tools::Content {

namespace {

void Append(const nlohmann::ordered_json& value, std::string& out) {
  if (value.is_object()) {
    out += '{';
    bool first = true;
    for (const auto& [key, item] : value.items()) {
      if (!first) out += ", ";
      first = false;
      // Dumping the key as a JSON value adds its quotes and escapes.
      out += nlohmann::ordered_json(key).dump();
      out += ": ";
      Append(item, out);
    }
    out += '}';
  } else if (value.is_array()) {
    out += '[';
    bool first = true;
    for (const auto& item : value) {
      if (!first) out += ", ";
      first = false;
      Append(item, out);
    }
    out += ']';
  } else {
    out += value.dump();
  }
}

}  // namespace

std::string HouseJson(const nlohmann::ordered_json& value) {
  std::string out;
  Append(value, out);
  return out;
}

}  // namespace Tools::Content
