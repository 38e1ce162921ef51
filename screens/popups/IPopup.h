#pragma once
// What callers see of a popup: its message text, its close button and whether it is wired.
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

#include <string>

namespace Halfday {

class IPopup {
 public:
  virtual ~IPopup() = default;
  virtual const Engine::Ref<Engine::Text>& PopupMessageText() const = 0;
  virtual bool IsClosable() const = 0;
  virtual void SetIsClosable(bool closable) = 0;
  virtual const Engine::Ref<Engine::Button>& CloseButton() const = 0;
  virtual void SetMessage(const std::string& message) = 0;
};

}  // namespace Halfday
