#pragma once
namespace Halfday {
// Registers the play-through chart's panel, generator and column with the component registry.
void RegisterFlowchartTimelineComponents();
}  // namespace Halfday
