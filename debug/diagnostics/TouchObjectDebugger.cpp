/*
 * Logs what lies under a finger when it touches the screen. Update compares each finger with its
 * state in _fingers from the update before and calls Report, which gathers UI, 3D and 2D hits into
 * one text and logs it as a single entry. The UI hits come from the event system, while both
 * physics queries start from a ray of targetCamera. RaycastDebug at the end works on its own and
 * shares just the touch-reading helpers.
 */
#include "debug/diagnostics/TouchObjectDebugger.h"

#include "debug/diagnostics/DebugText.h"
#include "engine/input/InputSystem.h"
#include "engine/kernel/Log.h"
#include "engine/physics/Colliders.h"
#include "engine/physics/Physics2D.h"
#include "engine/render/Projection.h"
#include "engine/ui/EventSystem.h"

#include <fmt/format.h>

namespace Halfday {

namespace {
std::string LayerText(const Engine::GameObject& o) {
  return fmt::format("Layer={}({}) | ", Engine::LayerMask::LayerToName(o.Layer()), o.Layer());
}

// A finger's press and position, read from the touchscreen's controls.
bool ReadFinger(const Engine::Input::InputDevice& screen, int finger, Engine::Vector2& position) {
  // Controls are found by name, such as "touch0/press" for finger 0.
  std::string touch = "touch" + std::to_string(finger);
  int press = screen.FindControl(touch + "/press");
  int at = screen.FindControl(touch + "/position");
  // A finger the device has no controls for counts as not pressed. Returning here also keeps a
  // negative index from being cast to a huge unsigned one, and leaves position as it was.
  if (press < 0 || at < 0) return false;
  position = screen.ControlAt(static_cast<std::size_t>(at)).Value.AsVector2();
  // The press control is read as a number, and 0.5 or more counts as down.
  return screen.ControlAt(static_cast<std::size_t>(press)).Value.x >= 0.5f;
}

// Both Update methods stop for the frame when this returns null, as it does without an input
// system.
const Engine::Input::InputDevice* Touchscreen() {
  Engine::Input::InputSystem* input = Engine::Input::InputSystem::Current();
  return input ? input->FindDevice(Engine::Input::DeviceKind::Touchscreen) : nullptr;
}
}  // namespace

void TouchObjectDebugger::DescribeFields(Engine::FieldList<TouchObjectDebugger>& f) {
  f.Add("targetCamera", &TouchObjectDebugger::targetCamera);
  f.Add("maxDistance", &TouchObjectDebugger::maxDistance);
  f.Add("layerMask", &TouchObjectDebugger::layerMask);
  f.Add("logEveryFrameWhileHolding", &TouchObjectDebugger::logEveryFrameWhileHolding);
  f.Add("includeUIRaycast", &TouchObjectDebugger::includeUIRaycast);
  f.Add("sortByDistance", &TouchObjectDebugger::sortByDistance);
}

void TouchObjectDebugger::OnEnable() {
  // A camera assigned in scene data wins; the main camera is only a fallback. Main() gives a raw
  // pointer, so the reference to keep is fetched through GetComponent.
  if (!Engine::Alive(targetCamera))
    if (Engine::Camera* main = Engine::Camera::Main()) targetCamera = main->GetComponent<Engine::Camera>();
}

void TouchObjectDebugger::Update() {
  const Engine::Input::InputDevice* screen = Touchscreen();
  if (!screen) return;
  for (int i = 0; i < static_cast<int>(_fingers.size()); ++i) {
    Engine::Vector2 position;
    bool pressed = ReadFinger(*screen, i, position);
    // This is a reference into the array, so began and held must be worked out before the
    // assignment below replaces the old state.
    Finger& was = _fingers[static_cast<std::size_t>(i)];
    bool began = pressed && !was.pressed;
    bool held = pressed && was.pressed;
    was = {pressed, position};
    // A finger held for three updates is reported once, or three times with
    // logEveryFrameWhileHolding.
    if (began || (held && logEveryFrameWhileHolding)) Report(fmt::format("TOUCH fingerId={}", i), position);
  }
}

std::string TouchObjectDebugger::Report(std::string_view source, Engine::Vector2 screen) {
  // Looked up again because the camera may have been destroyed since OnEnable, or a main camera
  // may have appeared only later.
  if (!Engine::Alive(targetCamera))
    if (Engine::Camera* main = Engine::Camera::Main()) targetCamera = main->GetComponent<Engine::Camera>();
  // Without a camera the whole report is dropped, UI hits included, and the caller gets an empty
  // string.
  if (!Engine::Alive(targetCamera)) {
    Engine::Log::Warning("[TouchObjectDebugger] No camera found.");
    return {};
  }
  std::string out;
  out.reserve(2048);
  out += fmt::format("[TouchObjectDebugger] {} at screen position: {}", source, DebugText::Vector(screen));
  if (includeUIRaycast) AppendUIHits(out, screen);
  Append3DHits(out, *targetCamera, screen);
  Append2DHits(out, *targetCamera, screen);
  Engine::Log::Info(out);
  return out;
}

void TouchObjectDebugger::AppendUIHits(std::string& out, Engine::Vector2 screen) const {
  Engine::EventSystem* events = Engine::EventSystem::Current();
  // Worded differently from an empty result, so the log tells a scene without an event system from
  // a touch that hit no UI.
  if (!events) {
    out += "\nUI Hits: no event system";
    return;
  }
  auto hits = events->RaycastAll(screen);
  if (hits.empty()) {
    out += "\nUI Hits: none";
    return;
  }
  out += fmt::format("\nUI Hits ({}):", hits.size());
  for (std::size_t i = 0; i < hits.size(); ++i) {
    const Engine::RaycastResult& hit = hits[i];
    out += fmt::format("\n  [UI {}] {} | ", i, DebugText::HierarchyPath(hit.gameObject));
    // A hit without an object prints "<null>" as its path and has no layer part.
    if (hit.gameObject) out += LayerText(*hit.gameObject);
    // Screen-space canvases are hit at the screen itself.
    out += fmt::format("Distance={:.3f} | SortingOrder={}", 0.0f, hit.sortingOrder);
  }
}

void TouchObjectDebugger::Append3DHits(std::string& out, const Engine::Camera& camera, Engine::Vector2 screen) const {
  Engine::Ray ray = camera.ScreenPointToRay(screen);
  // layerMask and triggerInteraction filter both physics queries, but maxDistance limits only this
  // one.
  auto hits = Engine::Physics::RaycastAll(ray.Origin, ray.Direction, maxDistance, layerMask, triggerInteraction);
  if (hits.empty()) {
    out += "\n3D Hits: none";
    return;
  }
  out += fmt::format("\n3D Hits ({}):", hits.size());
  for (std::size_t i = 0; i < hits.size(); ++i) {
    const Engine::RaycastHit& hit = hits[i];
    // A skipped hit still uses up its index, so the printed numbers can have gaps and the lines
    // can be fewer than the count in the heading.
    if (!Engine::Alive(hit.Collider)) continue;
    const Engine::GameObject& o = hit.Collider->Owner();
    out += fmt::format("\n  [3D {}] {} | ", i, DebugText::HierarchyPath(&o));
    out += LayerText(o) + "Tag=" + o.Tag() + " | ";
    out += fmt::format("Distance={:.3f} | Point={} | Normal={} | Collider={}", hit.Distance,
                       DebugText::Vector(hit.Point), DebugText::Vector(hit.Normal), DebugText::ShortTypeName(*hit.Collider));
  }
}

void TouchObjectDebugger::Append2DHits(std::string& out, const Engine::Camera& camera, Engine::Vector2 screen) const {
  // The 2D colliders lie in the z = 0 plane: the point is where the touch's ray meets it.
  Engine::Ray ray = camera.ScreenPointToRay(screen);
  // Stays the ray's origin when the ray does not meet the plane, for instance when it runs
  // parallel to it.
  Engine::Vector3 world = ray.Origin;
  // A ray from (1, 2, -10) along (0, 0, 1) meets the plane at distance 10, which gives the point
  // (1, 2, 0).
  if (auto along = Engine::IntersectPlane(ray, {0, 0, 0}, {0, 0, 1})) world = ray.Origin + ray.Direction * *along;
  auto hits = Engine::Physics2D::OverlapPointAll({world.x, world.y}, layerMask, triggerInteraction);
  if (hits.empty()) {
    out += "\n2D Hits: none";
    return;
  }
  out += fmt::format("\n2D Hits ({}):", hits.size());
  for (std::size_t i = 0; i < hits.size(); ++i) {
    // Indexes can have gaps here too, as in the 3D list.
    if (!Engine::Alive(hits[i].Collider)) continue;
    const Engine::GameObject& o = hits[i].Collider->Owner();
    out += fmt::format("\n  [2D {}] {} | ", i, DebugText::HierarchyPath(&o));
    out += LayerText(o) + "Tag=" + o.Tag() + " | Collider=" + DebugText::ShortTypeName(*hits[i].Collider);
  }
}

void RaycastDebug::Update() {
  const Engine::Input::InputDevice* screen = Touchscreen();
  Engine::EventSystem* events = Engine::EventSystem::Current();
  if (!screen || !events) return;
  Engine::Vector2 position;
  // Only finger 0 is followed, and there is no memory of the previous frame: while it stays down
  // with an object selected, a line is logged on every update.
  if (!ReadFinger(*screen, 0, position)) return;
  if (Engine::GameObject* selected = events->CurrentSelectedGameObject())
    Engine::Log::Info("Dragging: " + selected->Name());
}

}  // namespace Halfday
