#pragma once
// The controller of the scene "DownloadVideo". The video download runs from the main menu, and
// nothing loads this scene; it is kept for its scene data, so the controller has no behaviour.
#include "engine/kernel/ComponentRegistry.h"

namespace Halfday {

class DownloadVideoScene : public Engine::Component {
  HALFDAY_COMPONENT(DownloadVideoScene, "Halfday::DownloadVideoScene")
};

}  // namespace Halfday
