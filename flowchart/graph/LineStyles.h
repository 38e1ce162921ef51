#pragma once
// The drawing families of lines: the styles (Solid, Dashed, Dotted) turn a path into quads,
// the shapes (caps, dots, markers) into quads or triangles, all written into the renderer's
// mesh fill in progress. Chosen by value through the dispatchers; other values draw nothing.
#include "flowchart/graph/GraphEnums.h"

#include "engine/render/DrawList.h"

#include <vector>

namespace Halfday::Graph {

class Line;
class PLXLineRenderer;

namespace LineStyle {
// Draws nothing of the style (caps included) unless the dash distance and both widths are
// above 0.
void DrawStyle(LineStyleType type, PLXLineRenderer& renderer, const Line& line);
void DrawSolid(PLXLineRenderer& renderer, const Line& line);
void DrawDashed(PLXLineRenderer& renderer, const Line& line);
void DrawDotted(PLXLineRenderer& renderer, const Line& line);
}  // namespace LineStyle

namespace Shape {
// angle in radians; size before the renderer's scale; args: a circle's segment count.
void DrawShape(ShapeType type, PLXLineRenderer& renderer, Engine::Vector2 position, float angle, float size,
               Engine::Color32 color, const std::vector<float>& args);
}  // namespace Shape

}  // namespace Halfday::Graph
