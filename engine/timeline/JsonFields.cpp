#include "engine/timeline/JsonFields.h"

#include "engine/timeline/TrackType.h"

#include <cmath>

namespace Engine {

JsonFields::JsonFields(const nlohmann::json& object, std::string what) : _object(object), _what(std::move(what)) {
  if (!_object.is_object()) throw TimelineFormatError(_what + " is not an object");
}

const nlohmann::json* JsonFields::Value(std::string_view key) {
  _read.emplace(key);
  auto it = _object.find(key);
  return it == _object.end() ? nullptr : &*it;
}

double JsonFields::Number(std::string_view key, double fallback) {
  const auto* v = Value(key);
  if (!v) return fallback;
  if (!v->is_number()) Fail(key, "must be a number");
  const double d = v->get<double>();
  if (!std::isfinite(d)) Fail(key, "must be finite");
  return d;
}

bool JsonFields::Bool(std::string_view key, bool fallback) {
  const auto* v = Value(key);
  if (!v) return fallback;
  if (!v->is_boolean()) Fail(key, "must be true or false");
  return v->get<bool>();
}

std::string JsonFields::String(std::string_view key, std::string fallback) {
  const auto* v = Value(key);
  if (!v) return fallback;
  if (!v->is_string()) Fail(key, "must be text");
  return v->get<std::string>();
}

void JsonFields::RefuseOthers() const {
  for (auto it = _object.begin(); it != _object.end(); ++it)
    if (!_read.contains(it.key())) throw TimelineFormatError(_what + " has an unknown field \"" + it.key() + "\"");
}

void JsonFields::Fail(std::string_view key, std::string_view problem) const {
  throw TimelineFormatError(_what + ": field \"" + std::string(key) + "\" " + std::string(problem));
}

}  // namespace Engine
