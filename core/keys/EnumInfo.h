#pragma once
// Member tables for the game's enumerations: C++ has no reflection, so each enumeration lists
// its members (value, name, optional description) in declaration order. The description
// lookups of EnumHelper read these tables; clip names and locale codes live in them.
#include <array>
#include <cstddef>
#include <string_view>

namespace Halfday {

template <typename E>
struct EnumMember {
  E Value;
  std::string_view Name;
  const char* Description = nullptr;  // none when null
};

// Specialised next to each enumeration with `static constexpr std::array<EnumMember<E>, N> Members`.
template <typename E>
struct EnumInfo;

template <typename E>
concept ListedEnum = requires { EnumInfo<E>::Members; };

}  // namespace Halfday
