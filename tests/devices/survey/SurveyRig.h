#pragma once
// The gameplay scene's part of a look-around on the virtual clock: the story store (real Lua),
// the device setting, the game state, the pools, an input system with no devices (tests add
// them), a camera with a sky material, and the two survey components on it.
#include "core/pools/ObjectPoolManager.h"
#include "devices/settings/GameSettings.h"
#include "devices/survey/GyroScopeCamera.h"
#include "devices/survey/SurveyModeManager.h"
#include "engine/input/InputSystem.h"
#include "engine/ui/Camera.h"
#include "engine/ui/Material.h"
#include "story/state/DialogueVariableManager.h"
#include "story/state/GameState.h"
#include "tests/story/state/StoryFixture.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <string>

namespace SurveyTest {

// The look-around's drag action as the gameplay scene gives it.
inline constexpr const char* DragAction = R"j({"name": "TouchDelta", "type": "Value", "expectedControlType": "Vector2",
  "bindings": [
    {"path": "<Touchscreen>/delta"},
    {"name": "MouseDrag", "path": "OneModifier", "isComposite": true},
    {"name": "modifier", "path": "<Mouse>/leftButton", "isPartOfComposite": true},
    {"name": "binding", "path": "<Mouse>/delta", "isPartOfComposite": true},
    {"path": "<Gamepad>/rightStick", "processors": "StickDeadzone,InvertVector2,ScaleVector2(x=20,y=20)"}]})j";
inline constexpr const char* RotationAction = R"({"name": "Rotation", "type": "Value",
  "expectedControlType": "Vector3", "bindings": [{"path": "<Gyroscope>/angularVelocity"}]})";

class Rig {
 public:
  explicit Rig(const std::filesystem::path& data, Halfday::DeviceMode mode = Halfday::DeviceMode::MobileVR)
      : Run(data) {
    Run.StartDialogue();
    Input.AttachTo(Run.Runtime());
    auto settings = Engine::GameObject::Create("GameSettings")->AddComponent<Halfday::GameSettings>();
    settings->DeviceSetting.DeviceMode = mode;
    Engine::GameObject::Create("DialogueVariableManager")->AddComponent<Halfday::DialogueVariableManager>();
    Manager = Engine::GameObject::Create("GamePlayManager")->AddComponent<Halfday::GamePlayManager>();
    Halfday::ObjectPoolManager::Instance();
    CameraObject = Engine::GameObject::Create("CameraVR");
    Camera = CameraObject->AddComponent<Engine::Camera>();
    Sky = std::make_shared<Engine::Material>();
    Camera->SetSkyMaterial(Sky);
    Run.Runtime().Tick();
  }
  ~Rig() { Input.Detach(); }

  // The look-around on the camera, its actions read as scene data would; the gyroscope action
  // is attached only when a gyroscope device is present by its first frame.
  Engine::Ref<Halfday::GyroScopeCamera> AddLookAround(float speed = 6) {
    auto look = CameraObject->AddComponent<Halfday::GyroScopeCamera>();
    look->SetCamera(Camera);
    look->SetSpeed(speed);
    look->SetLimits({-90, 90, -180, 180});
    look->TouchDeltaInput().Read(Engine::Json::Cursor(_drag));
    look->RotationInput().Read(Engine::Json::Cursor(_rotation));
    Run.Runtime().Tick(Frame);
    return look;
  }
  Engine::Ref<Halfday::SurveyModeManager> AddSurveyMode() {
    auto mode = CameraObject->AddComponent<Halfday::SurveyModeManager>();
    mode->SetCamera(Camera);
    return mode;
  }
  // A pool holding the survey's template object.
  void PoolPrefab(const std::string& name) {
    auto t = Engine::GameObject::CreateDetached(name);
    _templates.push_back(t);
    Halfday::ObjectPoolManager::Instance()->CreateAssetToPool(t, name);
  }
  void SetClip(const std::string& clip) { Run.Dialogue().SetVariable("Clip", clip); }
  void Tick(int frames = 1) {
    for (int i = 0; i < frames; ++i) Run.Runtime().Tick(Frame);
  }
  Engine::Vector3 Euler() const { return Camera->EulerAngles(); }

  static constexpr double Frame = 0.02;  // 50 frames a second: a speed of 5 turns 0.1° a pixel
  TestSupport::StoryRun Run;
  Engine::Input::InputSystem Input;
  Engine::Ref<Halfday::GamePlayManager> Manager;
  Engine::Ref<Engine::GameObject> CameraObject;
  Engine::Ref<Engine::Camera> Camera;
  Engine::Ref<Engine::Material> Sky;

 private:
  nlohmann::json _drag = nlohmann::json::parse(DragAction);
  nlohmann::json _rotation = nlohmann::json::parse(RotationAction);
  std::vector<Engine::Ref<Engine::GameObject>> _templates;
};

}  // namespace SurveyTest
