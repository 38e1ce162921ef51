#include "engine/kernel/Task.h"

namespace Engine::Detail {

void ReportUnobservedException(const std::exception_ptr& exception) {
  try {
    std::rethrow_exception(exception);
  } catch (const OperationCanceledException&) {
    // Cancellation ends a task on purpose; nothing to report.
  } catch (const std::exception& e) {
    Log::Error("Unhandled exception in a task: {}", e.what());
  } catch (...) {
    Log::Error("Unhandled unknown exception in a task");
  }
}

}  // namespace Engine::Detail
