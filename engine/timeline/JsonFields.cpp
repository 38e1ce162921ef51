/*
 * Reads typed fields from a JSON object while recording each key asked for. RefuseOthers compares
 * the object's members with that record, so it must come after the last read.
 */
#include "engine/timeline/JsonFields.h"

#include "engine/timeline/TrackType.h"

namespace Engine {

namespace {

// The cursor's checks, with their errors as the timeline's.
template <typename F>
auto Timeline(F&& read) -> decltype(read()) {
  try {
    return read();
  } catch (const Json::ReadError& e) {
    throw TimelineFormatError(e.what());
  }
}

}  // namespace

JsonFields::JsonFields(const Json::Cursor& object) : _object(object) {
  Timeline([&] { _object.ExpectObject(); });
}

std::optional<Json::Cursor> JsonFields::Find(std::string_view key) {
  // Recorded even when the field is missing, so optional fields must be asked for unconditionally
  // to count as known.
  _read.emplace(key);
  return _object.Find(key);
}

double JsonFields::Number(std::string_view key, double fallback) {
  _read.emplace(key);
  return Timeline([&] { return _object.Get<double>(key, fallback); });
}

bool JsonFields::Bool(std::string_view key, bool fallback) {
  _read.emplace(key);
  return Timeline([&] { return _object.Bool(key, fallback); });
}

std::string JsonFields::String(std::string_view key, std::string fallback) {
  _read.emplace(key);
  return Timeline([&] { return _object.String(key, std::move(fallback)); });
}

void JsonFields::RefuseOthers() const {
  for (auto [key, value] : _object.Members())
    if (!_read.contains(key)) Timeline([&] { value.Fail("is an unknown field"); });
}

void JsonFields::Fail(std::string_view key, std::string_view problem) const {
  try {
    // A present member reports the problem under its own path; for a missing one the object
    // reports it, with the key quoted in the message.
    if (auto member = _object.Find(key)) member->Fail(problem);
    _object.Fail("\"" + std::string(key) + "\" " + std::string(problem));
  } catch (const Json::ReadError& e) {
    throw TimelineFormatError(e.what());
  }
}

}  // namespace Engine
