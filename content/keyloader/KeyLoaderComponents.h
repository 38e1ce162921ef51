#pragma once
namespace Halfday {

// Registers the key-to-path loader manager for scene data.
void RegisterKeyLoaderComponents();

}  // namespace Halfday
