#pragma once

namespace Halfday {

// Registers the node controller, its naming and picture components, the state watcher and the
// replay player with the component registry, so scene data can place them.
void RegisterFlowchartNodeComponents();

}  // namespace Halfday
