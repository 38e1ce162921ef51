/*
 * Places world-space canvases in 3D, orders them for drawing, projects their meshes and tests
 * pointer hits against them. WorldCanvasMatrix is the shared base: AppendProjected multiplies it
 * with the view's projection to draw, and RayToGraphic uses its inverse to bring a hit back into
 * mesh coordinates, so drawing and hits agree on where a graphic is. OrderWorldCanvases only
 * reorders the items; appending them in that order is left to the caller.
 */
#include "engine/ui/WorldCanvas.h"

#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Screen.h"

#include <algorithm>
#include <cmath>

namespace Engine {

namespace {

Vector3 Cross(Vector3 a, Vector3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
float Dot(Vector3 a, Vector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// Walks all the way up instead of stopping at the first canvas, so with nested canvases the
// topmost enabled one wins. Null when no enabled canvas is found.
const GameObject* RootCanvasObject(const GameObject& object) {
  const GameObject* top = nullptr;
  for (const GameObject* o = &object; o; o = o->Parent())
    if (const Canvas* canvas = o->GetComponent<Canvas>().get(); canvas && canvas->Enabled()) top = o;
  return top;
}

// Measured to the root canvas's object, not the graphic, so all items under one root get the same
// distance and stay together in order. Needs an item with a layer.
float DistanceToCamera(const DrawItem& item, const Camera& camera) {
  const Vector3 d = item.layer->RootCanvas().Owner().Position() - camera.Owner().Position();
  return std::sqrt(Dot(d, d));
}

}  // namespace

Camera* ProjectingCamera(const DrawItem& item) {
  return item.layer ? item.layer->RootCanvas().ProjectingCamera() : nullptr;
}

// Takes the root's world transform, then multiplies in the local step of each object down to the
// graphic. Without an enabled canvas above, the graphic itself serves as the root and the chain
// stays empty.
Matrix4 WorldCanvasMatrix(const Graphic& graphic) {
  const GameObject* top = RootCanvasObject(graphic.Owner());
  if (!top) top = &graphic.Owner();
  std::vector<const GameObject*> chain;
  for (const GameObject* o = &graphic.Owner(); o && o != top; o = o->Parent()) chain.push_back(o);
  Matrix4 m = Matrix4::TRS(top->Position(), top->Rotation(), top->LossyScale());
  // Each object below sits at its pivot's place in its parent's rectangle, resolved once down
  // the chain as the frame's walk does.
  RectTransform::Resolved state = RectTransform::ResolveStep(*top, nullptr, false);
  // The chain was gathered from the graphic upwards, so it is walked in reverse: each step needs
  // its parent's resolved rectangle in state.
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    const GameObject& o = **it;
    state = RectTransform::ResolveStep(o, &state, false);
    const Transform& t = o.LocalTransform();
    const Vector3 position = RectTransform::Of(o) ? Vector3{state.pivotPosition.x, state.pivotPosition.y, t.LocalPosition.z}
                                                  : t.LocalPosition;
    m = m * Matrix4::TRS(position, t.LocalRotation, t.LocalScale);
  }
  return m;
}

bool HasProjected(const std::vector<DrawItem>& items) {
  const Canvas* last = nullptr;
  for (const DrawItem& item : items) {
    // Runs of items on one canvas are asked about once. Items without a layer match the initial
    // null and are skipped, which is right as they have no camera.
    if (item.layer == last) continue;
    last = item.layer;
    if (ProjectingCamera(item)) return true;
  }
  return false;
}

void OrderWorldCanvases(std::vector<DrawItem>& items) {
  struct Keyed {
    DrawItem item;
    bool projected;
    float distance;
  };
  std::vector<Keyed> keyed;
  keyed.reserve(items.size());
  const Canvas* lastLayer = nullptr;
  Camera* camera = nullptr;
  float distance = 0;
  for (const DrawItem& item : items) {
    // Camera and distance are looked up once for each run of items on the same layer.
    if (item.layer != lastLayer || !lastLayer) {
      lastLayer = item.layer;
      camera = ProjectingCamera(item);
      distance = camera ? DistanceToCamera(item, *camera) : 0;
    }
    keyed.push_back({item, camera != nullptr, distance});
  }
  // Stable, so graphics within a canvas keep their painting order. Items that are not projected
  // compare equal and keep theirs: distance 3, screen, distance 9 becomes 9, 3, screen.
  std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
    if (a.projected != b.projected) return a.projected;
    return a.projected && a.distance > b.distance;
  });
  for (std::size_t i = 0; i < items.size(); ++i) items[i] = keyed[i].item;
}

void AppendProjected(const DrawItem& item, const Camera& camera, ClipSpaceMesh& mesh, DrawList& out) {
  AppendProjected(item, camera.View(), mesh, out);
}

void AppendProjected(const DrawItem& item, const CameraView& view, ClipSpaceMesh& mesh, DrawList& out) {
  if (item.groups.alpha <= 0) return;
  const VertexBuilder& built = item.graphic->Mesh();
  if (built.Vertices().empty()) return;
  // Applied right to left: mesh to world, then world to clip space.
  const Matrix4 m = ViewProjectionMatrix(view) * WorldCanvasMatrix(*item.graphic);
  std::vector<ClipVertex> vertices;
  vertices.reserve(built.Vertices().size());
  const float alpha = item.groups.alpha;
  for (const UIVertex& v : built.Vertices()) {
    Color32 c = v.color;
    // An alpha of 1 or more leaves the colour as it is, so the product cannot exceed a byte: 200
    // at 0.5 becomes 100.
    if (alpha < 1) c.a = static_cast<std::uint8_t>(std::lround(c.a * alpha));
    vertices.push_back({m.Apply(v.position), c, {v.uv0.x, v.uv0.y}});
  }
  // Screen-space masks do not reach into a projected canvas.
  mesh.Append(view, vertices.data(), vertices.size(), built.Indices().data(), built.Indices().size(),
              item.graphic->MainTexture(), std::nullopt, out);
}

// The view a screen point is seen through: a camera drawn to both eyes shows each half of the
// screen through one eye (UISystem::Render), the point then taken in that half.
CameraView ViewAt(const Camera& camera, Vector2& screen) {
  // Any camera but the stereo one sees the whole screen and leaves the point unchanged. For the
  // stereo camera the point is moved into its eye's half: on a 1001 wide screen half is 500, so x
  // 700 becomes 200 in a right view 501 wide.
  if (Camera::StereoCamera() != &camera) return camera.View();
  const Vector2 size = Screen::Size();
  const int width = static_cast<int>(size.x), height = static_cast<int>(size.y), half = width / 2;
  if (screen.x < float(half)) return camera.EyeView(Camera::Eye::Left, half, height);
  screen.x -= float(half);
  return camera.EyeView(Camera::Eye::Right, width - half, height);
}

std::optional<Vector2> RayToGraphic(const Graphic& graphic, const Camera& camera, Vector2 screen) {
  const CameraView view = ViewAt(camera, screen);
  const Matrix4 m = WorldCanvasMatrix(graphic);
  const Vector3 origin = m.ApplyPoint({0, 0, 0});
  // The plane is spanned by the graphic's own x and y axes in world space, so their cross product
  // is its normal.
  const Vector3 normal = Cross(m.ApplyVector({1, 0, 0}), m.ApplyVector({0, 1, 0}));
  const Ray ray = ScreenPointToRay(view, screen);
  const auto distance = IntersectPlane(ray, origin, normal);
  if (!distance) return std::nullopt;
  const Vector3 hit = ray.Origin + ray.Direction * *distance;
  // What lies nearer than the near plane is not drawn, so not hit either.
  if (Dot(hit - view.Position, view.Rotation.Rotate({0, 0, 1})) < view.NearClip) return std::nullopt;
  const Vector3 local = m.InverseAffine().ApplyPoint(hit);
  // A transform that gives no finite local point counts as a miss.
  if (!std::isfinite(local.x) || !std::isfinite(local.y)) return std::nullopt;
  return Vector2{local.x, local.y};
}

bool RaycastProjected(const Graphic& graphic, const Camera& camera, Vector2 screen) {
  const auto local = RayToGraphic(graphic, camera, screen);
  if (!local) return false;
  const Rect r = graphic.Rect().GetRect();
  // Positive padding shrinks the hit area and negative padding grows it: a left edge at -50 with x
  // 10 starts at -40. x and y move the lower edges, z and w the upper ones, and the edges
  // themselves count as hits.
  const Vector4 pad = graphic.RaycastPadding();
  return local->x >= r.XMin() + pad.x && local->x <= r.XMax() - pad.z && local->y >= r.YMin() + pad.y &&
         local->y <= r.YMax() - pad.w;
}

}  // namespace Engine
