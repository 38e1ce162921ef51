#pragma once
namespace Halfday {
// The node-graph kit's demonstration components, for the demonstration scenes.
void RegisterGraphDemoComponents();
}  // namespace Halfday
