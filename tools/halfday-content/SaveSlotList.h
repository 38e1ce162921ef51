#pragma once
// The slots the story may write: the "slots" lines of slots.txt (GameSave's slot list; a new
// game clears exactly these). nullopt, with a refusal, when slots.txt has none.
#include "tools/halfday-content/ContentBuild.h"

#include <optional>
#include <set>

namespace Tools::Content {

std::optional<std::set<int>> ReadSaveSlotList(ContentBuild& build);

}  // namespace Tools::Content
