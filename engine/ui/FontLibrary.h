#pragma once
// Fonts through SDL2_ttf (HarfBuzz shaping) found by fontconfig: Noto Sans for Latin,
// Noto Sans Thai, Noto Sans CJK SC. A text's language picks its primary font; SDL2_ttf has no
// fallback, so characters the primary font lacks (digits in a Thai line, say) are drawn in
// runs with the first other face that has them.
#include "engine/render/PixelImage.h"
#include "engine/ui/TextLayout.h"

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

enum class FontFace { Latin, Thai, Chinese };

struct FontFile {
  std::filesystem::path path;
  int index = 0;
};

class FontLibrary {
 public:
  FontLibrary();
  ~FontLibrary();
  FontLibrary(const FontLibrary&) = delete;
  FontLibrary& operator=(const FontLibrary&) = delete;

  // "th" → Thai, "zh…" → Chinese, anything else → Latin.
  static FontFace FaceForLanguage(std::string_view language);
  // Found through fontconfig once per process; nullopt (logged) when not installed.
  static std::optional<FontFile> FindFace(FontFace face);
  bool Ready() const { return _ready; }

  float Measure(std::string_view utf8, std::string_view language, int pixelSize);
  int LineHeight(std::string_view language, int pixelSize);
  // Opens the fonts a text needs at that size and loads its glyphs, so the first frame that
  // draws it finds them ready; what is drawn stays the same.
  void Warm(std::string_view utf8, std::string_view language, int pixelSize);
  // Whether the face was opened at that size (tried, even if it failed).
  bool IsOpen(FontFace face, int pixelSize) const { return _fonts.contains({static_cast<int>(face), pixelSize}); }
  std::size_t OpenCount() const { return _fonts.size(); }
  // White glyphs with coverage in alpha; lines aligned inside the widest (alignX 0, 0.5, 1).
  PixelImage Render(std::string_view text, const std::vector<TextLine>& lines, std::string_view language,
                    int pixelSize, float alignX, float lineSpacing);

 private:
  struct Font;
  struct Run {
    std::size_t begin, end;
    Font* font;
  };
  Font* Get(FontFace face, int pixelSize);
  std::vector<Run> Runs(std::string_view utf8, std::string_view language, int pixelSize);

  bool _ready = false;
  std::map<std::pair<int, int>, std::unique_ptr<Font>> _fonts;
};

}  // namespace Engine
