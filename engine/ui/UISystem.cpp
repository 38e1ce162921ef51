/*
 * Takes the UI through a frame by way of four runtime hooks: queued input goes to the event
 * system, layouts are rebuilt, dirty meshes are rebuilt, and the outcome becomes a draw list that
 * is submitted. The mesh and render stages share one FrameWalk, whose items say what is drawn and
 * in which order; the mesh stage runs it anew, and later users run it again only if it has gone
 * stale. Without a renderer the stages still run, but nothing is submitted.
 */
#include "engine/ui/UISystem.h"

#include "engine/ui/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/FrameWalk.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/InputEvents.h"
#include "engine/ui/Layout.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Screen.h"
#include "engine/ui/WorldCanvas.h"

#include <algorithm>
#include <cmath>

namespace Engine {

namespace {

UISystem* g_current = nullptr;

// Whether local bounds under m reach the visible area (touching counts).
bool Reaches(const Rect& bounds, const Affine2D& m, const ClipRect& visible) {
  // All four corners are transformed because a rotation can make any of them the extreme one. The
  // test then uses the upright box around them, so a rotated shape that merely comes near the area
  // may still pass.
  Vector2 corners[4] = {m.Apply(bounds.Min()), m.Apply({bounds.XMax(), bounds.YMin()}), m.Apply(bounds.Max()),
                        m.Apply({bounds.XMin(), bounds.YMax()})};
  float x0 = corners[0].x, y0 = corners[0].y, x1 = x0, y1 = y0;
  for (const Vector2& p : corners) {
    x0 = std::min(x0, p.x);
    y0 = std::min(y0, p.y);
    x1 = std::max(x1, p.x);
    y1 = std::max(y1, p.y);
  }
  return x1 >= visible.xMin && x0 <= visible.xMax && y1 >= visible.yMin && y0 <= visible.yMax;
}

}  // namespace

// The previous system is remembered before this one becomes current, so that the destructor can
// put it back. The text engine, walk and atlases exist before the hooks that lead to them are
// added.
UISystem::UISystem(Runtime& runtime, Renderer* renderer) : _runtime(runtime), _renderer(renderer) {
  _texts = std::make_unique<TextEngine>(renderer, _fonts);
  _walk = std::make_unique<FrameWalk>();
  _atlases = std::make_unique<SpriteAtlasLibrary>(runtime.App().AssetsPath() / "atlases");
  _previous = g_current;
  g_current = this;
  if (_renderer) Screen::SetSize({static_cast<float>(_renderer->Width()), static_cast<float>(_renderer->Height())});
  _hooks.push_back(_runtime.AddHook(FrameHook::InputPoll, [] {
    // The queue is drained before an event system is looked for, so input that arrives while there
    // is none is dropped instead of reaching one created later.
    auto events = InputQueue::Global().Drain();
    if (EventSystem* system = EventSystem::Current()) system->Process(events);
  }));
  _hooks.push_back(_runtime.AddHook(FrameHook::PostLateLayout, [this] { RunLayout(); }));
  _hooks.push_back(_runtime.AddHook(FrameHook::PostLateMesh, [this] { RunMeshes(); }));
  _hooks.push_back(_runtime.AddHook(FrameHook::Render, [this] { Render(); }));
}

UISystem::~UISystem() {
  // The hooks capture this, so they go before the members they use are torn down.
  for (int id : _hooks) _runtime.RemoveHook(id);
  _texts.reset();
  _atlases.reset();  // frees the atlas textures while the renderer is known to be ours
  // Restores the previous system only if this one is still current; otherwise a newer system holds
  // the place and keeps it.
  if (g_current == this) g_current = _previous;
}

UISystem* UISystem::Current() { return g_current; }

void UISystem::RunLayout() {
  // Read again before each rebuild, so that layouts see the renderer's present size after a
  // resize.
  if (_renderer) Screen::SetSize({static_cast<float>(_renderer->Width()), static_cast<float>(_renderer->Height())});
  LayoutRebuilder::RebuildAll();
}

void UISystem::RunMeshes() {
  // The frame's walk gives each graphic on a canvas its rectangle (and keeps the draw items
  // for Render); graphics elsewhere resolve their own. A rebuild may create or destroy graphics
  // (a text's texture does not), so the work is collected first.
  ++_meshPass;
  std::vector<FrameWalk::MeshWork> work;
  _walk->Run(&work, _meshPass);
  std::vector<Graphic*> others;
  // The walk is given this pass number to mark the graphics it reaches; those carrying another
  // number were not on a walked canvas and are rebuilt below without a rectangle.
  for (Graphic* g : Graphic::All())
    if (g->MeshPass() != _meshPass) others.push_back(g);
  // Activity is checked at the moment of rebuilding, since an earlier rebuild in the loop may have
  // switched a later graphic off.
  for (const FrameWalk::MeshWork& w : work)
    if (w.graphic->IsActiveAndEnabled()) w.graphic->RebuildIfDirty(&w.rect);
  for (Graphic* g : others)
    if (g->IsActiveAndEnabled()) g->RebuildIfDirty();
}

const std::vector<DrawItem>& UISystem::CollectDrawItems() {
  // The kept walk, brought up to date: after moves it resolves only rectangles and matrices.
  if (!_walk->StillValid()) _walk->Run(nullptr, 0);
  return _walk->Items();
}

void UISystem::BuildDrawList(const std::vector<DrawItem>& given, DrawList& out, const Camera* drawnPerEye) const {
  std::vector<RenderVertex> vertices;
  std::vector<std::uint32_t> indices;
  Vector2 screen = Screen::Size();
  // World canvases with a camera go first, farthest first, projected (WorldCanvas.h).
  std::vector<DrawItem> ordered;
  const bool projecting = HasProjected(given);
  if (projecting) {
    ordered = given;
    OrderWorldCanvases(ordered);
  }
  const std::vector<DrawItem>& items = projecting ? ordered : given;
  ClipSpaceMesh projected;
  for (const DrawItem& item : items) {
    if (projecting)
      if (const Camera* camera = ProjectingCamera(item)) {
        // An item with a projecting camera never falls through to the flat path below: it is
        // either projected here or, when its camera is drawnPerEye, already in the list from
        // DrawEyes.
        if (camera != drawnPerEye) AppendProjected(item, *camera, projected, out);
        continue;
      }
    if (item.groups.alpha <= 0) continue;
    if (item.clip && item.clip->Empty()) continue;
    const VertexBuilder& mesh = item.graphic->Mesh();
    if (mesh.Vertices().empty()) continue;
    Affine2D m = item.world ? *item.world : item.graphic->Rect().WorldMatrix();
    float alpha = item.groups.alpha;
    // A pulsing graphic grows about its rectangle's centre without rebuilding its mesh.
    float pulse = item.graphic->PulseScale(_runtime.Time().Time);
    Vector2 centre = pulse != 1 ? item.graphic->Rect().GetRect().Center() : Vector2{};
    // What lies wholly outside the screen and the clip is not drawn (a pulsing graphic's bounds
    // move, so it is always drawn).
    std::optional<ClipRect> visible = item.clip;
    // With no screen size known, only the item's own clip limits it, and an item without a clip is
    // then not culled at all.
    if (screen.x > 0 && screen.y > 0) {
      ClipRect whole{0, 0, screen.x, screen.y};
      visible = visible ? visible->Intersect(whole) : whole;
    }
    bool cull = visible && pulse == 1;
    if (cull && !Reaches(item.graphic->MeshBounds(), m, *visible)) continue;
    auto transform = [&](const UIVertex& v) {
      Color32 c = v.color;
      // Group alpha scales the vertex alpha and rounds to the nearest step: 255 at a group alpha
      // of 0.5 gives 127.5, stored as 128.
      if (alpha < 1) c.a = static_cast<std::uint8_t>(std::lround(c.a * alpha));
      Vector2 p{v.position.x, v.position.y};
      // Scales the distance from the centre: with the centre at x 50 and a pulse of 1.2, a vertex
      // at 60 moves to 62.
      if (pulse != 1) p = {centre.x + (p.x - centre.x) * pulse, centre.y + (p.y - centre.y) * pulse};
      return RenderVertex{m.Apply(p), c, {v.uv0.x, v.uv0.y}};
    };
    vertices.clear();
    if (cull && !mesh.Blocks().empty()) {
      indices.clear();
      for (const MeshBlock& block : mesh.Blocks()) {
        if (!Reaches(block.bounds, m, *visible)) continue;
        // Skipped blocks leave gaps, so indices are shifted to where the block's vertices land in
        // the output. If 40 vertices are already kept and the block starts at vertex 100, index
        // 103 becomes 103 - 100 + 40 = 43.
        auto base = static_cast<std::uint32_t>(vertices.size());
        for (std::uint32_t i = 0; i < block.vertexCount; ++i)
          vertices.push_back(transform(mesh.Vertices()[block.firstVertex + i]));
        for (std::uint32_t i = 0; i < block.indexCount; ++i)
          indices.push_back(mesh.Indices()[block.firstIndex + i] - block.firstVertex + base);
      }
      if (!indices.empty())
        out.Add(item.graphic->MainTexture(), item.clip, vertices.data(), vertices.size(), indices.data(),
                indices.size());
      continue;
    }
    vertices.reserve(mesh.Vertices().size());
    for (const UIVertex& v : mesh.Vertices()) vertices.push_back(transform(v));
    out.Add(item.graphic->MainTexture(), item.clip, vertices.data(), vertices.size(), mesh.Indices().data(),
            mesh.Indices().size());
  }
}

void UISystem::DrawEyes(Camera& camera, const std::vector<DrawItem>& items, DrawList& out) const {
  const Vector2 screen = Screen::Size();
  const int width = _renderer ? _renderer->Width() : static_cast<int>(screen.x);
  const int height = _renderer ? _renderer->Height() : static_cast<int>(screen.y);
  // The right eye takes what the halving leaves over, so an odd width is still covered: 1281
  // splits into 640 and 641.
  const int half = width / 2;
  std::vector<DrawItem> seen;
  // Gathers only the items this camera projects; BuildDrawList later skips the same ones by the
  // same test. They are ordered once and used for both eyes.
  for (const DrawItem& item : items)
    if (ProjectingCamera(item) == &camera) seen.push_back(item);
  OrderWorldCanvases(seen);
  const bool sky = Camera::SkyCamera() == &camera && _renderer;
  ClipSpaceMesh projected;
  for (const Camera::Eye eye : {Camera::Eye::Left, Camera::Eye::Right}) {
    const int left = eye == Camera::Eye::Left ? 0 : half;
    const int eyeWidth = eye == Camera::Eye::Left ? half : width - half;
    out.BeginViewport({float(left), 0, float(left + eyeWidth), float(height)});
    const CameraView view = camera.EyeView(eye, eyeWidth, height);
    // List order is draw order, so the sky goes in ahead of the canvases that must cover it.
    if (sky) camera.BuildSky(*_renderer, view, out);
    for (const DrawItem& item : seen) AppendProjected(item, view, projected, out);
    out.EndViewport();
  }
}

void UISystem::Render() {
  _drawList.Clear();
  // What changed since the mesh stage (a late continuation, a test between stages) walks again.
  if (!_walk->StillValid()) _walk->Run(nullptr, 0);
  Camera* stereo = Camera::StereoCamera();
  // When the sky camera is also the stereo camera, its sky is left to DrawEyes, which builds it
  // once per eye.
  if (Camera* sky = Camera::SkyCamera(); sky && sky != stereo && _renderer) sky->BuildSky(*_renderer, _drawList);
  // The eyes come before the remaining items, so that screen-space UI is drawn over the stereo
  // world.
  if (stereo) DrawEyes(*stereo, _walk->Items(), _drawList);
  BuildDrawList(_walk->Items(), _drawList, stereo);
  if (_renderer) {
    _renderer->BeginFrame(clearColor);
    _renderer->Submit(_drawList);
  }
  _afterRender.Invoke();
  _texts->EndFrame(static_cast<std::uint64_t>(_runtime.Time().FrameCount));
}

int UISystem::AddAfterRender(std::function<void()> callback) { return _afterRender.Add(std::move(callback)); }

void UISystem::RemoveAfterRender(int id) { _afterRender.Remove(id); }

}  // namespace Engine
