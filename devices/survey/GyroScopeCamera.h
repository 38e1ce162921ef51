#pragma once
// Turns the 360 view's camera every frame while the story's clip is a survey clip, play holds no
// active state and no registered survey was selected (OnGyroScopeCameraLock): by the finger's
// movement (_touchDeltaInput: the primary touch, a mouse drag, the right stick scaled) and, with
// EnableGyroscope on, by the gyroscope (_rotationInput; attached at start only when a gyroscope
// device is present). A let-go gyroscope or finger stops turning the view, and non-finite
// readings are dropped, so the view never spins on or sticks at NaN.
#include "devices/input/VirtualMouse.h"
#include "devices/survey/SurveyLook.h"
#include "engine/input/InputActionField.h"
#include "engine/kernel/ComponentRegistry.h"
#include "engine/ui/Camera.h"

#include <optional>

namespace Halfday {

class GyroScopeCamera : public Engine::Component {
  HALFDAY_COMPONENT(GyroScopeCamera, "Halfday::GyroScopeCamera")

 public:
  static void DescribeFields(Engine::FieldList<GyroScopeCamera>& f) {
    f.Add("_camera", &GyroScopeCamera::_camera)
        .Add("_rotationInput", &GyroScopeCamera::_rotationInput)
        .Add("_touchDeltaInput", &GyroScopeCamera::_touchDeltaInput)
        .Add("_speed", &GyroScopeCamera::_speed)
        .Add("_debugMode", &GyroScopeCamera::_debugMode)
        .Add("_debugTouchInput", &GyroScopeCamera::_debugTouchInput)
        .Add("_debugMouseInput", &GyroScopeCamera::_debugMouseInput)
        .Add("_xMinLimit", &GyroScopeCamera::_xMinLimit)
        .Add("_xMaxLimit", &GyroScopeCamera::_xMaxLimit)
        .Add("_yMinLimit", &GyroScopeCamera::_yMinLimit)
        .Add("_yMaxLimit", &GyroScopeCamera::_yMaxLimit);
  }

  const Engine::Ref<Engine::Camera>& GetCamera() const { return _camera; }
  void SetCamera(Engine::Ref<Engine::Camera> camera) { _camera = std::move(camera); }
  Engine::Input::InputActionField& RotationInput() { return _rotationInput; }
  Engine::Input::InputActionField& TouchDeltaInput() { return _touchDeltaInput; }
  void SetSpeed(float speed) { _speed = speed; }
  void SetLimits(const LookLimits& limits) {
    _xMinLimit = limits.XMin, _xMaxLimit = limits.XMax, _yMinLimit = limits.YMin, _yMaxLimit = limits.YMax;
  }
  void SetDebugMode(bool on) { _debugMode = on; }
  void SetDebugTouchInput(bool on) { _debugTouchInput = on; }

  Engine::Vector3 Rotation() const { return _rotation; }
  Engine::Vector2 TouchDelta() const { return _touchDelta; }
  bool Locked() const { return _lock; }
  bool GyroscopeAttached() const { return _gyroscopeAttached; }

 protected:
  void FirstFrame() override;
  void Update() override;
  void OnDestroy() override;

 private:
  bool MayLook() const;
  void FindVirtualMouse();
  void FindVirtualMouseClick();
  void ObserveDebugSwitches();
  void AttachTouch();
  void DetachTouch();
  void DebugPointerStep();

  Engine::Ref<Engine::Camera> _camera;
  Engine::Input::InputActionField _rotationInput;
  Engine::Input::InputActionField _touchDeltaInput;
  Engine::Ref<VirtualMouse> _virtualMouse;
  Engine::Input::InputAction* _virtualMouseClick = nullptr;
  std::shared_ptr<Engine::Input::InputActionAsset> _virtualMouseClickAsset;  // keeps the action alive
  float _speed = 0.2f;
  Engine::Vector3 _rotation;
  Engine::Vector2 _touchDelta;
  bool _debugMode = false, _debugTouchInput = false, _debugMouseInput = false;
  float _xMinLimit = -90, _xMaxLimit = 90, _yMinLimit = -180, _yMaxLimit = 180;
  Engine::Vector3 _newQuaternion;  // the angles just given (named as the scene's tools know it)
  float currentX = 0, currentY = 0;
  bool _lock = false;

  bool _gyroscopeAttached = false;
  std::vector<int> _touchHandlers;  // performed and canceled, while attached
  std::optional<bool> _seenDebugMode, _seenDebugTouchInput;
};

}  // namespace Halfday
