#pragma once
// A full-screen image that publishes OnTapScreen when it is pressed (the overlays' auto-hide
// shows them again on it).
#include "engine/kernel/ComponentRegistry.h"

namespace Halfday {

class TapChecker : public Engine::Component {
  HALFDAY_COMPONENT(TapChecker, "Halfday::TapChecker")

 public:
  static void TapScreen();

 protected:
  void FirstFrame() override;
};

// Registers the auto-hide and the tap checker for scene and template files.
void RegisterAutoHideComponents();

}  // namespace Halfday
