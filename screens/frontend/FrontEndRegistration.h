#pragma once
namespace Halfday {

// Registers the download road's screens for template files.
void RegisterFrontEndScreenComponents();

}  // namespace Halfday
