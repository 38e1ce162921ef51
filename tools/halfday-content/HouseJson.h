#pragma once
// JSON in the layout of the shipped asset files: one line, ", " between items and ": " after
// keys, members in the order given. Used where a writer fills part of a hand-laid file.
#include <nlohmann/json.hpp>

#include <string>

namespace Tools::Content {

std::string HouseJson(const nlohmann::ordered_json& value);

}  // namespace Tools::Content
