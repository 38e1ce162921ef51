#pragma once
// What the main-menu transitions need of the menu screen, which lives above them: the group
// whose first usable button gets the selection once the menu is in.
#include "engine/kernel/Object.h"

namespace Halfday {

class IMainMenuScreen {
 public:
  virtual ~IMainMenuScreen() = default;
  virtual Engine::Ref<Engine::GameObject> MainMenuButtonGroup() const = 0;
};

}  // namespace Halfday
