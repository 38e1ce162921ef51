#pragma once
// World-space canvases drawn and hit through their camera (Canvas::SetWorldCamera; without
// one a world-space canvas is laid out as an overlay). Such a canvas's rectangle is its own
// size (not the screen's) around its object's world position, rotation and scale; each object
// below adds its pivot's place in its parent's rectangle, its z, rotation and scale, so a turned
// marker (a look-at) turns in 3D. Their graphics are projected and clipped at the near plane
// (what lies behind the eye is not drawn), drawn before the screen's canvases, farthest canvas
// first; pointer hits follow the ray from the eye through the pointer to each graphic's plane.
#include "engine/render/ClipSpaceMesh.h"
#include "engine/ui/Camera.h"
#include "engine/ui/UISystem.h"

#include <optional>
#include <vector>

namespace Engine {

class Graphic;

// The camera an item is drawn through; nullptr when it is drawn in screen space.
Camera* ProjectingCamera(const DrawItem& item);
// The graphic's mesh coordinates (its rectangle's, origin at the pivot) to world space.
Matrix4 WorldCanvasMatrix(const Graphic& graphic);
// Whether any item is drawn through a camera.
bool HasProjected(const std::vector<DrawItem>& items);
// Draw order: items of projected canvases first, farthest canvas first (ties keep their
// order), then the rest as they came.
void OrderWorldCanvases(std::vector<DrawItem>& items);
// The item's mesh through its camera, with its groups' alpha.
void AppendProjected(const DrawItem& item, const Camera& camera, ClipSpaceMesh& mesh, DrawList& out);
// The same through the given view of its camera (an eye's).
void AppendProjected(const DrawItem& item, const CameraView& view, ClipSpaceMesh& mesh, DrawList& out);
// Where the ray through a screen point meets the graphic's plane, in its mesh coordinates;
// nullopt when the plane is edge-on or behind the eye. Through the stereo camera the point is
// taken in the eye whose half of the screen holds it.
std::optional<Vector2> RayToGraphic(const Graphic& graphic, const Camera& camera, Vector2 screen);
// Whether the pointer's ray hits the graphic's rectangle (with its raycast padding).
bool RaycastProjected(const Graphic& graphic, const Camera& camera, Vector2 screen);

}  // namespace Engine
