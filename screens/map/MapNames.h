#pragma once
// The names the story store uses for the map's characters and rooms; empty for a value that
// names no member (scene data holds plain numbers).
#include "core/keys/Enums.h"

#include <string_view>

namespace Halfday::MapNames {

template <ListedEnum E>
std::string_view Of(E value) {
  for (const auto& member : EnumInfo<E>::Members)
    if (member.Value == value) return member.Name;
  return {};
}

}  // namespace Halfday::MapNames
