#pragma once
// Layer masks for queries, over the kernel's one table of layer names.
#include <initializer_list>
#include <string_view>

namespace Engine::LayerMask {

inline constexpr int AllLayers = ~0;

// The bits of the named layers; names the table lacks add nothing.
int GetMask(std::initializer_list<std::string_view> names);
int NameToLayer(std::string_view name);
std::string_view LayerToName(int layer);
// Whether mask takes an object on layer (0 to 31; others never match).
bool Contains(int mask, int layer);

}  // namespace Engine::LayerMask
