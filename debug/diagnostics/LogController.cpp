/*
 * Copies _enableLogging into the log's global flag, so a SetEnabled call made elsewhere lasts only
 * until the next Update here.
 */
#include "debug/diagnostics/LogController.h"

#include "engine/kernel/Log.h"

namespace Halfday {

void LogController::Wake() { Engine::Log::SetEnabled(_enableLogging); }

void LogController::Update() { Engine::Log::SetEnabled(_enableLogging); }

void LogController::OnDestroy() { Engine::Log::SetEnabled(true); }

}  // namespace Halfday
