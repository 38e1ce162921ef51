/*
 * Keeps the one process-wide queue, built on the first call.
 */
#include "engine/ui/InputEvents.h"

namespace Engine {

InputQueue& InputQueue::Global() {
  static InputQueue queue;
  return queue;
}

}  // namespace Engine
