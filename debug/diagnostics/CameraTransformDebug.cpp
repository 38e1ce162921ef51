/*
 * Update limits how often LogCameras runs, and LogCameras works in two passes: it collects the
 * cameras of active objects, then writes one log line for each that is still alive. Nothing is
 * kept between reports except the time the next one is due.
 */
#include "debug/diagnostics/CameraTransformDebug.h"

#include "debug/diagnostics/DebugText.h"
#include "engine/kernel/Log.h"
#include "engine/kernel/Runtime.h"
#include "engine/kernel/Scene.h"
#include "engine/render/Projection.h"
#include "engine/ui/Camera.h"

#include <cmath>

#include <fmt/format.h>

namespace Halfday {

namespace {
// Each angle in 0..360, never "-0.00".
Engine::Vector3 Degrees(Engine::Vector3 euler) {
  // fmod keeps the sign of its input: -450 becomes -90 and then 270. -360 becomes -0, which the
  // last addition turns into +0.
  for (float* a : {&euler.x, &euler.y, &euler.z}) {
    *a = std::fmod(*a, 360.0f);
    if (*a < 0) *a += 360.0f;
    *a += 0.0f;
  }
  return euler;
}
}  // namespace

void CameraTransformDebug::Update() {
  float now = static_cast<float>(Engine::Runtime::Current().Time().UnscaledTime);
  if (now < _nextLogTime) return;
  // Counted from now and not from the missed due time, so a long frame leads to one report and no
  // burst to catch up.
  _nextLogTime = now + logInterval;
  LogCameras();
}

void CameraTransformDebug::LogCameras() const {
  std::vector<Engine::Ref<Engine::Camera>> cameras;
  Engine::Runtime::Current().Scenes().ForEachActiveObject([&](Engine::GameObject& o) {
    for (auto& camera : o.GetComponents<Engine::Camera>()) cameras.push_back(camera);
    return true;
  });
  if (cameras.empty()) {
    Engine::Log::Warning("[CameraTransformDebug] No cameras found.");
    return;
  }
  Engine::Log::Info("[CameraTransformDebug] Found {} camera(s)", cameras.size());
  int index = 0;
  for (const auto& camera : cameras) {
    // A skipped camera uses no index, so the printed numbers stay consecutive and may end short of
    // the count logged above.
    if (!Engine::Alive(camera)) continue;
    const Engine::GameObject& o = camera->Owner();
    std::string line = "[CameraTransformDebug] ";
    line += fmt::format("#{} Name: {} | ", index++, o.Name());
    line += "Scene: " + (o.GetScene() ? o.GetScene()->Name() : std::string()) + " | ";
    line += fmt::format("Enabled: {} | ", DebugText::Flag(camera->Enabled()));
    line += fmt::format("ActiveInHierarchy: {} | ", DebugText::Flag(o.ActiveInHierarchy()));
    line += "Tag: " + o.Tag() + " | ";
    line += fmt::format("Position: {} | ", DebugText::Vector(o.Position()));
    line += fmt::format("Rotation: {} | ", DebugText::Vector(Degrees(Engine::EulerFromQuaternion(o.Rotation()))));
    // This is the local scale, so scaling on a parent object does not show in it.
    line += fmt::format("Scale: {}", DebugText::Vector(o.LocalTransform().LocalScale));
    Engine::Log::Info(line);
  }
}

}  // namespace Halfday
