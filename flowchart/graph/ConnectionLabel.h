#pragma once
// A connection's label: a text placed at the middle of its line, turned with the line
// (follow: the direction less 90 degrees, or plus 90 where that keeps the text upright) or at a
// fixed angle, and scaled by 1 / the line renderer's x scale so it keeps its size under zoom.
#include "engine/kernel/ComponentRegistry.h"

#include <string>

namespace Engine {
class Text;
}

namespace Halfday::Graph {

class GraphManager;
class Line;

class ConnectionLabel : public Engine::Component {
  HALFDAY_COMPONENT(ConnectionLabel, "Halfday.Graph.ConnectionLabel")

 public:
  static void DescribeFields(Engine::FieldList<ConnectionLabel>& f);
  enum class LabelAngleType { follow = 0, fixed_ = 1 };

  Engine::Ref<Engine::Text> TMPTextComponent;
  bool adjustScaleOnUpdate = true;
  LabelAngleType labelAngleType = LabelAngleType::follow;
  float angleOffset = 0;  // degrees

  const std::string& text() const { return _labelText; }
  void SetText(std::string value);
  void SetGraphManager(GraphManager* graphManager) { _graphManager = graphManager; }
  void UpdateLabel(const Line& line);
  // The z angle for a line direction (degrees); NaN stays NaN.
  static float FollowAngle(float directionDegrees, float angleOffset);

 protected:
  void OnEnable() override;

 private:
  std::string _labelText;
  GraphManager* _graphManager = nullptr;
};

}  // namespace Halfday::Graph
