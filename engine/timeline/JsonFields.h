#pragma once
// Strict reading of one JSON object of a timeline file: typed fields with defaults for the
// missing ones, and an error for a field of the wrong type or one nobody asked for. Track
// types read their clip data with it. Errors are TimelineFormatError naming the element path
// ("tracks[1].clips[0].asset.volume: must lie in [0, 1]").
#include "engine/kernel/JsonRead.h"

#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace Engine {

class JsonFields {
 public:
  // The object must outlive these fields.
  explicit JsonFields(const Json::Cursor& object);

  // Finite numbers only.
  double Number(std::string_view key, double fallback);
  bool Bool(std::string_view key, bool fallback);
  std::string String(std::string_view key, std::string fallback);
  // Any value, or nullopt when missing.
  std::optional<Json::Cursor> Find(std::string_view key);
  // Throws for a field none of the calls above asked for.
  void RefuseOthers() const;

  [[noreturn]] void Fail(std::string_view key, std::string_view problem) const;

 private:
  const Json::Cursor& _object;
  std::set<std::string, std::less<>> _read;
};

}  // namespace Engine
