#pragma once
// Runtime permissions of the device, asked for by name. The desktop grants everything and a
// request does nothing; a phone build (or a test) installs its own service.
#include <string>

namespace Engine {

class PermissionService {
 public:
  virtual ~PermissionService() = default;
  virtual bool IsGranted(const std::string& permission) const = 0;
  // Asks the user; the answer comes later, if at all.
  virtual void Request(const std::string& permission) = 0;
};

PermissionService& Permissions();
// nullptr returns to the desktop's service. The caller keeps the service alive meanwhile.
void SetPermissionService(PermissionService* service);

}  // namespace Engine
