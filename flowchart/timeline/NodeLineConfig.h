#pragma once
// The look of a generated flowchart connection, as scene data gives it:
//   {"lineStyle": 0, "curveStyle": 2, "color": [r, g, b, a], "startWidth": 3, "endWidth": 3}
// Every member is optional; an unknown member or an enumeration value out of range refuses the
// file. The line's length is not part of the look: the kit recomputes it with every new path.
#include "flowchart/graph/Connection.h"

#include "engine/kernel/ComponentRegistry.h"

namespace Halfday {

struct NodeLineConfig {
  Graph::LineStyleType LineStyle = Graph::LineStyleType::Solid;
  Graph::CurveStyle CurveStyle = Graph::CurveStyle::Soft_Z_Shape;
  Engine::Color Color{0.98f, 0.94f, 0.84f, 1};
  float StartWith = 3;
  float EndWith = 3;

  // Writes the look into a connection and its line, with the line's markers off.
  void ApplyTo(Graph::Connection& connection) const;
};

namespace Detail {
void ReadNodeLineConfig(const Engine::Json::Cursor& c, NodeLineConfig& out);
}

}  // namespace Halfday

namespace Engine {

template <>
struct FieldCodec<Halfday::NodeLineConfig> {
  static void Read(const Json::Cursor& c, Halfday::NodeLineConfig& out, const ObjectResolver&) {
    Halfday::Detail::ReadNodeLineConfig(c, out);
  }
  static void Copy(const Halfday::NodeLineConfig& from, Halfday::NodeLineConfig& to, const CloneMap&) { to = from; }
};

}  // namespace Engine
