#pragma once

namespace Halfday {

// VirtualMouse and RegisterBackButton, for scene data.
void RegisterInputComponents();

}  // namespace Halfday
