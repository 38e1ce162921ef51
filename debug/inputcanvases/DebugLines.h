#pragma once
// What both input canvases do with their texts and generated lines.
#include "engine/kernel/Object.h"
#include "engine/ui/Text.h"

#include <string>

namespace Halfday::DebugLines {

inline void SetLine(const Engine::Ref<Engine::Text>& text, std::string value) {
  if (Engine::Alive(text)) text->SetText(std::move(value));
}

// Destroys every child of parent (at the end of the frame).
inline void ClearChildren(const Engine::Ref<Engine::GameObject>& parent) {
  if (!Engine::Alive(parent)) return;
  for (const auto& child : parent->Children()) Engine::GameObject::Destroy(child);
}

}  // namespace Halfday::DebugLines
