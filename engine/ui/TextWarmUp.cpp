/*
 * Prepares fonts and glyphs ahead of drawing by walking an object tree and warming each non-empty
 * text in the font library. TextEngine::Layout is not called, so no block is cached.
 */
#include "engine/ui/TextWarmUp.h"

#include "engine/ui/Text.h"

#include <algorithm>
#include <cmath>

namespace Engine {

void WarmTextsUnder(TextEngine& texts, const GameObject& root, float scale) {
  for (const auto& text : root.GetComponents<Text>()) {
    if (text->GetText().empty()) continue;
    const std::string& language = text->Language().empty() ? Text::DefaultLanguage() : text->Language();
    // The same rounding a text uses for its request.
    const int pixelSize = std::max(1, static_cast<int>(std::lround(text->FontSize() * scale)));
    // Warmed for one pixel size, so a scale other than the canvas's own may prepare a size the
    // draw will not ask for.
    texts.Fonts().Warm(text->GetText(), language, pixelSize);
  }
  for (const auto& child : root.Children()) WarmTextsUnder(texts, *child, scale);
}

void LookUpFontFaces() {
  for (FontFace face : {FontFace::Latin, FontFace::Thai, FontFace::Chinese}) FontLibrary::FindFace(face);
}

}  // namespace Engine
