/*
 * Both checkers get the free bytes from one helper and pass its number on unchanged; the outer one
 * also logs a failure.
 */
#include "content/storage/StorageChecker.h"

#include "engine/kernel/Log.h"
#include "engine/kernel/Runtime.h"
#include "engine/storage/StorageSpace.h"

namespace Halfday {

namespace {

Engine::StorageSpace QueryDataFolder() {
  // The data path comes from the application, so without a running one there is nothing to query.
  if (!Engine::Runtime::HasCurrent()) return {-1, "no application is running"};
  return Engine::QueryStorageSpace(Engine::Runtime::Current().App().DataPath());
}

}  // namespace

std::int64_t DownloadVideo::StorageChecker::GetAvailableStorage() { return QueryDataFolder().AvailableBytes; }

std::int64_t StorageChecker::GetAvailableStorage() {
  auto space = QueryDataFolder();
  if (!space.Ok()) Engine::Log::Error("Android storage check failed: {}", space.Error);
  return space.AvailableBytes;
}

}  // namespace Halfday
