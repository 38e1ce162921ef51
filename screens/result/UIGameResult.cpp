#include "screens/result/UIGameResult.h"

namespace Halfday {

void RegisterResultScreenComponents() { Engine::ComponentRegistry::Global().Register<UIGameResult>(); }

}  // namespace Halfday
