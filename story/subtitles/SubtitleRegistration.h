#pragma once
// Registers LocalizedManager and LocalizedAudio with the component registry.
namespace Halfday {
void RegisterSubtitleComponents();
}
