#pragma once
// Asks once, when it first runs, for the permission to read shared storage if it is not
// granted yet. The answer is not awaited. On the desktop everything is granted.
#include "engine/kernel/ComponentRegistry.h"

namespace Halfday {

class PermissionRequester : public Engine::Component {
  HALFDAY_COMPONENT(PermissionRequester, "Halfday::PermissionRequester")

 public:
  static constexpr const char* kReadExternalStorage = "android.permission.READ_EXTERNAL_STORAGE";

 protected:
  void FirstFrame() override;
};

// Registers the component with the component registry, so scene data can place it.
void RegisterStorageComponents();

}  // namespace Halfday
