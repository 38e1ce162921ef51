/*
 * Holds a camera's checked settings and turns them, with its object's position and rotation, into
 * the views used for projection and drawing. Enabled cameras sit in one shared list, filled by
 * OnEnable and emptied by OnDisable, and the static lookups search it from the front. The sky is
 * built from a view and the sky material, with black in its place when no usable texture is found.
 * Setters either keep the old value, clamp, or fall back to a default, so the views start from
 * finite lens values.
 */
#include "engine/ui/Camera.h"

#include "engine/kernel/Log.h"
#include "engine/render/Renderer.h"
#include "engine/ui/RenderTextures.h"
#include "engine/ui/Screen.h"
#include "engine/ui/TreeVersion.h"
#include "engine/ui/UIFieldCodecs.h"

#include <algorithm>
#include <cmath>

namespace Engine {

namespace {

// Holds raw pointers that own nothing; OnDisable has to take a camera out before it goes away.
// Being a function-local static, the list is created on first use.
std::vector<Camera*>& EnabledCameras() {
  static std::vector<Camera*> cameras;
  return cameras;
}

bool Finite(Vector3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

void Camera::DescribeFields(FieldList<Camera>& f) {
  // Fields go through the getters and setters instead of the members, so loaded scene values meet
  // the same checks as values set from code.
  f.AddProperty<float>("fieldOfView", [](const Camera& c) { return c.FieldOfView(); },
                       [](Camera& c, float v) { c.SetFieldOfView(v); });
  f.AddProperty<float>("nearClipPlane", [](const Camera& c) { return c.NearClip(); },
                       [](Camera& c, float v) { c.SetNearClip(v); });
  f.AddProperty<float>("farClipPlane", [](const Camera& c) { return c.FarClip(); },
                       [](Camera& c, float v) { c.SetFarClip(v); });
  f.AddProperty<ClearMode>("clearFlags", [](const Camera& c) { return c.GetClearMode(); },
                           [](Camera& c, ClearMode v) { c.SetClearMode(v); });
  f.AddProperty<Type>("cameraType", [](const Camera& c) { return c.GetType(); }, [](Camera& c, Type v) { c.SetType(v); });
  f.AddProperty<StereoTarget>("stereoTargetEye", [](const Camera& c) { return c.GetStereoTarget(); },
                               [](Camera& c, StereoTarget v) { c.SetStereoTarget(v); });
  f.AddProperty<float>("stereoSeparation", [](const Camera& c) { return c.StereoSeparation(); },
                       [](Camera& c, float v) { c.SetStereoSeparation(v); });
  f.AddProperty<Ref<Material>>("skyMaterial", [](const Camera& c) { return c.SkyMaterial(); },
                               [](Camera& c, Ref<Material> m) { c.SetSkyMaterial(std::move(m)); });
}

Vector3 Camera::EulerAngles() const {
  // Angles set here stay as set while the object keeps the rotation they gave.
  const Quaternion now = Owner().LocalTransform().LocalRotation;
  // The comparison is exact: any outside change to the rotation, however small, makes the angles
  // come from the quaternion instead. Until then angles read back as given, so a yaw of 370 stays
  // 370.
  if (now == _eulerRotation) return _euler;
  return EulerFromQuaternion(now);
}

void Camera::SetEulerAngles(Vector3 degrees) {
  // Refusing here leaves the kept angles, their rotation and the object's transform all unchanged.
  if (!Finite(degrees)) {
    Log::Error("Camera '{}': refused non-finite Euler angles", Owner().Name());
    return;
  }
  _euler = degrees;
  // The same quaternion is kept and written to the object, which is what lets EulerAngles
  // recognise it later.
  _eulerRotation = Quaternion::Euler(degrees);
  Owner().LocalTransform().LocalRotation = _eulerRotation;
}

void Camera::SetFieldOfView(float degrees) {
  // The finite test comes first because std::clamp would pass NaN through. 200 becomes 179; an
  // infinite value leaves the old angle.
  if (std::isfinite(degrees)) _fieldOfView = std::clamp(degrees, 1.0f, 179.0f);
}

void Camera::SetNearClip(float distance) {
  // Near and far are not compared here, as they may be set in either order; View settles a
  // conflict between them.
  if (std::isfinite(distance) && distance > 0) _nearClip = distance;
}

void Camera::SetFarClip(float distance) {
  if (std::isfinite(distance) && distance > 0) _farClip = distance;
}

void Camera::SetClearMode(ClearMode mode) {
  if (mode != ClearMode::SolidColor && mode != ClearMode::Sky) {
    Log::Warning("Camera '{}': unknown clear mode {}; clearing to the colour", Owner().Name(), static_cast<int>(mode));
    mode = ClearMode::SolidColor;
  }
  _clearMode = mode;
}

void Camera::SetType(Type type) {
  if (type != Type::Game && type != Type::HeadMounted) {
    Log::Warning("Camera '{}': unknown camera type {}; a game camera", Owner().Name(), static_cast<int>(type));
    type = Type::Game;
  }
  _type = type;
}

void Camera::SetStereoTarget(StereoTarget target) {
  if (target != StereoTarget::None && target != StereoTarget::Both) {
    Log::Warning("Camera '{}': unknown stereo target {}; drawn once", Owner().Name(), static_cast<int>(target));
    target = StereoTarget::None;
  }
  _stereoTarget = target;
}

void Camera::SetStereoSeparation(float distance) {
  if (std::isfinite(distance) && distance >= 0) _stereoSeparation = distance;
}

CameraView Camera::View() const {
  const Vector2 size = Screen::Size();
  return View(static_cast<int>(size.x), static_cast<int>(size.y));
}

CameraView Camera::View(int width, int height) const {
  CameraView view;
  view.Position = Owner().Position();
  view.Rotation = Owner().Rotation();
  view.VerticalFieldOfView = _fieldOfView;
  view.NearClip = _nearClip;
  // Keeps the far plane beyond the near one without changing the stored values: near 2000 with far
  // 1000 gives a far plane of about 2002.
  view.FarClip = std::max(_farClip, _nearClip * 1.001f);
  view.Width = width;
  view.Height = height;
  return view;
}

CameraView Camera::EyeView(Eye eye, int width, int height) const {
  CameraView view = View(width, height);
  // Each eye moves half the separation along the camera's own right axis: with 0.022 the left eye
  // sits at -0.011 and the right at +0.011. Both keep the camera's rotation, so they look in
  // parallel.
  const float side = eye == Eye::Left ? -0.5f : 0.5f;
  view.Position = view.Position + view.Rotation.Rotate({1, 0, 0}) * (side * _stereoSeparation);
  return view;
}

// This is the live list, not a copy; enabling or disabling a camera while looping over it
// invalidates the iterators.
const std::vector<Camera*>& Camera::AllEnabled() { return EnabledCameras(); }

Camera* Camera::SkyCamera() {
  for (Camera* camera : EnabledCameras())
    if (camera->GetClearMode() == ClearMode::Sky && camera->IsActiveAndEnabled()) return camera;
  return nullptr;
}

Camera* Camera::Main() {
  for (Camera* camera : EnabledCameras())
    if (camera->Owner().CompareTag("MainCamera") && camera->IsActiveAndEnabled()) return camera;
  return nullptr;
}

Camera* Camera::StereoCamera() {
  for (Camera* camera : EnabledCameras())
    if (camera->GetStereoTarget() == StereoTarget::Both && camera->IsActiveAndEnabled()) return camera;
  return nullptr;
}

void Camera::BuildSky(Renderer& renderer, DrawList& out) {
  BuildSky(renderer, View(renderer.Width(), renderer.Height()), out);
}

void Camera::BuildSky(Renderer& renderer, const CameraView& view, DrawList& out) {
  const Material* material = _skyMaterial.get();
  TextureId texture = material ? material->Texture() : 0;
  // A material without a texture of its own may name a render texture, which is looked up on every
  // call, so it is picked up once it exists.
  const bool named = material && !texture && !material->TextureName().empty();
  if (named) texture = RenderTextures::Find(renderer, material->TextureName());
  std::string fault;
  // The first matching reason wins, and the order matters: the later branches read the material,
  // which the first one has shown to exist.
  if (!material) fault = "has no sky material";
  else if (!texture && named) fault = "has no render texture '" + material->TextureName() + "' (no clip draws into it)";
  else if (!texture) fault = "has no texture from clip '" + material->TextureSource() + "'";
  else if (renderer.TextureSize(texture).x <= 0) fault = "cannot read the texture of clip '" + material->TextureSource() + "'";
  // Logs only when the reason changes. The same fault over 100 frames gives one message; a good
  // frame empties the kept text, so the fault is logged again if it returns.
  if (fault != _skyFault) {
    if (!fault.empty()) Log::Error("Camera '{}': the sky {}; drawing it black", Owner().Name(), fault);
    _skyFault = fault;
  }
  if (!fault.empty()) {
    // A sky item is still added on a fault, with texture 0 and opaque black.
    out.AddSky(view, 0, {0, 0, 0, 255});
    return;
  }
  out.AddSky(view, texture, Color32::From(material->GetColor("_Tint", {1, 1, 1, 1})));
}

// A world canvas's rectangle depends on whether its camera is on.
void Camera::OnEnable() {
  // Enabling again puts a camera at the back. If A and B are both tagged as main and A is switched
  // off and on, the order becomes B, A and Main returns B.
  EnabledCameras().push_back(this);
  TreeVersion::Changed();
}

void Camera::OnDisable() {
  auto& list = EnabledCameras();
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
  TreeVersion::Changed();
}

}  // namespace Engine
