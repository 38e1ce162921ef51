/*
 * Hands out the installed permission service, or the static desktop one while none is set.
 */
#include "engine/storage/Permissions.h"

namespace Engine {

namespace {

class DesktopPermissions final : public PermissionService {
 public:
  bool IsGranted(const std::string&) const override { return true; }
  void Request(const std::string&) override {}
};

DesktopPermissions g_desktop;
// Not owned; the choice is made afresh on each Permissions() call.
PermissionService* g_service = nullptr;

}  // namespace

PermissionService& Permissions() { return g_service ? *g_service : g_desktop; }

void SetPermissionService(PermissionService* service) { g_service = service; }

}  // namespace Engine
