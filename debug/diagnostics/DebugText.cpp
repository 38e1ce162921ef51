#include "debug/diagnostics/DebugText.h"

#include <fmt/format.h>

namespace Halfday::DebugText {

std::string HierarchyPath(const Engine::GameObject* object) {
  if (!object) return "<null>";
  std::string path = object->Name();
  for (const Engine::GameObject* parent = object->Parent(); parent; parent = parent->Parent())
    path = parent->Name() + " / " + path;
  return path;
}

std::string Vector(Engine::Vector2 v) { return fmt::format("({:.2f}, {:.2f})", v.x, v.y); }

std::string Vector(Engine::Vector3 v) { return fmt::format("({:.2f}, {:.2f}, {:.2f})", v.x, v.y, v.z); }

}  // namespace Halfday::DebugText
