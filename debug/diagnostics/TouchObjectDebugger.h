#pragma once
// Loggers of what a touch hits. TouchObjectDebugger reports, for each touch that begins (or,
// when asked, each held one), the UI, 3D and 2D hits under it as one log entry; RaycastDebug
// names the selected object while the primary touch is down.
#include "engine/kernel/ComponentRegistry.h"
#include "engine/input/InputDevice.h"
#include "engine/physics/Physics.h"
#include "engine/ui/Camera.h"

#include <array>
#include <string>
#include <string_view>

namespace Halfday {

class TouchObjectDebugger : public Engine::Component {
  HALFDAY_COMPONENT(TouchObjectDebugger, "Halfday::TouchObjectDebugger")

 public:
  static void DescribeFields(Engine::FieldList<TouchObjectDebugger>& f);

  Engine::Ref<Engine::Camera> targetCamera;  // empty: the main camera
  float maxDistance = 1000;
  int layerMask = Engine::LayerMask::AllLayers;
  Engine::QueryTriggerInteraction triggerInteraction = Engine::QueryTriggerInteraction::Collide;
  bool logEveryFrameWhileHolding = false;
  bool includeUIRaycast = true;
  bool sortByDistance = true;  // the queries give hits nearest first either way

  // Builds and logs the report of a point (screen pixels, y up); empty without a camera
  // (warned).
  std::string Report(std::string_view source, Engine::Vector2 screen);

 protected:
  void OnEnable() override;
  void Update() override;

 private:
  void AppendUIHits(std::string& out, Engine::Vector2 screen) const;
  void Append3DHits(std::string& out, const Engine::Camera& camera, Engine::Vector2 screen) const;
  void Append2DHits(std::string& out, const Engine::Camera& camera, Engine::Vector2 screen) const;

  struct Finger {
    bool pressed = false;
    Engine::Vector2 position;
  };
  std::array<Finger, Engine::Input::InputDevice::MaxTouches> _fingers{};
};

class RaycastDebug : public Engine::Component {
  HALFDAY_COMPONENT(RaycastDebug, "Halfday::RaycastDebug")

 protected:
  void Update() override;
};

}  // namespace Halfday
