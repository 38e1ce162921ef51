#pragma once
// Registers the video timeline editor's component types for scene data; safe to call again.
namespace Halfday::Editor {

void RegisterEditorComponents();

}  // namespace Halfday::Editor
