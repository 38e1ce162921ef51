#pragma once
// A canvas: the root of a UI tree drawn as one layer. Root canvases fill the screen and are
// drawn by sorting order (ties by creation order); a nested canvas draws inside its parent
// unless it overrides sorting, then it is a layer of its own at its own order.
// Sorting orders are clamped to [-32768, 32767].
#include "engine/kernel/ComponentRegistry.h"

#include <vector>

namespace Engine {

class Camera;

class Canvas final : public Component {
  HALFDAY_COMPONENT(Canvas, "Engine.Canvas")

 public:
  static void DescribeFields(FieldList<Canvas>& f);
  static constexpr int MinSortingOrder = -32768;
  static constexpr int MaxSortingOrder = 32767;

  // A world-space canvas with a world camera is projected through it (WorldCanvas.h); every
  // other canvas draws in screen space (a camera canvas, a world one without camera, laid out
  // like overlays).
  enum class RenderMode { ScreenSpaceOverlay = 0, ScreenSpaceCamera = 1, WorldSpace = 2 };

  int SortingOrder() const { return _sortingOrder; }
  void SetSortingOrder(int order);
  bool OverrideSorting() const { return _overrideSorting; }
  void SetOverrideSorting(bool value);
  float ScaleFactor() const { return _scaleFactor; }
  void SetScaleFactor(float factor);
  RenderMode Mode() const { return _renderMode; }
  void SetRenderMode(RenderMode mode);
  const Ref<Camera>& WorldCamera() const { return _worldCamera; }
  void SetWorldCamera(Ref<Camera> camera);
  // The camera this canvas is drawn and hit through: a root world-space canvas's live,
  // enabled world camera; nullptr otherwise.
  Camera* ProjectingCamera() const;

  // No enabled canvas above it.
  bool IsRootCanvas() const;
  Canvas& RootCanvas();
  // Draws as its own layer: a root, or a nested canvas with override sorting.
  bool IsLayer() const { return IsRootCanvas() || _overrideSorting; }

  // Enabled canvases in the order they were enabled.
  static const std::vector<Canvas*>& AllEnabled();
  // Runs pending layout and mesh rebuilds now.
  static void ForceUpdateCanvases();

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  int _sortingOrder = 0;
  bool _overrideSorting = false;
  float _scaleFactor = 1;
  RenderMode _renderMode = RenderMode::ScreenSpaceOverlay;
  Ref<Camera> _worldCamera;
};

// Sets its canvas's scale factor from a reference resolution: the screen is matched by width,
// by height or between them (match 0 = width, 1 = height), on a logarithmic scale.
class CanvasScaler : public Component {
  HALFDAY_COMPONENT(CanvasScaler, "Engine.CanvasScaler")

 public:
  static void DescribeFields(FieldList<CanvasScaler>& f) {
    f.Add("referenceResolution", &CanvasScaler::referenceResolution);
    f.Add("matchWidthOrHeight", &CanvasScaler::matchWidthOrHeight);
  }
  Vector2 referenceResolution{1080, 1920};
  float matchWidthOrHeight = 0;
  void Apply();

 protected:
  void OnEnable() override { Apply(); }
  void LateUpdate() override { Apply(); }
};

// Makes its canvas's graphics hit by pointer raycasts.
class GraphicRaycaster final : public Component {
  HALFDAY_COMPONENT(GraphicRaycaster, "Engine.GraphicRaycaster")

 protected:
  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace Engine
