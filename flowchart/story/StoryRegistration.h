#pragma once
namespace Halfday {
// Registers the story flowchart's screen, route generator, controller and highlight.
void RegisterFlowchartStoryComponents();
}  // namespace Halfday
