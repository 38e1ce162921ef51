#pragma once
// Shaped widths of text pieces by language, pixel size and text. Wrapping measures the same
// pieces again and again (each candidate line, the emitted line, the unwrapped and the wrapped
// layout, every width an animated box passes through), and each measure shapes the piece anew.
// The fonts never change under a library, so an entry is never stale. Bounded: two
// generations, the older dropped whole when the newer fills.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace Engine {

class TextMeasureCache {
 public:
  using Measure = std::function<float(std::string_view text, std::string_view language, int pixelSize)>;

  explicit TextMeasureCache(Measure measure, std::size_t entriesPerGeneration = 8192)
      : _measure(std::move(measure)), _limit(entriesPerGeneration) {}

  float Width(std::string_view text, std::string_view language, int pixelSize);

  std::size_t Size() const { return _newer.size() + _older.size(); }
  int Measured() const { return _measured; }

 private:
  Measure _measure;
  std::size_t _limit;
  std::unordered_map<std::string, float> _newer, _older;
  std::string _key;  // reused, so a hit allocates nothing once it has grown
  int _measured = 0;
};

}  // namespace Engine
