#pragma once

namespace Halfday {

// Registers the two node tables and the save-slot table with the component registry.
void RegisterFlowchartTableComponents();

}  // namespace Halfday
