#pragma once
// The clip side's stage: from clips.txt, slots.txt and loaders.txt (checked against media.txt,
// the dialogue side, the gameplay scene's binding table and the map templates) it writes the timelines, the
// conversations' loader data (for the 2D and the VR view), their catalog entries, the slot tables
// of the gameplay and start-up scenes, the head-mounted gameplay scene made from the 2D one and
// the two slot CSVs. Without clips.txt it does nothing.
#include "tools/halfday-content/ContentBuild.h"

namespace Tools::Content {

void RunClipStage(ContentBuild& build);

}  // namespace Tools::Content
