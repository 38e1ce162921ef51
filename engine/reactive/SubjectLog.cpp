/*
 * Turns a stored handler exception into an error line in the log; it is rethrown and caught here
 * because an exception_ptr reveals its type and text only that way.
 */
#include "engine/reactive/Subject.h"

#include "engine/kernel/Log.h"

namespace Engine::Detail {

void LogHandlerException(std::string_view streamName, const std::exception_ptr& exception) {
  std::string_view name = streamName.empty() ? std::string_view("(unnamed stream)") : streamName;
  try {
    std::rethrow_exception(exception);
  } catch (const std::exception& e) {
    Log::Error("Exception in a subscriber of {}: {}", name, e.what());
  } catch (...) {
    Log::Error("Exception in a subscriber of {}: unknown exception", name);
  }
}

}  // namespace Engine::Detail
