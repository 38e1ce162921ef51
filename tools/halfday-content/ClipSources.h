#pragma once
// Reads the clip side of the sources: clips.txt (clips and their tracks), slots.txt (the slot
// list, node slots, checkpoints, slot locks) and loaders.txt (the conversations' loader data).
// Faults of form go to errors with their file and line; what reads well is kept.
#include "tools/halfday-content/ClipModel.h"
#include "tools/halfday-content/SourceReader.h"

namespace Tools::Content {

void ReadClips(const SourceFile& file, ClipStory& story, ContentErrors& errors);
void ReadSlots(const SourceFile& file, ClipStory& story, ContentErrors& errors);
void ReadLoaders(const SourceFile& file, ClipStory& story, ContentErrors& errors);

}  // namespace Tools::Content
