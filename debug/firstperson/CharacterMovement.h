#pragma once
// Walks the character relative to a camera: the movement action's 2D value (written on each
// performed and canceled phase; a cancel is (0, 0)) moves it along the camera's forward and right
// flattened onto the ground, 2 units a second at full input, and while there is input it turns
// towards the direction of travel (a spherical step of 5 × the frame time). A camera looking
// straight down has no forward on the ground, so forward input moves nothing. Without a camera
// nothing moves.
#include "engine/input/InputActionField.h"
#include "engine/kernel/ComponentRegistry.h"
#include "engine/ui/Camera.h"

namespace Halfday {

class CharacterMovement : public Engine::Component {
  HALFDAY_COMPONENT(CharacterMovement, "Halfday::CharacterMovement")

 public:
  static void DescribeFields(Engine::FieldList<CharacterMovement>& f) {
    f.Add("_cam", &CharacterMovement::_cam);
    f.Add("_movementInput", &CharacterMovement::_movementInput);
  }

  // The direction less its part along the normal, normalised; zero below a length of 0.00001.
  static Engine::Vector3 ProjectDirectionOnPlane(Engine::Vector3 direction, Engine::Vector3 normal);

  Engine::Vector2 Movement() const { return _movement; }
  void SetCamera(Engine::Ref<Engine::Camera> camera) { _cam = std::move(camera); }
  Engine::Input::InputActionField& MovementInput() { return _movementInput; }

 protected:
  void FirstFrame() override;
  void Update() override;
  void OnDestroy() override;

 private:
  Engine::Ref<Engine::Camera> _cam;
  Engine::Ref<Engine::GameObject> _playerInputSpace;
  Engine::Input::InputActionField _movementInput;
  Engine::Vector2 _movement;
};

}  // namespace Halfday
