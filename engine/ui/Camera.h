#pragma once
// A camera: the eye world-space canvases are drawn and hit through, and what the frame clears
// to. It keeps its Euler angles as set (a read-back from the rotation would flip the yaw near
// ±90° pitch) and writes their rotation into its object's local rotation; when something else
// turns the object, the angles are read back from that rotation.
// The frame clears to the sky when an enabled camera (the first enabled of those) clears to it:
// its sky material's texture around the eye (a sky item of the draw list, which the renderer
// remaps per pixel), tinted by the material's "_Tint".
// A sky without a texture, or with one the renderer does not know, draws black and logs once.
// A camera whose stereo target is both eyes is drawn once per eye, side by side: the left eye
// into the output's left half, the right eye into its right half, each eye half the separation
// to its side of the camera (UISystem::Render); screen-space canvases are drawn once on top.
#include "engine/kernel/ComponentRegistry.h"
#include "engine/render/Projection.h"
#include "engine/render/DrawList.h"
#include "engine/ui/Material.h"

#include <string>
#include <vector>

namespace Engine {

class Renderer;

class Camera final : public Component {
  HALFDAY_COMPONENT(Camera, "Engine.Camera")

 public:
  static void DescribeFields(FieldList<Camera>& f);
  enum class ClearMode { SolidColor = 0, Sky = 1 };
  enum class Type { Game = 0, HeadMounted = 1 };  // a flag: drawing follows the stereo target
  enum class StereoTarget { None = 0, Both = 1 };
  enum class Eye { Left, Right };

  Vector3 EulerAngles() const;
  void SetEulerAngles(Vector3 degrees);
  // Vertical, in degrees; kept within 1..179.
  float FieldOfView() const { return _fieldOfView; }
  void SetFieldOfView(float degrees);
  float NearClip() const { return _nearClip; }
  void SetNearClip(float distance);
  float FarClip() const { return _farClip; }
  void SetFarClip(float distance);
  // Values outside the enumerations (scene data) take the default, with a warning.
  ClearMode GetClearMode() const { return _clearMode; }
  void SetClearMode(ClearMode mode);
  Type GetType() const { return _type; }
  void SetType(Type type);
  StereoTarget GetStereoTarget() const { return _stereoTarget; }
  void SetStereoTarget(StereoTarget target);
  // The distance between the eyes, in world units; not below 0.
  float StereoSeparation() const { return _stereoSeparation; }
  void SetStereoSeparation(float distance);

  // The sky: the material's texture (SetTexture, named by the clip that feeds it) and "_Tint".
  const Ref<Material>& SkyMaterial() const { return _skyMaterial; }
  void SetSkyMaterial(Ref<Material> material) { _skyMaterial = std::move(material); }

  // The view over an output of the screen's size (Screen::Size) or the given one.
  CameraView View() const;
  CameraView View(int width, int height) const;
  // One eye's view over an output of the given size (the eye's half of the whole).
  CameraView EyeView(Eye eye, int width, int height) const;
  std::optional<Vector3> WorldToScreenPoint(Vector3 world) const { return WorldToScreen(View(), world); }
  Ray ScreenPointToRay(Vector2 screen) const { return Engine::ScreenPointToRay(View(), screen); }

  // Enabled cameras in the order they were enabled.
  static const std::vector<Camera*>& AllEnabled();
  // The first enabled camera clearing to the sky; nullptr when none does.
  static Camera* SkyCamera();
  // The main camera: the first enabled camera whose object is tagged "MainCamera"; nullptr
  // when none is.
  static Camera* Main();
  // The first enabled camera drawn to both eyes; nullptr when none is.
  static Camera* StereoCamera();

  // Appends the sky for an output of the renderer's size (it checks the texture).
  void BuildSky(Renderer& renderer, DrawList& out);
  // The same through the given view (an eye's).
  void BuildSky(Renderer& renderer, const CameraView& view, DrawList& out);

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  Vector3 _euler{};
  Quaternion _eulerRotation{};  // the rotation the kept angles gave
  float _fieldOfView = 60;
  float _nearClip = 0.3f;
  float _farClip = 1000;
  ClearMode _clearMode = ClearMode::SolidColor;
  Type _type = Type::Game;
  StereoTarget _stereoTarget = StereoTarget::None;
  float _stereoSeparation = 0.022f;
  Ref<Material> _skyMaterial;
  std::string _skyFault;  // what was last logged about the sky, so it is logged once
};

}  // namespace Engine
