#pragma once
// Registers the input debug canvases for scene data.
namespace Halfday {
void RegisterInputCanvasComponents();
}
