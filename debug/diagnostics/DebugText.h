#pragma once
// How the debug components write objects and values: hierarchy paths and vectors.
#include "engine/kernel/Math.h"
#include "engine/kernel/Object.h"

#include <string>

namespace Halfday::DebugText {

// Each parent's name and " / ", root first, then the object's; "<null>" without one.
std::string HierarchyPath(const Engine::GameObject* object);
// "BoxCollider" of "Engine.BoxCollider".
std::string ShortTypeName(const Engine::Component& component);
// The engine's text form of a component's object: "Close (Button)"; "None" without one.
std::string ObjectText(const Engine::Component* component);
// "True" or "False".
std::string Flag(bool value);
// "(1.00, 2.00)" and "(1.00, 2.00, 3.00)".
std::string Vector(Engine::Vector2 v);
std::string Vector(Engine::Vector3 v);

}  // namespace Halfday::DebugText
