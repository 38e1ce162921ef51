#pragma once
// The flowchart's side: from flowchart.txt (checked against the clips of clips.txt and the
// checkpoints of slots.txt) it writes the two node tables, flowchart/NodeCollection.json and
// flowchart/TimelineCollection.json, and one atlas of scene pictures a name prefix,
// atlases/Flowchart<Prefix>.png with its sprite table. Without flowchart.txt it does nothing.
#include "tools/halfday-content/ContentBuild.h"

namespace Tools::Content {

void RunFlowchartStage(ContentBuild& build);

}  // namespace Tools::Content
