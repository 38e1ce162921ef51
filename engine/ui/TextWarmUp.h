#pragma once
// Fonts and glyphs for texts that are about to be shown: opening a font at a new size and
// loading its glyphs is the costliest part of a text's first draw, so a screen built from a
// template can have it done in frames that have time to spare.
#include "engine/kernel/Object.h"
#include "engine/ui/TextEngine.h"

namespace Engine {

// Every text under root, active or not, in its language at the pixel size a canvas of that
// scale draws it.
void WarmTextsUnder(TextEngine& texts, const GameObject& root, float scale);

// Finds every face through fontconfig, whose first look-up reads its whole configuration; any
// thread, so a worker can take it off the frames.
void LookUpFontFaces();

}  // namespace Engine
