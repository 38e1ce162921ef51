/*
 * Measures a point path, finds positions along it by distance, and drives its drawing. SetPoints
 * stores the path with its length, which the lookups and the styles then rely on. Draw may swap in
 * transformed points for the duration of one fill, lets the style and then the markers read the
 * line, and puts the original path back.
 */
#include "flowchart/graph/Line.h"

#include "flowchart/graph/LineStyles.h"
#include "flowchart/graph/PLXLineRenderer.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Halfday::Graph {

using Engine::Vector2;

namespace {
float Distance(Vector2 a, Vector2 b) { return std::hypot(a.x - b.x, a.y - b.y); }
}  // namespace

void Line::SetPoints(std::vector<Vector2> points) {
  _points = std::move(points);
  _length = GetLength();
  _toContent.reset();
}

void Line::SetPoints(std::vector<Vector2> points, const Engine::Affine2D& contentWorld) {
  SetPoints(std::move(points));
  // Set after the call above, which clears it.
  _toContent = contentWorld.Inverse();
}

Vector2 Line::FromScreen(Vector2 screen, const Engine::Affine2D& contentWorldNow) const {
  if (!_toContent) return screen;
  // Undoes the content's present matrix, then applies the one it had when the points were taken.
  // Without the second step the result would be in content space, not the space of the stored
  // points.
  return (_toContent->Inverse() * contentWorldNow.Inverse()).Apply(screen);
}

float Line::GetLength() const {
  float sum = 0;
  for (std::size_t i = 1; i < _points.size(); ++i) sum += Distance(_points[i], _points[i - 1]);
  return sum;
}

Line::SegmentAt Line::GetPreviousPointAndLength(float distance) const {
  float sum = 0;
  for (std::size_t i = 0; i + 1 < _points.size(); ++i) {
    float end = sum + Distance(_points[i], _points[i + 1]);
    // A distance exactly on a joint belongs to the segment that ends there. On the path (0,0),
    // (10,0), (10,5), distance 10 gives {0, 0} and distance 12 gives {1, 10}.
    if (end >= distance) return {static_cast<int>(i), sum};
    sum = end;
  }
  return {0, 0};
}

float Line::SegmentAngle(Vector2 p, Vector2 q) {
  // Travel along +x gives atan2(0, -1) + pi/2 = 3pi/2, whose (cos, sin) is (0, -1).
  return std::atan2(p.y - q.y, p.x - q.x) + std::numbers::pi_v<float> / 2;
}

PointAndAngle Line::LerpLine(float fraction) const {
  if (_points.size() < 2) return {};
  float distance = _length * fraction;
  SegmentAt at = GetPreviousPointAndLength(distance);
  Vector2 p = _points[static_cast<std::size_t>(at.index)], q = _points[static_cast<std::size_t>(at.index) + 1];
  float segment = Distance(p, q);
  float u = segment > 0 ? std::clamp((distance - at.before) / segment, 0.0f, 1.0f) : 0.0f;
  return {p + (q - p) * u, SegmentAngle(p, q)};
}

PointAndAngle Line::LerpLineLength(float distance) const {
  if (_points.size() < 2) return {};
  SegmentAt at = GetPreviousPointAndLength(distance);
  Vector2 p = _points[static_cast<std::size_t>(at.index)], q = _points[static_cast<std::size_t>(at.index) + 1];
  float segment = Distance(p, q);
  float move = distance - at.before;
  Vector2 point = segment > 0 && move < segment ? p + (q - p) * (move / segment) : q;
  return {point, SegmentAngle(p, q)};
}

void Line::Draw(PLXLineRenderer& renderer) {
  if (uvMode == UVMode::Tile) renderer.SetTilingScale(tileScale);
  // Points taken with the content's matrix go through it into the renderer's space of now.
  float screenLength = _length;
  Vector2 offset = renderer.LineRendererOffset();
  if (_toContent) {
    Engine::Affine2D toRenderer = renderer.ContentToRenderer() * *_toContent;
    _drawScratch.points.resize(_points.size());
    for (std::size_t i = 0; i < _points.size(); ++i) _drawScratch.points[i] = toRenderer.Apply(_points[i]);
    // The scratch now holds the original points, and the second swap returns them. The length is
    // recomputed because widths, dashes and markers measure along the transformed path.
    _points.swap(_drawScratch.points);
    _length = GetLength();
    renderer.SetLineRendererOffset({0, 0});
  }
  LineStyle::DrawStyle(lineStyle, renderer, *this);
  animation.DrawLineAnimation(renderer, *this, renderer.FillDeltaTime());
  if (_toContent) {
    _points.swap(_drawScratch.points);
    _length = screenLength;
    renderer.SetLineRendererOffset(offset);
  }
}

void LineAnimation::DrawLineAnimation(PLXLineRenderer& renderer, const Line& line, float deltaTime) {
  if (!isActive) return;
  // The minimum of 1 keeps the marker loop's step above zero.
  float spacing = std::max(1.0f, pointsDistance / renderer.RectScaleX());
  float total = spacing + line.Length();
  // Rounds down to a multiple of the spacing so that wrapped markers stay evenly spaced. Length
  // 100 with spacing 35 gives total 135 and loop 105.
  float loop = total - std::fmod(total, spacing);
  // Time grows whichever way the markers run; the sign of speed is applied per marker below.
  _time += std::fabs(deltaTime * speed);
  if (_time > loop) _time = 0;
  Engine::Color32 c = Engine::Color32::From(color);
  for (float sum = 0; sum <= loop; sum += spacing) {
    float d = speed < 0 ? sum - _time : sum + _time;
    if (d > loop) d -= loop;
    if (d < 0) d += loop;
    PointAndAngle at = line.LerpLineLength(d);
    // The loop can be longer than the line, so a marker in that gap is left out until it wraps.
    if (d <= line.Length()) Shape::DrawShape(shape, renderer, at.point, at.angle, size, c, {});
  }
}

}  // namespace Halfday::Graph
