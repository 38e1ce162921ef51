#pragma once
// Registers the test scenes' components for scene data.
namespace Halfday {
void RegisterTestSceneComponents();
}
