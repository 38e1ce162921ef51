#pragma once
// Strict reading of one JSON object of a timeline file: typed fields with defaults for the
// missing ones, and an error for a field of the wrong type or one nobody asked for. Track
// types read their clip data with it. Errors are TimelineFormatError.
#include <nlohmann/json.hpp>

#include <set>
#include <string>
#include <string_view>

namespace Engine {

class JsonFields {
 public:
  // `what` names the object in messages ("clip 2 of track 'BGM Track'").
  JsonFields(const nlohmann::json& object, std::string what);

  // Finite numbers only.
  double Number(std::string_view key, double fallback);
  bool Bool(std::string_view key, bool fallback);
  std::string String(std::string_view key, std::string fallback);
  // Any value, or null when missing.
  const nlohmann::json* Value(std::string_view key);
  // Throws for a field none of the calls above asked for.
  void RefuseOthers() const;

  [[noreturn]] void Fail(std::string_view key, std::string_view problem) const;

 private:
  const nlohmann::json& _object;
  std::string _what;
  std::set<std::string, std::less<>> _read;
};

}  // namespace Engine
