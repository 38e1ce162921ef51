#pragma once
// The warning before a date: the base popup from the pool with the localized message, "Accept"
// (picks the character) and "Cancel" (the back button, selected first). Either closes it.
#include "engine/kernel/Object.h"

#include <string>

namespace Halfday::MapDateWarning {

constexpr const char* kObjectName = "PopupWarningSelectCharacterBeforeDate";

// The popup's object; none (with an error) when the pool has no base popup.
Engine::Ref<Engine::GameObject> Open(const std::string& character);

}  // namespace Halfday::MapDateWarning
