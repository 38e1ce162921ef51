#include "screens/dialogue/UISendMessage.h"

namespace Halfday {

void RegisterDialogueScreenComponents() { Engine::ComponentRegistry::Global().Register<UISendMessage>(); }

}  // namespace Halfday
