#include "engine/ui/TextMeasureCache.h"

#include <fmt/format.h>

namespace Engine {

float TextMeasureCache::Width(std::string_view text, std::string_view language, int pixelSize) {
  // The language's length first, so no language and text pair reads as another.
  _key.clear();
  fmt::format_to(std::back_inserter(_key), "{} {} {}{}", pixelSize, language.size(), language, text);
  if (auto it = _newer.find(_key); it != _newer.end()) return it->second;
  float width;
  if (auto it = _older.find(_key); it != _older.end()) {
    width = it->second;
  } else {
    width = _measure(text, language, pixelSize);
    ++_measured;
  }
  if (_newer.size() >= _limit) {
    _older = std::move(_newer);
    _newer.clear();
  }
  _newer.emplace(_key, width);
  return width;
}

}  // namespace Engine
