/*
 * Gives graph choices and events fixed numbers; GraphJson and GraphFieldCodecs store the style
 * values as plain integers, so renumbering one changes what existing data means.
 */
#pragma once
// The kit's enumerations, with the values scene data and saved graphs use.
namespace Halfday::Graph {

enum class PolarityType { In = 0, Out = 1, All = 2 };
// Readers test against literal maxima, here 3, so an appended value is refused until those are
// raised too.
enum class CurveStyle { Spline = 0, Z_Shape = 1, Soft_Z_Shape = 2, Line = 3 };
enum class LineStyleType { Solid = 0, Dashed = 1, Dotted = 2 };
enum class ShapeType { Square = 0, Circle = 1, Triangle = 2, Diamond = 3 };
enum class UVMode { Stretch = 0, Tile = 1 };
enum class DrawMode { Straight = 0, RightAngle = 1, VerticalFirst = 2, HorizontalFirst = 3 };

enum class PLXEventType {
  OnPointerDown = 0,
  OnDrag = 1,
  OnPointerUp = 2,
  OnDeleteKeyPressed = 3,
  OnPointerHoverEnter = 4,
  OnPointerHoverExit = 5,
  OnConnectionCreated = 6,
  OnConnectionRemoved = 7,
  NodeAdded = 8,
  NodeRemoved = 9,
  ConnectionAdded = 10,
  ConnectionRemoved = 11,
  OnElementSelected = 12,
  OnElementUnselected = 13,
};

}  // namespace Halfday::Graph
