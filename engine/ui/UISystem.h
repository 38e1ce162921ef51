#pragma once
// Runs the UI in the frame loop: input events to the event system at input poll, layout at
// the layout stage, the frame's walk over the canvases and the dirty meshes at the mesh stage,
// the draw list from the walk's items at render (FrameWalk.h). One is current at a time; the
// backend (or a test) makes it with the renderer to draw through.
#include "engine/kernel/ListenerList.h"
#include "engine/kernel/Runtime.h"
#include "engine/render/Renderer.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/FontLibrary.h"
#include "engine/ui/SpriteAtlasLibrary.h"
#include "engine/ui/TextEngine.h"

#include <memory>
#include <optional>
#include <vector>

namespace Engine {

class Camera;
class Canvas;
class FrameWalk;
class Graphic;

// One graphic in draw order, with what the tree above it contributes.
struct DrawItem {
  Graphic* graphic;
  Canvas* layer;  // the canvas it is drawn in (root or override-sorting)
  GroupState groups;
  std::optional<ClipRect> clip;
  bool raycastable;  // its root canvas has an enabled GraphicRaycaster
  std::optional<Affine2D> world;  // resolved by the walk that collected it
  std::optional<Rect> rect;       // its rectangle, resolved with world (raycasts test it)
};

class UISystem {
 public:
  UISystem(Runtime& runtime, Renderer* renderer);
  ~UISystem();
  UISystem(const UISystem&) = delete;
  UISystem& operator=(const UISystem&) = delete;

  static UISystem* Current();

  Renderer* GetRenderer() const { return _renderer; }
  FontLibrary& Fonts() { return _fonts; }
  TextEngine& Texts() { return *_texts; }
  // The atlases of <assets>/atlases, whose textures live in this system's renderer.
  SpriteAtlasLibrary& Atlases() { return *_atlases; }
  Color clearColor{0, 0, 0, 1};

  // The frame's stages; public for ForceUpdateCanvases and tests.
  void RunLayout();
  void RunMeshes();
  void Render();

  // Every visible graphic in draw order (first drawn first): the frame walk's items, brought up
  // to date first when the trees changed. Held until the next walk.
  const std::vector<DrawItem>& CollectDrawItems();
  // Screen-space triangles for the items: those of world canvases with a camera first,
  // projected (WorldCanvas.h). Render puts the sky before them when a camera clears to it; with
  // a stereo camera (Camera::StereoCamera) it first draws that camera's sky and world canvases
  // once per eye, each eye a viewport of the list, and leaves them out here.
  void BuildDrawList(const std::vector<DrawItem>& items, DrawList& out) const { BuildDrawList(items, out, nullptr); }
  const DrawList& LastDrawList() const { return _drawList; }

  // Called after Render, before the backend presents (screen captures read pixels here).
  int AddAfterRender(std::function<void()> callback);
  void RemoveAfterRender(int id);

 private:
  // Items projected through `drawnPerEye` are left out.
  void BuildDrawList(const std::vector<DrawItem>& items, DrawList& out, const Camera* drawnPerEye) const;
  // The camera's sky (when it clears to it) and world canvases, into the left and right halves.
  void DrawEyes(Camera& camera, const std::vector<DrawItem>& items, DrawList& out) const;

  Runtime& _runtime;
  Renderer* _renderer;
  FontLibrary _fonts;
  std::unique_ptr<TextEngine> _texts;
  std::unique_ptr<SpriteAtlasLibrary> _atlases;
  std::vector<int> _hooks;
  std::unique_ptr<FrameWalk> _walk;
  DrawList _drawList;
  ListenerList<> _afterRender{"after render"};
  std::uint64_t _meshPass = 0;
  UISystem* _previous = nullptr;
};

}  // namespace Engine
