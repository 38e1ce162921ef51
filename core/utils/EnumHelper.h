#pragma once
// Description lookups on the listed enumerations: sound clip names and locale codes are the
// members' descriptions. A value that names no member is refused (combinations of members and
// undefined numbers are not supported).
#include "core/keys/EnumInfo.h"
#include "core/utils/ArgumentException.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace Halfday {

class EnumHelper {
 public:
  // The member's description, else its name.
  template <ListedEnum E>
  static std::string GetDescriptionFromEnumValue(E value) {
    return std::string(Text(Member(value)));
  }
  template <ListedEnum E>
  static std::string GetDescription(E value) {
    return GetDescriptionFromEnumValue(value);
  }

  // The first member in declaration order whose description (or, without one, its name)
  // equals description exactly. A member with a description is not found by its name.
  template <ListedEnum E>
  static E GetValueFromDescription(std::string_view description) {
    for (const auto& m : EnumInfo<E>::Members)
      if (Text(m) == description) return m.Value;
    throw ArgumentException("Not found.", "description");
  }

  // The member named value exactly; else the first member, by value, whose description (or
  // name) equals value.
  template <ListedEnum E>
  static E GetEnumFromString(std::string_view value) {
    for (const auto& m : EnumInfo<E>::Members)
      if (m.Name == value) return m.Value;
    auto members = std::vector(EnumInfo<E>::Members.begin(), EnumInfo<E>::Members.end());
    std::stable_sort(members.begin(), members.end(), [](const auto& a, const auto& b) { return Key(a) < Key(b); });
    for (const auto& m : members)
      if (Text(m) == value) return m.Value;
    throw ArgumentException("The value '" + std::string(value) + "' does not match a valid enum name or description.",
                            "value");
  }

 private:
  template <typename E>
  static std::string_view Text(const EnumMember<E>& m) {
    return m.Description ? std::string_view(m.Description) : m.Name;
  }
  // Members are ordered by their value read as unsigned.
  template <typename E>
  static auto Key(const EnumMember<E>& m) {
    return static_cast<std::make_unsigned_t<std::underlying_type_t<E>>>(m.Value);
  }
  template <typename E>
  static const EnumMember<E>& Member(E value) {
    for (const auto& m : EnumInfo<E>::Members)
      if (m.Value == value) return m;
    throw ArgumentException("The value " + std::to_string(static_cast<long long>(value)) + " names no member",
                            "value");
  }
};

// The same description lookup under its second name.
struct EnumExtension {
  template <ListedEnum E>
  static E GetValueFromDescription(std::string_view description) {
    return EnumHelper::GetValueFromDescription<E>(description);
  }
};

}  // namespace Halfday
