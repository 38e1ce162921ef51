/*
 * Turns a caught exception into one error line that names the list it came from.
 */
#include "engine/kernel/ListenerList.h"

#include "engine/kernel/Log.h"

namespace Engine::Detail {

void LogListenerException(std::string_view listName, const std::exception_ptr& exception) {
  std::string_view name = listName.empty() ? std::string_view("(unnamed list)") : listName;
  try {
    // An exception_ptr can't be read directly, so it is thrown again to reach what().
    std::rethrow_exception(exception);
  } catch (const std::exception& e) {
    Log::Error("Exception in a listener of {}: {}", name, e.what());
  } catch (...) {
    Log::Error("Exception in a listener of {}: unknown exception", name);
  }
}

}  // namespace Engine::Detail
