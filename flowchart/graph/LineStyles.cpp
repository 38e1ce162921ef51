/*
 * Turns a line's path into quads and triangles in the renderer's current fill. DrawStyle checks
 * the sizes once and picks a style; each style walks the path by distance, emits its pieces and
 * passes the caps to Shape::DrawShape. Angles follow Line::SegmentAngle, so their (cos, sin)
 * points sideways across the line. Sizes are divided by the renderer's scale, by Widths for bands
 * and by DrawShape for shapes.
 */
#include "flowchart/graph/LineStyles.h"

#include "flowchart/graph/Line.h"
#include "flowchart/graph/PLXLineRenderer.h"

#include <cmath>
#include <numbers>

namespace Halfday::Graph {

using Engine::Color32;
using Engine::Vector2;

namespace {

constexpr float kDegToRad = std::numbers::pi_v<float> / 180.0f;

Vector2 Side(float angle) { return {std::cos(angle), std::sin(angle)}; }

// The half-width at a distance along the line, in the renderer's space; a line of length 0
// keeps its start width.
struct WidthRemap {
  float start, end, length;
  // Linear from start to end: 3 to 1 over length 100 gives 2 at 50.
  float At(float x) const { return length > 0 ? start + x * (end - start) / length : start; }
};

WidthRemap Widths(const PLXLineRenderer& renderer, const Line& line) {
  float r = renderer.RectScaleX();
  return {line.startWidth / r, line.endWidth / r, line.Length()};
}

void EmitQuad(PLXLineRenderer& renderer, const Line& line, Color32 color, const Vector2 (&v)[4], float startLen,
              float endLen) {
  // The path lengths matter only for tiling; a stretched quad takes the renderer's own texture
  // coordinates.
  if (line.uvMode == UVMode::Tile) renderer.AddUIVertexQuadTiled(v, color, startLen, endLen);
  else renderer.AddUIVertexQuad(v, renderer.UVs(), color);
}

void DrawCap(PLXLineRenderer& renderer, const LineCap& cap, Vector2 at, float angle) {
  if (!cap.active) return;
  Shape::DrawShape(cap.shape, renderer, at, angle + cap.angleOffset * kDegToRad, cap.size, Color32::From(cap.color),
                   {});
}

}  // namespace

void LineStyle::DrawStyle(LineStyleType type, PLXLineRenderer& renderer, const Line& line) {
  // A dash distance of 0 would give the dashed and dotted loops a step of 0, and they would never
  // end. Written as a negated test, it turns NaN away too.
  if (!(line.dashDistance > 0 && line.startWidth > 0 && line.endWidth > 0)) return;
  switch (type) {
    case LineStyleType::Solid: DrawSolid(renderer, line); break;
    case LineStyleType::Dashed: DrawDashed(renderer, line); break;
    case LineStyleType::Dotted: DrawDotted(renderer, line); break;
  }
}

void LineStyle::DrawSolid(PLXLineRenderer& renderer, const Line& line) {
  const auto& points = line.Points();
  if (points.empty()) return;
  WidthRemap w = Widths(renderer, line);
  Color32 color = Color32::From(line.color);
  float acc = 0;
  float lastAngle = 0;
  bool drawnAny = false;
  Vector2 previous[4];
  for (std::size_t i = 0; i + 1 < points.size(); ++i) {
    Vector2 p = points[i], q = points[i + 1];
    float length = std::hypot(p.x - q.x, p.y - q.y);
    // A zero-length segment has no direction: it adds nothing, and the joint spans it.
    if (!(length > 0)) continue;
    float a = Line::SegmentAngle(p, q);
    Vector2 s = Side(a);
    float x0 = acc;
    acc += length;
    // Corner order is start +side, start -side, end -side, end +side. The joint below depends on
    // it: indices 3 and 2 are a quad's end edge, 0 and 1 its start edge.
    Vector2 quad[4] = {p + s * w.At(x0), p - s * w.At(x0), q - s * w.At(acc), q + s * w.At(acc)};
    EmitQuad(renderer, line, color, quad, x0, acc);
    // Two quads meeting at a bend leave a wedge open on the outer side. The joint fills it by
    // linking the last end edge to the new start edge, and takes no path length of its own, hence
    // x0 twice.
    if (drawnAny && a != lastAngle) {
      Vector2 joint[4] = {previous[3], previous[2], quad[1], quad[0]};
      EmitQuad(renderer, line, color, joint, x0, x0);
    }
    // Waits for the first segment with a length, since the cap needs its angle.
    if (!drawnAny) DrawCap(renderer, line.capStart, points[0], a);
    for (int k = 0; k < 4; ++k) previous[k] = quad[k];
    lastAngle = a;
    drawnAny = true;
  }
  DrawCap(renderer, line.capEnd, points.back(), lastAngle);
}

void LineStyle::DrawDashed(PLXLineRenderer& renderer, const Line& line) {
  const auto& points = line.Points();
  if (points.empty()) return;
  WidthRemap w = Widths(renderer, line);
  // Dashes and gaps are each one step long. Dash distance 5 at scale 1 gives step 20: on a line of
  // length 60, 0 to 20 and 40 to 60 are drawn and 20 to 40 is skipped.
  float step = line.dashDistance / renderer.RectScaleX() * 4;
  Color32 color = Color32::From(line.color);
  Vector2 prev = points[0];
  float prevX = 0, a = 0;
  bool on = true;
  for (float x = step; x <= line.Length(); x += step) {
    PointAndAngle at = line.LerpLineLength(x);
    a = at.angle;
    Vector2 s = Side(a);
    if (on) {
      // A dash is one straight quad between its two end points, so it cuts across any bend between
      // them.
      Vector2 quad[4] = {prev + s * w.At(prevX), prev - s * w.At(prevX), at.point - s * w.At(x),
                         at.point + s * w.At(x)};
      EmitQuad(renderer, line, color, quad, prevX, x);
    }
    // True on the first pass only, as x grows from there.
    if (x == step) DrawCap(renderer, line.capStart, points[0], a);
    prev = at.point;
    prevX = x;
    on = !on;
  }
  DrawCap(renderer, line.capEnd, points.back(), a);
}

void LineStyle::DrawDotted(PLXLineRenderer& renderer, const Line& line) {
  const auto& points = line.Points();
  if (points.empty()) return;
  float step = line.dashDistance / renderer.RectScaleX() * 2;
  // DrawShape divides the size it is given by the scale; dividing here as well would apply the
  // scale twice.
  WidthRemap v{line.startWidth, line.endWidth, line.Length()};  // not divided by the scale
  Color32 color = Color32::From(line.color);
  float a = 0;
  bool on = true;
  bool first = true;
  // The advance follows the local half-width, so thinner parts get closer dots. With step 10 and
  // half-width 3 it is 6: positions 10, 16, 22, 28, with dots at 10 and 22. DrawStyle's width
  // check keeps it above zero.
  for (float x = step; x <= line.Length(); x += step * v.At(x) / 5) {
    PointAndAngle at = line.LerpLineLength(x);
    a = at.angle;
    if (on) Shape::DrawShape(ShapeType::Diamond, renderer, at.point, a, v.At(x), color, {5});
    if (first) DrawCap(renderer, line.capStart, points[0], a);
    first = false;
    on = !on;
  }
  DrawCap(renderer, line.capEnd, points.back(), a);
}

void Shape::DrawShape(ShapeType type, PLXLineRenderer& renderer, Vector2 p, float angle, float size, Color32 color,
                      const std::vector<float>& args) {
  float S = size / renderer.RectScaleX();
  Vector2 s = Side(angle);
  // The side vector turned a quarter circle, which is the direction of travel; the diamond's and
  // triangle's first vertex points that way.
  Vector2 f{-std::sin(angle), std::cos(angle)};
  switch (type) {
    case ShapeType::Diamond: {
      Vector2 v[4] = {p + f * S, p - s * S, p - f * S, p + s * S};
      renderer.AddUIVertexQuad(v, renderer.UVs(), color);
      break;
    }
    case ShapeType::Square: {
      // Size is half the side here, while for the diamond it is the distance from centre to
      // corner.
      Vector2 v[4] = {p + (f + s) * S, p + (f - s) * S, p - (f + s) * S, p + (s - f) * S};
      renderer.AddUIVertexQuad(v, renderer.UVs(), color);
      break;
    }
    case ShapeType::Triangle: {
      Vector2 v[3] = {p + f * S, p - (f + s) * S, p + (s - f) * S};
      auto uvs = renderer.UVs();
      Vector2 tri[3] = {uvs[0], uvs[1], uvs[2]};
      renderer.AddUIVertexTriangle(v, tri, color);
      break;
    }
    case ShapeType::Circle: {
      int k = args.empty() ? 10 : static_cast<int>(args[0]);
      if (k < 1) k = 1;  // a count below one would divide by zero
      auto uvs = renderer.UVs90();
      Vector2 tri[3] = {uvs[0], uvs[1], uvs[2]};
      // Starting at the centre makes the first triangle empty; it only sets the first rim point.
      // The loop therefore runs to i == k, where the angle reaches a full turn and closes the
      // circle.
      Vector2 previous = p;
      for (int i = 0; i <= k; ++i) {
        float t = 2 * std::numbers::pi_v<float> * static_cast<float>(i) / static_cast<float>(k);
        Vector2 rim = p + Vector2{std::cos(t), std::sin(t)} * S;
        Vector2 v[3] = {previous, rim, p};
        renderer.AddUIVertexTriangle(v, tri, color);
        previous = rim;
      }
      break;
    }
  }
}

}  // namespace Halfday::Graph
