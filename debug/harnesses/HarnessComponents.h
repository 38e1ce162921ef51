#pragma once
// Registers the timeline and video harnesses for scene data.
namespace Halfday {
void RegisterHarnessComponents();
}
