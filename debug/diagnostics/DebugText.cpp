/*
 * Builds the short texts the debug components put in their logs. The functions hold no state, and
 * the two that take pointers accept null and return a placeholder.
 */
#include "debug/diagnostics/DebugText.h"

#include <fmt/format.h>

namespace Halfday::DebugText {

std::string HierarchyPath(const Engine::GameObject* object) {
  if (!object) return "<null>";
  std::string path = object->Name();
  // Climbs from the object and puts each parent in front: "Close" under "Menu" gives "Menu /
  // Close".
  for (const Engine::GameObject* parent = object->Parent(); parent; parent = parent->Parent())
    path = parent->Name() + " / " + path;
  return path;
}

std::string ShortTypeName(const Engine::Component& component) {
  std::string_view name = component.TypeName();
  // Matches either character, so "Halfday::GUIDebug" is cut after its second colon.
  std::size_t dot = name.find_last_of(".:");
  return std::string(dot == std::string_view::npos ? name : name.substr(dot + 1));
}

std::string ObjectText(const Engine::Component* component) {
  // A destroyed component is answered here, before its owner is asked for.
  if (!component || component->IsDestroyed()) return "None";
  return component->Owner().Name() + " (" + ShortTypeName(*component) + ")";
}

std::string Flag(bool value) { return value ? "True" : "False"; }

std::string Vector(Engine::Vector2 v) { return fmt::format("({:.2f}, {:.2f})", v.x, v.y); }

std::string Vector(Engine::Vector3 v) { return fmt::format("({:.2f}, {:.2f}, {:.2f})", v.x, v.y, v.z); }

}  // namespace Halfday::DebugText
