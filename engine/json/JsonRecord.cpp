#include "engine/json/JsonRecord.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace Engine::Json {

namespace Detail {

double WidenFloat(float value) {
  // fmt prints the shortest text that reads back as the same float; as a double that text is
  // what the library prints again, so 0.8f is stored as "0.8" and not "0.800000011920929".
  std::string text = fmt::format("{}", value);
  return std::strtod(text.c_str(), nullptr);
}

namespace {
bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}
}  // namespace

const Document* FindMember(const Document& object, std::string_view name) {
  if (auto it = object.find(name); it != object.end()) return &*it;
  for (auto it = object.begin(); it != object.end(); ++it)
    if (EqualsIgnoringCase(it.key(), name)) return &*it;
  return nullptr;
}

std::string Dump(const Document& document) {
  // Invalid UTF-8 in a text is replaced rather than thrown: a save must not fail on it.
  return document.dump(-1, ' ', false, Document::error_handler_t::replace);
}

}  // namespace Detail

ReadResult Parse(std::string_view text, Document& document) {
  ReadResult result;
  if (text.empty()) {
    result.Error = "the text is empty";
    return result;
  }
  try {
    document = ParseOrdered(text, "the text");
  } catch (const ReadError& e) {
    result.Error = e.what();
    return result;
  }
  result.Ok = true;
  return result;
}

}  // namespace Engine::Json
