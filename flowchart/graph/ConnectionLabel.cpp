/*
 * Keeps a text at the middle of a connection's line. SetLabel makes the label object when needed,
 * and UpdateLabel then derives position, angle and scale from the line, converting through the
 * graph manager when there is one. The text is held in the label itself, so it survives until a
 * text component exists to show it.
 */
#include "flowchart/graph/ConnectionLabel.h"

#include "flowchart/graph/Connection.h"
#include "flowchart/graph/GraphManager.h"
#include "flowchart/graph/Line.h"
#include "flowchart/graph/PLXLineRenderer.h"
#include "flowchart/graph/RectPlacement.h"

#include "engine/kernel/SceneData.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

#include <cmath>
#include <numbers>

namespace Halfday::Graph {

void ConnectionLabel::DescribeFields(Engine::FieldList<ConnectionLabel>& f) {
  f.Add("_labelText", &ConnectionLabel::_labelText);
  f.Add("TMPTextComponent", &ConnectionLabel::TMPTextComponent);
  f.Add("adjustScaleOnUpdate", &ConnectionLabel::adjustScaleOnUpdate);
  // Stored as an integer, so the range is checked before the cast; a value such as 2 is rejected
  // with an error.
  f.AddProperty<int>(
      "labelAngleType", [](const ConnectionLabel& l) { return static_cast<int>(l.labelAngleType); },
      [](ConnectionLabel& l, int v) {
        if (v < 0 || v > 1) throw Engine::SceneDataError("labelAngleType: expected 0 (follow) or 1 (fixed)");
        l.labelAngleType = static_cast<LabelAngleType>(v);
      });
  f.Add("angleOffset", &ConnectionLabel::angleOffset);
}

// An assigned text component wins, then one already on the object; only failing both is a new one
// added.
void ConnectionLabel::OnEnable() {
  if (TMPTextComponent) return;
  TMPTextComponent = GetComponent<Engine::Text>();
  if (TMPTextComponent) return;
  TMPTextComponent = Owner().AddComponent<Engine::Text>();
  TMPTextComponent->SetRaycastTarget(false);  // a label must not hide the line from picking
}

void ConnectionLabel::SetText(std::string value) {
  _labelText = std::move(value);
  if (TMPTextComponent) TMPTextComponent->SetText(_labelText);
}

// A direction of -45 gives 45, and 45 gives -45, before the offset. NaN fails every comparison and
// so passes through the subtraction still NaN.
float ConnectionLabel::FollowAngle(float a, float angleOffset) {
  const bool upright = (a > -90 && a < 0) || (a > 180 && a <= 270);
  return (upright ? a + 90 : a - 90) + angleOffset;
}

void ConnectionLabel::UpdateLabel(const Line& line) {
  PointAndAngle middle = line.LerpLine(0.5f);
  // LerpLine's angle is the side's; the travel direction is a quarter turn on, in -180..180.
  float travel = middle.angle + std::numbers::pi_v<float> / 2;
  // Taking atan2 of the sine and cosine wraps the angle: a travel of 225 degrees becomes -135.
  float direction = std::atan2(std::sin(travel), std::cos(travel)) * 57.29578f;
  auto rect = Engine::RectTransform::Ensure(Owner());
  Engine::Vector3 world{middle.point.x, middle.point.y, 0};
  if (_graphManager) world = _graphManager->LineToWorld(world);
  Engine::Vector2 now = rect->WorldPosition();
  // A NaN coordinate would spoil the transform, so that axis keeps its present position; the
  // rotation below is likewise left alone.
  MoveRectToWorld(*rect, {std::isnan(world.x) ? now.x : world.x, std::isnan(world.y) ? now.y : world.y});
  float angle = labelAngleType == LabelAngleType::follow ? FollowAngle(direction, angleOffset) : angleOffset;
  if (!std::isnan(angle)) Owner().LocalTransform().LocalRotation = Engine::Quaternion::Euler({0, 0, angle});
  if (TMPTextComponent) TMPTextComponent->SetText(_labelText);
  if (adjustScaleOnUpdate && _graphManager && _graphManager->lineRenderer) {
    float s = _graphManager->lineRenderer->RectScaleX();
    Owner().LocalTransform().LocalScale = {1 / s, 1 / s, 1};
  }
}

void Connection::SetLabel(std::string text) {
  auto manager = graphManager.lock();
  // A label destroyed elsewhere still leaves a pointer here, so it is tested too and replaced by a
  // new one.
  if (!label || label->IsDestroyed()) {
    Engine::Ref<Engine::GameObject> parent = manager ? manager->OwnerRef() : nullptr;
    Engine::Ref<Engine::GameObject> object =
        manager && manager->connectionLabelTemplate ? Engine::Instantiate(manager->connectionLabelTemplate, parent)
                                                    : Engine::GameObject::Create("Connection Label", parent);
    if (!object) return;
    Engine::RectTransform::Ensure(*object);
    label = object->GetComponent<ConnectionLabel>();
    // The template may carry its own label component with its settings; one is added only when it
    // has none.
    if (!label) label = object->AddComponent<ConnectionLabel>();
    // Must precede UpdateLabel, which needs the manager to turn line coordinates into world ones.
    label->SetGraphManager(manager.get());
  }
  label->SetText(std::move(text));
  label->UpdateLabel(line);
}

}  // namespace Halfday::Graph
