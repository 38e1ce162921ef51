#pragma once
// The device record of the run: which kind of device and view the game runs in and the input
// switches of the 360-degree view. Scene data gives it as one object:
//   "DeviceSetting": {"DeviceModeName": "2D", "IsVRMode": false, "DeviceMode": 4,
//                     "EnableGyroscope": false, "EnableTouchInput": true}
#include "core/keys/Enums.h"
#include "engine/kernel/ComponentRegistry.h"

#include <string>

namespace Halfday {

struct DeviceSetting {
  std::string DeviceModeName;  // "2D" for Mobile2D, "VR" otherwise, once the mode was applied
  bool IsVRMode = false;
  // The game ships only the 2D scenes, so a record without scene values is a 2D device.
  Halfday::DeviceMode DeviceMode = Halfday::DeviceMode::Mobile2D;
  bool EnableGyroscope = false;
  bool EnableTouchInput = false;
};

// The enumerator name ("Mobile2D"); the number for a value outside the enumeration.
inline std::string DeviceModeText(Halfday::DeviceMode mode) {
  for (auto& m : EnumInfo<Halfday::DeviceMode>::Members)
    if (m.Value == mode) return std::string(m.Name);
  return std::to_string(static_cast<int>(mode));
}

inline bool IsDeviceMode(Halfday::DeviceMode mode) {
  for (auto& m : EnumInfo<Halfday::DeviceMode>::Members)
    if (m.Value == mode) return true;
  return false;
}

}  // namespace Halfday

namespace Engine {

template <>
struct FieldCodec<Halfday::DeviceSetting> {
  // Members left out keep their values; an unknown mode number is refused.
  static void Read(const Json::Cursor& c, Halfday::DeviceSetting& out, const ObjectResolver& refs) {
    if (!c.IsObject()) c.Fail("expected a device setting object");
    if (auto m = c.Find("DeviceModeName")) FieldCodec<std::string>::Read(*m, out.DeviceModeName, refs);
    if (auto m = c.Find("IsVRMode")) FieldCodec<bool>::Read(*m, out.IsVRMode, refs);
    if (auto m = c.Find("DeviceMode")) {
      Halfday::DeviceMode mode{};
      FieldCodec<Halfday::DeviceMode>::Read(*m, mode, refs);
      if (!Halfday::IsDeviceMode(mode))
        m->Fail("DeviceMode " + std::to_string(static_cast<int>(mode)) + " is no device mode");
      out.DeviceMode = mode;
    }
    if (auto m = c.Find("EnableGyroscope")) FieldCodec<bool>::Read(*m, out.EnableGyroscope, refs);
    if (auto m = c.Find("EnableTouchInput")) FieldCodec<bool>::Read(*m, out.EnableTouchInput, refs);
  }
  static void Copy(const Halfday::DeviceSetting& from, Halfday::DeviceSetting& to, const CloneMap&) { to = from; }
};

}  // namespace Engine
