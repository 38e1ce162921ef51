/*
 * Requests the permission to read shared storage on the component's first frame, and skips the
 * request when it is already granted.
 */
#include "content/storage/PermissionRequester.h"

#include "engine/kernel/ComponentRegistry.h"
#include "engine/storage/Permissions.h"

namespace Halfday {

void RegisterStorageComponents() { Engine::ComponentRegistry::Global().Register<PermissionRequester>(); }

void PermissionRequester::FirstFrame() {
  auto& permissions = Engine::Permissions();
  if (!permissions.IsGranted(kReadExternalStorage)) permissions.Request(kReadExternalStorage);
}

}  // namespace Halfday
