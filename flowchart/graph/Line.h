#pragma once
// A connection's line: its point path in line coordinates with its look (half-widths, style,
// colour, caps, texture mode) and its moving markers. Draw adds its geometry to the mesh fill
// in progress of a line renderer.
#include "flowchart/graph/GraphEnums.h"

#include "engine/kernel/Math.h"
#include "engine/ui/Geometry.h"

#include <optional>

#include <vector>

namespace Halfday::Graph {

class PLXLineRenderer;

// A point on the path with the path's angle there (radians; see Line::SegmentAngle).
struct PointAndAngle {
  Engine::Vector2 point;
  float angle = 0;
};

struct LineCap {
  bool active = false;
  ShapeType shape = ShapeType::Diamond;
  float size = 5;
  Engine::Color color{1, 0.81f, 0.3f, 1};
  float angleOffset = 0;  // degrees
};

class Line;

struct LineAnimation {
  bool isActive = false;
  float pointsDistance = 35;
  float size = 10;
  Engine::Color color{1, 0.81f, 0.3f, 1};
  ShapeType shape = ShapeType::Diamond;
  float speed = 20;  // length units a second; negative runs towards the start

  // Advances the markers by the frame's delta time and draws them.
  void DrawLineAnimation(PLXLineRenderer& renderer, const Line& line, float deltaTime);
  float Time() const { return _time; }

 private:
  float _time = 0;
};

class Line {
 public:
  LineCap capStart;
  LineCap capEnd;
  float startWidth = 3;  // half-width at the first point
  float endWidth = 3;
  float dashDistance = 5;
  Engine::Color color{0.98f, 0.94f, 0.84f, 1};
  LineStyleType lineStyle = LineStyleType::Solid;
  UVMode uvMode = UVMode::Stretch;
  DrawMode drawMode = DrawMode::Straight;
  float tileScale = 100;
  LineAnimation animation;

  const std::vector<Engine::Vector2>& Points() const { return _points; }
  float Length() const { return _length; }
  // Replaces the path and recomputes the length.
  void SetPoints(std::vector<Engine::Vector2> points);
  // The same, for points in screen space taken while the renderer's parent (the content) had
  // the given world matrix: they are drawn where they were taken relative to the content, so
  // a line follows it when it pans or zooms before the next fill.
  void SetPoints(std::vector<Engine::Vector2> points, const Engine::Affine2D& contentWorld);

  // A screen point of now in the space the points were taken in (for picking after the
  // content panned or zoomed): unchanged for points without the content's matrix.
  Engine::Vector2 FromScreen(Engine::Vector2 screen, const Engine::Affine2D& contentWorldNow) const;

  float GetLength() const;
  struct SegmentAt {
    int index = 0;     // first point of the segment
    float before = 0;  // path length before it
  };
  // The segment holding a distance along the path; (0, 0) when none reaches it.
  SegmentAt GetPreviousPointAndLength(float distance) const;
  PointAndAngle LerpLine(float fraction) const;
  PointAndAngle LerpLineLength(float distance) const;
  // atan2(p - q) + pi/2: (cos, sin) is the side vector, the travel direction turned clockwise.
  static float SegmentAngle(Engine::Vector2 p, Engine::Vector2 q);

  // Markers advance by the delta time of the renderer's fill.
  void Draw(PLXLineRenderer& renderer);

 private:
  std::vector<Engine::Vector2> _points;
  float _length = 0;
  std::optional<Engine::Affine2D> _toContent;  // screen to the content's space when taken
  // Kept between fills, so a fill allocates nothing. Only Draw reads it, after filling it: a
  // copied line (records and templates copy lines by the thousand) starts without it.
  struct DrawScratch {
    std::vector<Engine::Vector2> points;
    DrawScratch() = default;
    DrawScratch(const DrawScratch&) {}
    DrawScratch& operator=(const DrawScratch&) { return *this; }
    DrawScratch(DrawScratch&&) = default;
    DrawScratch& operator=(DrawScratch&&) = default;
  };
  DrawScratch _drawScratch;
};

}  // namespace Halfday::Graph
