#pragma once
// dialogue/story.json, the dialogue database the engine's DialogueDatabase reads: the cast,
// items, variables and conversations of build.Story. Texts are keyed "" (the en text, which
// any other language falls back to), "th", "zh-Hans" and "zh-Hant".
#include "tools/halfday-content/ContentBuild.h"

namespace Tools::Content {

void WriteDialogueDatabase(ContentBuild& build);

}  // namespace Tools::Content
