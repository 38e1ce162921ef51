#pragma once
// The base of everything drawn on a canvas. A graphic builds its mesh in OnPopulateMesh; the
// mesh is cached and rebuilt at the mesh stage of the frame when marked dirty (or when its
// rectangle or material changed). Mesh modifiers on the same object (Outline) edit it after.
#include "engine/kernel/ComponentRegistry.h"
#include "engine/ui/Geometry.h"
#include "engine/ui/Material.h"
#include "engine/ui/VertexBuilder.h"

#include <vector>

namespace Engine {

class Canvas;
class RectTransform;

class Graphic : public Component {
 public:
  ~Graphic() override;
  Color GetColor() const { return _color; }
  void SetColor(Color color);
  void SetAlpha(float alpha);
  bool RaycastTarget() const { return _raycastTarget; }
  void SetRaycastTarget(bool value) { _raycastTarget = value; }
  // Extra margin of the hit area (left, bottom, right, top; positive shrinks).
  Vector4 RaycastPadding() const { return _raycastPadding; }
  void SetRaycastPadding(Vector4 padding) { _raycastPadding = padding; }

  // Shared until asked for a copy (InstanceMaterial).
  const Ref<Material>& GetMaterial() const { return _material; }
  void SetMaterial(Ref<Material> material);
  // Takes the material as this graphic's own (scene data's materials are per instance).
  void SetOwnMaterial(Ref<Material> material);
  Material& InstanceMaterial();

  // How much larger the graphic draws at game time t: a material "_Speed" above 0 pulses it
  // (the heart icon) that many beats a second, growing by up to PulseGrowth and back. The beat
  // advances by the speed of each moment, so a change of speed does not jump.
  float PulseScale(double time);
  static constexpr float PulseGrowth = 0.1f;

  virtual TextureId MainTexture() const { return 0; }

  // A multiplier set by widget state transitions (pressed, disabled), kept apart from the
  // graphic's own colour.
  Color TransitionTint() const { return _transitionTint; }
  void SetTransitionTint(Color tint);

  void SetVerticesDirty() { _verticesDirty = true; }
  void SetMaterialDirty() { _verticesDirty = true; }
  void SetAllDirty() { _verticesDirty = true; }
  // currentRect: the rectangle when the caller has resolved it already (the frame's walk).
  bool IsDirty(const Engine::Rect* currentRect = nullptr) const;

  // Rebuilds the mesh when dirty; true when it did.
  bool RebuildIfDirty(const Engine::Rect* currentRect = nullptr);
  const VertexBuilder& Mesh() const { return _mesh; }
  // The local bounds of the built mesh (empty mesh: a zero rectangle).
  const Engine::Rect& MeshBounds() const { return _meshBounds; }

  RectTransform& Rect() const;
  Canvas* GetCanvas() const;
  // Whether a screen point hits it (rectangle and padding); override for other shapes.
  virtual bool Raycast(Vector2 screen) const;
  // The same test against its rectangle and world matrix as a frame walk resolved them.
  bool Raycast(Vector2 screen, const Affine2D& world, const Engine::Rect& rect) const;

  // The mesh stage's mark of the graphics its tree walk reached.
  std::uint64_t MeshPass() const { return _meshPass; }
  void SetMeshPass(std::uint64_t pass) { _meshPass = pass; }

  // Live graphics, for the mesh stage.
  static const std::vector<Graphic*>& All();
  // The component as a graphic when it is a live one (cheaper than a cast in frame walks).
  static Graphic* From(const Component* component);

 protected:
  void Wake() override;
  void OnEnable() override { SetAllDirty(); }
  void OnDestroy() override;

  // Default: a quad over the rectangle in the graphic's colour.
  virtual void OnPopulateMesh(VertexBuilder& builder);
  // The colour vertices get: the graphic's colour times the material's "_Color" and the
  // transition tint.
  Color32 VertexColor() const;
  static void AddRectQuad(VertexBuilder& builder, const Engine::Rect& rect, Color32 color,
                          Vector4 uv = {0, 0, 1, 1});

 private:
  void ApplyMaterialOutline();

  Color _color{1, 1, 1, 1};
  Color _transitionTint{1, 1, 1, 1};
  bool _raycastTarget = true;
  Vector4 _raycastPadding{};
  Ref<Material> _material;
  bool _ownsMaterial = false;
  bool _verticesDirty = true;
  bool _registered = false;
  std::size_t _liveIndex = 0;  // in the live list while registered
  Engine::Rect _builtRect{};
  std::uint64_t _builtMaterialVersion = 0;
  double _pulsePhase = 0;  // beats so far
  double _pulseTime = -1;  // game time the phase was last advanced to
  const Material* _builtMaterial = nullptr;
  VertexBuilder _mesh;
  Engine::Rect _meshBounds{};
  std::uint64_t _meshPass = 0;
};

// Edits a graphic's mesh after it is built.
class MeshModifier {
 public:
  virtual ~MeshModifier() = default;
  virtual void ModifyMesh(VertexBuilder& mesh) = 0;
};

// Draws the graphic again behind itself, moved by ±distance, in the effect colour.
class Outline : public Component, public MeshModifier {
  HALFDAY_COMPONENT(Outline, "Engine.Outline")

 public:
  static void DescribeFields(FieldList<Outline>& f);
  Color effectColor{0, 0, 0, 0.5f};
  Vector2 effectDistance{1, -1};
  bool useGraphicAlpha = true;
  void ModifyMesh(VertexBuilder& mesh) override;

 protected:
  void OnEnable() override;
  void OnDisable() override;
};

// Appends copies of the mesh's vertices offset by the given vectors, drawn before the
// original; shared by Outline and the material outline.
void AddOffsetCopies(VertexBuilder& mesh, const std::vector<Vector2>& offsets, Color color, bool useGraphicAlpha);

}  // namespace Engine
