/*
 * Builds layer masks from names and tests layers against them, with the name lookups passed on to
 * the kernel.
 */
#include "engine/physics/LayerMask.h"

#include "engine/kernel/Object.h"

namespace Engine::LayerMask {

int GetMask(std::initializer_list<std::string_view> names) {
  unsigned mask = 0;
  for (std::string_view name : names)
    if (int layer = LayerFromName(name); layer >= 0 && layer < 32) mask |= 1u << layer;
  return static_cast<int>(mask);
}

int NameToLayer(std::string_view name) { return LayerFromName(name); }

std::string_view LayerToName(int layer) { return LayerName(layer); }

bool Contains(int mask, int layer) {
  // Checked first, because shifting a 32-bit value by a negative count or by 32 or more is
  // undefined.
  if (layer < 0 || layer > 31) return false;
  return (static_cast<unsigned>(mask) >> layer) & 1u;
}

}  // namespace Engine::LayerMask
