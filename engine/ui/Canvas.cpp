/*
 * Keeps the canvas settings, finds a canvas's place among nested ones and works out the scale for
 * the screen. Setters and enable or disable calls report to TreeVersion that the tree changed.
 * Enabled canvases are kept in a shared list in enabling order. CanvasScaler feeds its result into
 * the canvas through SetScaleFactor.
 */
#include "engine/ui/Canvas.h"

#include "engine/ui/Camera.h"
#include "engine/ui/ComponentLookup.h"
#include "engine/ui/Screen.h"
#include "engine/ui/TreeVersion.h"
#include "engine/ui/UISystem.h"

#include <algorithm>
#include <cmath>

namespace Engine {

namespace {
std::vector<Canvas*>& EnabledCanvases() {
  static std::vector<Canvas*> canvases;
  return canvases;
}
}  // namespace

void Canvas::SetSortingOrder(int order) {
  _sortingOrder = std::clamp(order, MinSortingOrder, MaxSortingOrder);
  TreeVersion::Changed();
}

void Canvas::SetOverrideSorting(bool value) {
  _overrideSorting = value;
  TreeVersion::Changed();
}

void Canvas::SetScaleFactor(float factor) {
  // The negated test also rejects NaN. Returning on an equal factor matters because CanvasScaler
  // applies its scale in every LateUpdate, which would otherwise mark the tree as changed each
  // time.
  if (!(factor > 0 && std::isfinite(factor)) || factor == _scaleFactor) return;
  _scaleFactor = factor;
  TreeVersion::Changed();
}

void Canvas::SetRenderMode(RenderMode mode) {
  _renderMode = mode;
  TreeVersion::Changed();
}

void Canvas::SetWorldCamera(Ref<Camera> camera) {
  _worldCamera = std::move(camera);
  TreeVersion::Changed();
}

Camera* Canvas::ProjectingCamera() const {
  if (_renderMode != RenderMode::WorldSpace || !Alive(_worldCamera) || !_worldCamera->IsActiveAndEnabled()) return nullptr;
  // The walk up the parents comes last, after the cheaper checks have passed.
  return IsRootCanvas() ? _worldCamera.get() : nullptr;
}

bool Canvas::IsRootCanvas() const {
  for (GameObject* o = Owner().Parent(); o; o = o->Parent())
    if (Canvas* canvas = ExactComponent<Canvas>(*o); canvas && canvas->Enabled()) return false;
  return true;
}

Canvas& Canvas::RootCanvas() {
  Canvas* root = this;
  // Goes on past the first enabled canvas so that the topmost one wins; disabled canvases in
  // between are skipped.
  for (GameObject* o = Owner().Parent(); o; o = o->Parent())
    if (Canvas* canvas = ExactComponent<Canvas>(*o); canvas && canvas->Enabled()) root = canvas;
  return *root;
}

const std::vector<Canvas*>& Canvas::AllEnabled() { return EnabledCanvases(); }

void Canvas::OnEnable() {
  EnabledCanvases().push_back(this);
  TreeVersion::Changed();
}

void Canvas::OnDisable() {
  auto& list = EnabledCanvases();
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
  TreeVersion::Changed();
}

void GraphicRaycaster::OnEnable() { TreeVersion::Changed(); }
void GraphicRaycaster::OnDisable() { TreeVersion::Changed(); }

void Canvas::ForceUpdateCanvases() {
  if (UISystem* ui = UISystem::Current()) {
    ui->RunLayout();
    ui->RunMeshes();
  }
}

void CanvasScaler::Apply() {
  auto canvas = GetComponent<Canvas>();
  if (!canvas || referenceResolution.x <= 0 || referenceResolution.y <= 0) return;
  Vector2 screen = Screen::Size();
  if (screen.x <= 0 || screen.y <= 0) return;
  // Blending logarithms gives a geometric mean of the two ratios. With reference 1080x1920, screen
  // 2160x1920 and match 0.5, the logs are 1 and 0, the blend is 0.5 and the scale about 1.41.
  float logWidth = std::log2(screen.x / referenceResolution.x);
  float logHeight = std::log2(screen.y / referenceResolution.y);
  float match = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
  canvas->SetScaleFactor(std::exp2(logWidth + (logHeight - logWidth) * match));
}

}  // namespace Engine
