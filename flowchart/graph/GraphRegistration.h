#pragma once
// Registers the node-graph kit's components, so scene data and templates can hold them.
namespace Halfday {

void RegisterFlowchartGraphComponents();

}  // namespace Halfday
