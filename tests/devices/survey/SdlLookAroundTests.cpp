// SDL's own events turn the view: an SDL virtual pad's right stick and a pushed controller
// gyroscope reading under the dummy video driver, a pushed finger and a mouse drag.
#include "engine/backends/sdl/SdlInput.h"
#include "tests/devices/survey/SurveyRig.h"
#include "tests/support/SdlVirtualPad.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>

namespace {

class SdlLookAroundTest : public TestSupport::StoryTest {
 protected:
  void SetUp() override {
    TestSupport::StoryTest::SetUp();
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS", "1", 1);
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS), 0) << SDL_GetError();
    _rig = std::make_unique<SurveyTest::Rig>(_data);
    _feed = std::make_unique<Engine::SdlInputFeed>(_rig->Input);
    std::string error;
    ASSERT_TRUE(_feed->Open(error)) << error;
    _coordinates.width = 800;
    _coordinates.height = 600;
    _rig->SetClip("Teyra_SurveyVR_S1");
  }
  void TearDown() override {
    if (_joystick) SDL_JoystickClose(_joystick);
    _look.reset();
    _feed.reset();
    _rig.reset();
    SDL_Quit();
    TestSupport::StoryTest::TearDown();
  }
  void AttachPad() {
    const int index = TestSupport::AttachVirtualPad();
    ASSERT_GE(index, 0) << SDL_GetError();
    _joystick = SDL_JoystickOpen(index);
    ASSERT_TRUE(_joystick) << SDL_GetError();
    Frame();
    ASSERT_TRUE(_rig->Input.FindDevice(Engine::Input::DeviceKind::Gamepad));
    _padInstance = SDL_JoystickInstanceID(_joystick);
  }
  void Push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }
  // SDL's events to the feed, then one frame.
  void Frame() {
    SDL_Event e;
    for (int pass = 0; pass < 3; ++pass) {
      SDL_JoystickUpdate();
      while (SDL_PollEvent(&e)) _feed->Handle(e, _coordinates);
    }
    _rig->Tick();
  }

  std::unique_ptr<SurveyTest::Rig> _rig;
  std::unique_ptr<Engine::SdlInputFeed> _feed;
  Engine::Ref<Halfday::GyroScopeCamera> _look;
  Engine::SdlCoordinates _coordinates;
  SDL_Joystick* _joystick = nullptr;
  SDL_JoystickID _padInstance = -1;
};

TEST_F(SdlLookAroundTest, ThePadsRightStickAndItsGyroscopeTurnTheView) {
  AttachPad();
  // A reading before the look-around starts makes the pad's gyroscope known (SDL's virtual pads
  // announce no sensor); the look-around then follows it.
  SDL_Event sensor{};
  sensor.type = SDL_CONTROLLERSENSORUPDATE;
  sensor.csensor.which = _padInstance;
  sensor.csensor.sensor = SDL_SENSOR_GYRO;
  Push(sensor);
  Frame();
  ASSERT_TRUE(_rig->Input.FindDevice(Engine::Input::DeviceKind::Gyroscope));
  _look = _rig->AddLookAround(5);
  ASSERT_TRUE(_look->GyroscopeAttached());

  SDL_JoystickSetVirtualAxis(_joystick, SDL_CONTROLLER_AXIS_RIGHTX, 32767);
  Frame();
  EXPECT_NEAR(_rig->Euler().y, 2, 1e-3);  // full right: 20 px a frame, 0.1° a pixel
  SDL_JoystickSetVirtualAxis(_joystick, SDL_CONTROLLER_AXIS_RIGHTX, 0);
  Frame();
  EXPECT_NEAR(_rig->Euler().y, 2, 1e-3);

  sensor.csensor.data[1] = 1.5f;
  Push(sensor);
  Frame();
  EXPECT_NEAR(_rig->Euler().y, 3.5f, 1e-3);
  sensor.csensor.data[1] = 0;
  Push(sensor);
  Frame();
  EXPECT_NEAR(_rig->Euler().y, 3.5f, 1e-3);
}

TEST_F(SdlLookAroundTest, APushedFingerAndAMouseDragTurnTheView) {
  _look = _rig->AddLookAround(5);
  SDL_Event finger{};
  finger.type = SDL_FINGERDOWN;
  finger.tfinger.fingerId = 3;
  finger.tfinger.x = finger.tfinger.y = 0.5f;
  Push(finger);
  Frame();
  finger.type = SDL_FINGERMOTION;
  finger.tfinger.dx = -0.125f;  // 100 px to the left
  Push(finger);
  Frame();
  EXPECT_NEAR(_rig->Euler().y, 10, 1e-3);
  finger.type = SDL_FINGERUP;
  finger.tfinger.dx = 0;
  Push(finger);
  Frame();
  EXPECT_NEAR(_rig->Euler().y, 10, 1e-3);

  SDL_Event motion{};
  motion.type = SDL_MOUSEMOTION;
  motion.motion.xrel = 50;
  Push(motion);  // no button: no turn
  Frame();
  EXPECT_NEAR(_rig->Euler().y, 10, 1e-3);
  SDL_Event button{};
  button.type = SDL_MOUSEBUTTONDOWN;
  button.button.button = SDL_BUTTON_LEFT;
  Push(button);
  motion.motion.xrel = 50;
  Push(motion);
  Frame();
  EXPECT_NEAR(_rig->Euler().y, 5, 1e-3);
}

}  // namespace
