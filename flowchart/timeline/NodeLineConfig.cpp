/*
 * Reads a connection's look from JSON into a plain struct and writes that struct into a
 * connection.
 */
#include "flowchart/timeline/NodeLineConfig.h"

namespace Halfday {

void NodeLineConfig::ApplyTo(Graph::Connection& connection) const {
  connection.line.lineStyle = LineStyle;
  connection.curveStyle = CurveStyle;
  connection.line.color = Color;
  connection.line.startWidth = StartWith;
  connection.line.endWidth = EndWith;
  connection.line.animation.isActive = false;
}

namespace Detail {

void ReadNodeLineConfig(const Engine::Json::Cursor& c, NodeLineConfig& out) {
  c.ExpectObject();
  // An absent member keeps the value already in the struct, which is how the defaults survive.
  for (auto [name, value] : c.Members()) {
    // The range is checked on the number, before the cast, so the enumeration cannot take a value
    // without a name here.
    if (name == "lineStyle") out.LineStyle = static_cast<Graph::LineStyleType>(value.AsInt<int>(0, 2));
    else if (name == "curveStyle") out.CurveStyle = static_cast<Graph::CurveStyle>(value.AsInt<int>(0, 3));
    else if (name == "color") {
      auto f = Engine::Detail::ReadFloats<4>(value);
      out.Color = {f[0], f[1], f[2], f[3]};
    } else if (name == "startWidth") out.StartWith = value.AsFloat<float>();
    else if (name == "endWidth") out.EndWith = value.AsFloat<float>();
    else value.Fail("unknown member");
  }
}

}  // namespace Detail
}  // namespace Halfday
