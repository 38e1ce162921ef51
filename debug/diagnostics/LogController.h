#pragma once
// The engine log's switch in scene data: from its wake-up, _enableLogging is written to the
// log's enabled flag, then again every frame. Destroying it switches the log back on, so a
// removed switch never leaves the game silent.
#include "engine/kernel/ComponentRegistry.h"

namespace Halfday {

class LogController : public Engine::Component {
  HALFDAY_COMPONENT(LogController, "Halfday::LogController")

 public:
  static void DescribeFields(Engine::FieldList<LogController>& f) {
    f.Add("_enableLogging", &LogController::_enableLogging);
  }
  bool _enableLogging = true;

 protected:
  void Wake() override;
  void Update() override;
  void OnDestroy() override;
};

}  // namespace Halfday
