/*
 * Measures and draws text that may need several fonts in one line. Runs splits a string into byte
 * ranges with one font each, and Measure, Warm and Render all go through it, so widths and pixels
 * come from the same split. Runs gets its fonts from Get, which caches them by face and pixel
 * size, while FindFace keeps fontconfig's answers for the whole process. If SDL_ttf did not start,
 * Get returns null: widths are then 0, images empty, and the line height is the pixel size.
 */
#include "engine/ui/FontLibrary.h"

#include "engine/kernel/Log.h"

#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>
#include <mutex>

namespace Engine {

// Owns the SDL_ttf font. A null font inside records that opening was tried and failed, so users
// test both the Font pointer and this member.
struct FontLibrary::Font {
  TTF_Font* font = nullptr;
  FontFace face;
  ~Font() {
    if (font) TTF_CloseFont(font);
  }
};

namespace {

struct FaceQuery {
  const char* family;
  const char* language;
  const char* script;  // HarfBuzz script tag
};

FaceQuery QueryFor(FontFace face) {
  switch (face) {
    case FontFace::Thai: return {"Noto Sans Thai", "th", "Thai"};
    case FontFace::Chinese: return {"Noto Sans CJK SC", "zh-cn", "Hani"};
    case FontFace::Latin: break;
  }
  return {"Noto Sans", "en", "Latn"};
}

std::optional<FontFile> Lookup(FontFace face) {
  FaceQuery q = QueryFor(face);
  // This loads a configuration of its own, which is destroyed below together with the patterns.
  FcConfig* config = FcInitLoadConfigAndFonts();
  if (!config) return std::nullopt;
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(q.family));
  FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>(q.language));
  FcPatternAddInteger(pattern, FC_WEIGHT, FC_WEIGHT_REGULAR);
  // fontconfig expects both substitutions on a pattern before FcFontMatch; they apply the
  // configured rules and fill in the properties left unset.
  FcConfigSubstitute(config, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(config, pattern, &result);
  std::optional<FontFile> out;
  if (match) {
    FcChar8* family = nullptr;
    FcChar8* file = nullptr;
    int index = 0;
    FcPatternGetInteger(match, FC_INDEX, 0, &index);
    // fontconfig offers its nearest font when the wanted one is absent, so a match counts only if
    // its family is exactly the one asked for. Both strings belong to match, so the path is copied
    // out before the pattern is destroyed.
    if (FcPatternGetString(match, FC_FAMILY, 0, &family) == FcResultMatch &&
        FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch &&
        std::string_view(reinterpret_cast<const char*>(family)) == q.family)
      out = FontFile{reinterpret_cast<const char*>(file), index};
    FcPatternDestroy(match);
  }
  FcPatternDestroy(pattern);
  FcConfigDestroy(config);
  if (!out) Log::Error("The font '{}' is not installed (fontconfig found no match)", q.family);
  return out;
}

// Decodes one code point; advances i. Invalid bytes come back as U+FFFD.
char32_t NextCodePoint(std::string_view s, std::size_t& i) {
  auto c = static_cast<unsigned char>(s[i]);
  // The lead byte gives the length: 0x00-0x7F one byte, 0xC0-0xDF two, 0xE0-0xEF three, 0xF0-0xF7
  // four. Others, such as a stray continuation byte, give 0.
  int length = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
  // A bad lead byte or a sequence cut off by the end uses up one byte, so the loop in Runs moves
  // forward on any input.
  if (length == 0 || i + static_cast<std::size_t>(length) > s.size()) {
    ++i;
    return 0xFFFD;
  }
  // The mask keeps the lead byte's payload, and each further byte adds six bits. For C3 A9 the
  // mask is 0x7F >> 2 = 0x1F, so 3 is kept, and (3 << 6) | 0x29 gives U+00E9.
  char32_t cp = length == 1 ? c : c & (0x7F >> length);
  for (int k = 1; k < length; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]) & 0x3F);
  i += static_cast<std::size_t>(length);
  return cp;
}

// Zero-width space, non-joiner and joiner, and the variation selectors U+FE00 to U+FE0F. Runs
// looks for no other font for these, since a run break here would separate them from the character
// they act on.
bool IsJoiner(char32_t cp) { return cp == 0x200B || cp == 0x200C || cp == 0x200D || (cp >= 0xFE00 && cp <= 0xFE0F); }

}  // namespace

FontLibrary::FontLibrary() {
  if (TTF_Init() != 0) {
    Log::Error("SDL_ttf could not start: {}", TTF_GetError());
    return;
  }
  _ready = true;
}

FontLibrary::~FontLibrary() {
  // The fonts have to be closed while SDL_ttf is still running; left to the member's own
  // destructor, they would be closed after TTF_Quit.
  _fonts.clear();
  if (_ready) TTF_Quit();
}

FontFace FontLibrary::FaceForLanguage(std::string_view language) {
  // Only the first two characters count, and case matters: "zh-cn" and "zh-tw" both give Chinese.
  if (language.substr(0, 2) == "th") return FontFace::Thai;
  if (language.substr(0, 2) == "zh") return FontFace::Chinese;
  return FontFace::Latin;
}

std::optional<FontFile> FontLibrary::FindFace(FontFace face) {
  static std::mutex mutex;
  static std::map<FontFace, std::optional<FontFile>> found;
  std::lock_guard lock(mutex);
  auto it = found.find(face);
  // Misses are stored too, so a font that is not installed is searched for and logged once. The
  // lock is held during the search, so a second thread waits for the answer instead of repeating
  // the work.
  if (it == found.end()) it = found.emplace(face, Lookup(face)).first;
  return it->second;
}

FontLibrary::Font* FontLibrary::Get(FontFace face, int pixelSize) {
  if (!_ready) return nullptr;
  auto key = std::make_pair(static_cast<int>(face), pixelSize);
  auto it = _fonts.find(key);
  if (it != _fonts.end()) return it->second.get();
  auto font = std::make_unique<Font>();
  font->face = face;
  if (auto file = FindFace(face)) {
    font->font = TTF_OpenFontIndex(file->path.c_str(), pixelSize, file->index);
    if (!font->font) {
      Log::Error("Could not open the font '{}': {}", file->path.string(), TTF_GetError());
    } else {
      TTF_SetFontScriptName(font->font, QueryFor(face).script);
      TTF_SetFontDirection(font->font, TTF_DIRECTION_LTR);
    }
  }
  Font* raw = font.get();
  // The entry is kept even when no font could be opened, which stops a retry and a new log line at
  // each call. The map holds pointers, so a Font returned earlier stays where it is as others are
  // added.
  _fonts.emplace(key, std::move(font));
  return raw;
}

std::vector<FontLibrary::Run> FontLibrary::Runs(std::string_view utf8, std::string_view language, int pixelSize) {
  std::vector<Run> runs;
  FontFace primaryFace = FaceForLanguage(language);
  Font* primary = Get(primaryFace, pixelSize);
  std::size_t i = 0;
  while (i < utf8.size()) {
    std::size_t start = i;
    char32_t cp = NextCodePoint(utf8, i);
    Font* chosen = primary;
    // Joiners and marks stay with the run they follow.
    if (!IsJoiner(cp) && cp >= 0x20 && (!primary || !primary->font || !TTF_GlyphIsProvided32(primary->font, cp))) {
      // The first face in this order that has the character wins. If none has it, the character
      // stays with the primary font.
      for (FontFace f : {FontFace::Latin, FontFace::Thai, FontFace::Chinese}) {
        if (f == primaryFace) continue;
        Font* other = Get(f, pixelSize);
        if (other && other->font && TTF_GlyphIsProvided32(other->font, cp)) {
          chosen = other;
          break;
        }
      }
    }
    // A joiner extends the last run whatever its font. If the Thai font lacks digits, two Thai
    // letters of three bytes each followed by "12" give the runs 0-6 in Thai and 6-8 in Latin.
    if (!runs.empty() && (runs.back().font == chosen || IsJoiner(cp))) runs.back().end = i;
    else runs.push_back({start, i, chosen});
  }
  return runs;
}

float FontLibrary::Measure(std::string_view utf8, std::string_view language, int pixelSize) {
  float total = 0;
  for (const Run& run : Runs(utf8, language, pixelSize)) {
    if (!run.font || !run.font->font) continue;
    // SDL_ttf wants a null-terminated string, which a slice of the view is not, hence the copy.
    std::string piece(utf8.substr(run.begin, run.end - run.begin));
    int w = 0, h = 0;
    if (TTF_SizeUTF8(run.font->font, piece.c_str(), &w, &h) == 0) total += static_cast<float>(w);
  }
  return total;
}

void FontLibrary::Warm(std::string_view utf8, std::string_view language, int pixelSize) {
  // Rendering fills the font's glyph cache with outlines, metrics and coverage alike.
  SDL_Color white{255, 255, 255, 255};
  for (const Run& run : Runs(utf8, language, pixelSize)) {
    if (!run.font || !run.font->font) continue;
    std::string piece(utf8.substr(run.begin, run.end - run.begin));
    if (SDL_Surface* rendered = TTF_RenderUTF8_Blended(run.font->font, piece.c_str(), white)) SDL_FreeSurface(rendered);
  }
}

int FontLibrary::LineHeight(std::string_view language, int pixelSize) {
  Font* font = Get(FaceForLanguage(language), pixelSize);
  return font && font->font ? TTF_FontLineSkip(font->font) : pixelSize;
}

PixelImage FontLibrary::Render(std::string_view text, const std::vector<TextLine>& lines, std::string_view language,
                               int pixelSize, float alignX, float lineSpacing) {
  Font* primary = Get(FaceForLanguage(language), pixelSize);
  // Line height and baseline come from the primary font, so without it the image is empty even if
  // another face could draw the text.
  if (!primary || !primary->font || lines.empty()) return {};
  int lineHeight = TTF_FontLineSkip(primary->font);
  int ascent = TTF_FontAscent(primary->font);
  int step = static_cast<int>(std::lround(lineHeight * lineSpacing));
  float widest = 0;
  for (const TextLine& line : lines) widest = std::max(widest, line.width);
  int width = std::max(1, static_cast<int>(std::ceil(widest)));
  // The spacing lies between lines only. With a line height of 20 and a spacing of 1.2 the step is
  // 24, and three lines take 24 * 2 + 20 = 68 pixels.
  int height = std::max(1, step * (static_cast<int>(lines.size()) - 1) + lineHeight);
  PixelImage image(width, height);
  // Colour is white in every pixel, drawn or not; the glyph loop below changes alpha alone.
  for (std::size_t p = 0; p < image.pixels.size(); p += 4) image.pixels[p] = image.pixels[p + 1] = image.pixels[p + 2] = 255;

  SDL_Color white{255, 255, 255, 255};
  for (std::size_t l = 0; l < lines.size(); ++l) {
    const TextLine& line = lines[l];
    std::string_view content = text.substr(line.begin, line.end - line.begin);
    // With a widest line of 100, a line of 60 and alignX 0.5, the line starts at x = 20.
    int x = static_cast<int>(std::lround((widest - line.width) * alignX));
    int baseline = static_cast<int>(l) * step + ascent;
    for (const Run& run : Runs(content, language, pixelSize)) {
      if (!run.font || !run.font->font) continue;
      std::string piece(content.substr(run.begin, run.end - run.begin));
      SDL_Surface* rendered = TTF_RenderUTF8_Blended(run.font->font, piece.c_str(), white);
      if (!rendered) continue;
      // In this format alpha is the top byte of each 32-bit pixel, which the shift by 24 below
      // relies on. Rows are pitch bytes apart, which can be more than the width needs.
      SDL_Surface* argb = SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_ARGB8888, 0);
      SDL_FreeSurface(rendered);
      if (!argb) continue;
      // Each font has its own ascent, so a run is placed by the shared baseline: with a baseline
      // of 30 and an ascent of 18 its top row is 12.
      int top = baseline - TTF_FontAscent(run.font->font);
      for (int y = 0; y < argb->h; ++y) {
        int ty = top + y;
        if (ty < 0 || ty >= height) continue;
        const auto* row = reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(argb->pixels) + y * argb->pitch);
        for (int px = 0; px < argb->w; ++px) {
          int tx = x + px;
          if (tx < 0 || tx >= width) continue;
          auto alpha = static_cast<std::uint8_t>(row[px] >> 24);
          std::uint8_t* out = image.At(tx, ty);
          // Where neighbouring runs overlap the stronger coverage stays, so transparent parts of a
          // later surface do not erase earlier glyphs.
          out[3] = std::max(out[3], alpha);
        }
      }
      x += argb->w;
      SDL_FreeSurface(argb);
    }
  }
  return image;
}

}  // namespace Engine
