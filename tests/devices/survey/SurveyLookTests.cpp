// The look-around: which timelines are surveys, one frame's turn, the 360 view switched by
// timeline changes, and what turns the camera (and what does not).
#include "core/events/GamePlayEvents.h"
#include "devices/survey/LookTarget.h"
#include "devices/survey/SurveyLook.h"
#include "engine/tween/Tweens.h"
#include "tests/devices/survey/SurveyRig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

using namespace Halfday;
using Engine::Vector2;
using Engine::Vector3;

namespace {

// The match is case-sensitive and must begin past index 0: in "Teyra_SurveyVR_S1" it begins at 6,
// in "XSurveyVR" at 1, and in "SurveyVR_S1" at 0, which doesn't count. The look-around applies a
// looser test of its own, which ignores case.
TEST(SurveyLook, ASurveyTimelineHoldsSurveyVRAfterItsFirstCharacter) {
  const std::pair<const char*, bool> rows[] = {
      {"Teyra_SurveyVR_S1", true},  {"XSurveyVR", true}, {"SurveyVR_S1", false},
      {"Teyra_surveyvr_S1", false}, {"Teyra_S1", false}, {"", false},
  };
  for (auto [name, survey] : rows) EXPECT_EQ(IsSurveyTimeline(name), survey) << name;
}

// Yaw loses the drag's x and gains the gyroscope's y; pitch gains the drag's y and loses the
// gyroscope's x. Only the drag is scaled by time and speed. The sum is taken as an angle between
// -180 and 180, clamped, then written back as 0 to 360. So 275 is -85, a drag of 10 makes it -95,
// the limit holds it at -90, and 270 is written. Without the wrap, a pitch of 350 would count as
// far above 90 and not as -10.
TEST(SurveyLook, AnglesWrapToHalfTurnsAreClampedAndWrittenAsWholeTurns) {
  struct Row {
    const char* Name;
    Vector3 Euler;
    Vector2 Touch;
    Vector3 Rotation;
    LookLimits Limits;
    Vector3 Written;
  };
  // The order is minimum and maximum pitch, then minimum and maximum yaw.
  const LookLimits open{-90, 90, -180, 180};
  // dt 0.5 and speed 2: a pixel of movement turns a degree.
  const Row rows[] = {
      {"a drag adds 15 to a yaw of 170: -175 inside, 185 written", {0, 170, 0}, {-15, 0}, {}, open, {0, 185, 0}},
      {"the gyroscope adds its yaw unscaled", {0, 170, 0}, {}, {0, 15, 0}, open, {0, 185, 0}},
      {"yaw limits -90..90: 85 pushed by 10 stops at 90", {0, 85, 0}, {-10, 0}, {}, {-90, 90, -90, 90}, {0, 90, 0}},
      {"below the minimum yaw: at the minimum", {0, 275, 0}, {10, 0}, {}, {-90, 90, -90, 90}, {0, 270, 0}},
      {"a minimum above the maximum wins", {0, 0, 0}, {}, {}, {-90, 90, 30, 10}, {0, 30, 0}},
      {"pitch follows the drag up and the gyroscope down", {10, 0, 0}, {0, 5}, {3, 0, 0}, open, {12, 0, 0}},
      {"pitch stops at its limit", {80, 0, 0}, {0, 20}, {}, open, {90, 0, 0}},
      {"a pitch above a half turn is a negative one", {350, 0, 0}, {0, -5}, {}, open, {345, 0, 0}},
      {"roll is always 0", {0, 0, 40}, {}, {}, open, {0, 0, 0}},
  };
  for (const Row& row : rows) {
    Vector3 out = LookAroundAngles(row.Euler, 0.5f, 2, row.Touch, row.Rotation, row.Limits);
    EXPECT_NEAR(out.x, row.Written.x, 1e-4) << row.Name;
    EXPECT_NEAR(out.y, row.Written.y, 1e-4) << row.Name;
    EXPECT_EQ(out.z, 0) << row.Name;
  }
}

class SurveyModeTest : public TestSupport::StoryTest {
 protected:
  // Both streams write to one list, so the tests check the order between them too: the lock is
  // hidden before the survey is announced. Called again without clearing the subscriptions, it
  // would record events twice.
  void Record() {
    _subs.Add(GamePlayEvents::OnHideLock().Subscribe([this](bool v) { _events.push_back(v ? "hide" : "show"); }));
    _subs.Add(GamePlayEvents::OnPlaySurveyMode().Subscribe(
        [this](bool v) { _events.push_back(v ? "survey on" : "survey off"); }));
  }
  // The handlers hold a pointer to this fixture, so they are dropped before the rest is torn down.
  void TearDown() override {
    _subs.Clear();
    TestSupport::StoryTest::TearDown();
  }
  Engine::DisposableList _subs;
  std::vector<std::string> _events;
};

// The name and the pooled prefab decide different things. A survey name alone hides the lock; the
// sky, the headset camera, the fade and "survey on" also need the prefab in the pool. A name that
// isn't a survey gives "survey off", even when its prefab is pooled.
TEST_F(SurveyModeTest, EachTimelineNameAndPrefabSetTheCameraTheSkyAndTheStreams) {
  struct Row {
    const char* Name;
    std::string Clip;
    bool Pooled;
    Engine::Camera::ClearMode Clear;
    Engine::Camera::Type Type;
    bool FadesIn;
    std::vector<std::string> Events;
  };
  using Clear = Engine::Camera::ClearMode;
  using Type = Engine::Camera::Type;
  const Row rows[] = {
      {"a survey in the middle, pooled",
       "Teyra_SurveyVR_S1",
       true,
       Clear::Sky,
       Type::HeadMounted,
       true,
       {"hide", "survey on"}},
      {"a survey in the middle, not pooled",
       "Teyra_SurveyVR_S1",
       false,
       Clear::SolidColor,
       Type::Game,
       false,
       {"hide"}},
      {"a name beginning with SurveyVR, pooled",
       "SurveyVR_S1",
       true,
       Clear::SolidColor,
       Type::Game,
       false,
       {"survey off"}},
      {"no survey", "Teyra_Prologue_S1", false, Clear::SolidColor, Type::Game, false, {"survey off"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Name);
    SurveyTest::Rig rig(_data);
    auto mode = rig.AddSurveyMode();
    if (row.Pooled) rig.PoolPrefab(row.Clip + "_Prefab");
    // Starts from grey, so that the black expected right after the change can't be the colour the
    // sky already had.
    rig.Sky->SetColor("_Tint", {0.5f, 0.5f, 0.5f, 1});
    _events.clear();
    // Recording starts after the rig is set up, so the list holds what the timeline change causes.
    Record();
    GamePlayEvents::OnTimelineChanged().OnNext(row.Clip);
    EXPECT_EQ(_events, row.Events);
    EXPECT_EQ(rig.Sky->GetColor("_Tint"), (Engine::Color{0, 0, 0, 1}));  // black at once
    EXPECT_EQ(rig.Camera->GetClearMode(), row.Clear);
    EXPECT_EQ(rig.Camera->GetType(), row.Type);
    EXPECT_EQ(Engine::Alive(mode->VRObject()), row.Pooled && IsSurveyTimeline(row.Clip));
    // A frame is 0.02 s, so 125 of them reach the middle of a five-second fade. OutQuad gives 1 -
    // 0.5 * 0.5 = 0.75 there, between the two bounds below. The next 126 frames end at 5.02 s, one
    // frame past the end.
    rig.Tick(125);  // 2.5 s
    const float half = rig.Sky->GetColor("_Tint").r;
    rig.Tick(126);
    const Engine::Color end = rig.Sky->GetColor("_Tint");
    if (row.FadesIn) {
      EXPECT_GT(half, 0.5f);  // OutQuad: past the middle at half time
      EXPECT_LT(half, 1.0f);
      EXPECT_EQ(end, (Engine::Color{1, 1, 1, 1}));
    } else {
      EXPECT_EQ(end, (Engine::Color{0, 0, 0, 1}));
    }
    // Otherwise the next row's Record would add a second pair of handlers and its events would be
    // listed twice.
    _subs.Clear();
  }
}

TEST_F(SurveyModeTest, TheSameSurveyKeepsTheViewAnotherStartsAheadAndEachDropsTheLastPrefab) {
  SurveyTest::Rig rig(_data);
  auto mode = rig.AddSurveyMode();
  for (const char* clip : {"Teyra_SurveyVR_S1", "Teyra_SurveyVR_S2"}) rig.PoolPrefab(std::string(clip) + "_Prefab");
  GamePlayEvents::OnTimelineChanged().OnNext("Teyra_SurveyVR_S1");
  auto first = mode->VRObject();
  // Stands in for a player who has looked around; whether these angles survive tells a kept view
  // from a reset one.
  rig.Camera->SetEulerAngles({10, 200, 0});
  GamePlayEvents::OnTimelineChanged().OnNext("Teyra_SurveyVR_S1");
  EXPECT_EQ(rig.Euler(), (Vector3{10, 200, 0}));
  // The replaced prefab is checked after a frame has run, not straight after the change.
  rig.Tick();
  EXPECT_FALSE(Engine::Alive(first));
  GamePlayEvents::OnTimelineChanged().OnNext("Teyra_SurveyVR_S2");
  EXPECT_EQ(rig.Euler(), (Vector3{0, 0, 0}));
  EXPECT_EQ(mode->CurrentTimeline(), "Teyra_SurveyVR_S2");
  // A plain clip between two showings of one survey keeps its view too.
  rig.Camera->SetEulerAngles({0, 45, 0});
  // The view is compared with the last survey shown, not with the last clip. If this plain clip
  // replaced that memory, the return to S2 would count as a new survey and put the yaw of 45 back
  // to 0.
  GamePlayEvents::OnTimelineChanged().OnNext("Teyra_Event1_S1");
  GamePlayEvents::OnTimelineChanged().OnNext("Teyra_SurveyVR_S2");
  EXPECT_EQ(rig.Euler(), (Vector3{0, 45, 0}));
  // Disabled: the sky goes black and timeline changes are no longer heard.
  rig.Tick(300);
  mode->SetEnabled(false);
  EXPECT_EQ(rig.Sky->GetColor("_Tint"), (Engine::Color{0, 0, 0, 1}));
  GamePlayEvents::OnTimelineChanged().OnNext("Teyra_Event1_S1");
  // S2 had set the sky; a plain clip that was still heard would have changed this to a solid
  // colour.
  EXPECT_EQ(rig.Camera->GetClearMode(), Engine::Camera::ClearMode::Sky);
}

class LookAroundTest : public TestSupport::StoryTest {};

// The steps share one rig, so the expected angles add up from row to row. Finger and mouse deltas
// count for one frame, while the stick and the gyroscope hold their last value and turn the view
// on each tick until they are set to zero.
TEST_F(LookAroundTest, AFingerAMouseDragTheStickAndTheGyroscopeTurnTheView) {
  SurveyTest::Rig rig(_data);
  auto* mouse = &rig.Input.AddDevice(Engine::Input::DeviceKind::Mouse);
  auto* touch = &rig.Input.AddDevice(Engine::Input::DeviceKind::Touchscreen);
  auto* pad = &rig.Input.AddDevice(Engine::Input::DeviceKind::Gamepad);
  auto* gyroscope = &rig.Input.AddDevice(Engine::Input::DeviceKind::Gyroscope);
  rig.SetClip("Teyra_SurveyVR_S1");
  // Comes after the devices, because a gyroscope is picked up only if it is there when the
  // look-around starts. Speed 5 times a frame of 0.02 s gives the 0.1° a pixel.
  auto look = rig.AddLookAround(5);  // 0.1° a pixel at 50 frames a second
  ASSERT_TRUE(look->GyroscopeAttached());
  struct Step {
    const char* Name;
    std::function<void()> Do;
    Vector3 Euler;  // after the frame
  };
  const std::vector<Step> steps = {
      {"a finger moves left: the view turns right",
       [&] {
         rig.Input.SetVector(*touch, "delta", {-100, 0});
       },
       {0, 10, 0}},
      {"the finger holds still", [] {}, {0, 10, 0}},
      {"the mouse moves without its button",
       [&] {
         rig.Input.SetVector(*mouse, "delta", {300, 0});
       },
       {0, 10, 0}},
      {"a mouse drag upwards tips the view down",
       [&] {
         rig.Input.SetButton(*mouse, "leftButton", true);
         rig.Input.SetVector(*mouse, "delta", {0, 50});
       },
       {5, 10, 0}},
      {"the right stick pushed right turns right, 2° a frame",
       [&] {
         rig.Input.SetButton(*mouse, "leftButton", false);
         // Full deflection counts as 20 pixels a frame, hence 2°.
         rig.Input.SetVector(*pad, "rightStick", {1, 0});
       },
       {5, 12, 0}},
      {"held, it goes on turning", [] {}, {5, 14, 0}},
      {"let go",
       [&] {
         rig.Input.SetVector(*pad, "rightStick", {0, 0});
       },
       {5, 14, 0}},
      {"the gyroscope turns a degree a frame for each unit",
       [&] {
         // The reading isn't scaled by speed or frame time: 1 adds a whole degree on each frame.
         rig.Input.SetVector3(*gyroscope, "angularVelocity", {0, 1, 0});
       },
       {5, 15, 0}},
      {"a steady reading goes on turning", [] {}, {5, 16, 0}},
      {"a NaN reading is dropped",
       [&] {
         // Dropped means that the earlier reading of 1 stays in force, so the yaw still goes from
         // 16 to 17. Let through, the NaN would spread into the camera's angles.
         rig.Input.SetVector3(*gyroscope, "angularVelocity", {0, NAN, 0});
       },
       {5, 17, 0}},
      {"at rest it stops",
       [&] {
         rig.Input.SetVector3(*gyroscope, "angularVelocity", {0, 0, 0});
       },
       {5, 17, 0}},
  };
  for (const Step& step : steps) {
    step.Do();
    rig.Tick();
    const Vector3 e = rig.Euler();
    EXPECT_NEAR(e.x, step.Euler.x, 1e-3) << step.Name;
    EXPECT_NEAR(e.y, step.Euler.y, 1e-3) << step.Name;
    EXPECT_EQ(e.z, 0) << step.Name;
  }
}

// Each row closes one gate and then feeds in movement that would otherwise turn the view: the
// gyroscope's y of 3 alone would make 9° of yaw in three frames. The last part opens the lock
// again, to show that it doesn't stay shut.
TEST_F(LookAroundTest, NothingTurnsTheViewWhereThePartForbidsIt) {
  struct Row {
    const char* Name;
    std::function<void(SurveyTest::Rig&)> Set;
    Halfday::DeviceMode Mode = Halfday::DeviceMode::MobileVR;
  };
  const Row rows[] = {
      {"an active state (the map)",
       [](SurveyTest::Rig& rig) { rig.Manager->GameState->AddState(ActiveStateEnum::Map); }},
      {"the lock of a selected survey", [](SurveyTest::Rig&) { GamePlayEvents::OnGyroScopeCameraLock().OnNext(true); }},
      {"a clip without survey", [](SurveyTest::Rig& rig) { rig.SetClip("Teyra_Prologue_S1"); }},
      {"no clip", [](SurveyTest::Rig& rig) { rig.SetClip(""); }},
      {"no dialogue system (before the game starts)", [](SurveyTest::Rig& rig) { rig.Run.StopDialogue(); }},
      {"EnableGyroscope off (the 2D mode), the gyroscope alone", [](SurveyTest::Rig&) {},
       Halfday::DeviceMode::Mobile2D},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Name);
    SurveyTest::Rig rig(_data, row.Mode);
    auto* gyroscope = &rig.Input.AddDevice(Engine::Input::DeviceKind::Gyroscope);
    auto* touch = &rig.Input.AddDevice(Engine::Input::DeviceKind::Touchscreen);
    rig.SetClip("Teyra_SurveyVR_S1");
    auto look = rig.AddLookAround();
    // Applied after the look-around has started, so a gate must also work on one that is already
    // running.
    row.Set(rig);
    rig.Input.SetVector3(*gyroscope, "angularVelocity", {2, 3, 0});
    // The Mobile2D row is about the gyroscope alone, so no finger movement is fed in there.
    if (row.Mode != Halfday::DeviceMode::Mobile2D) rig.Input.SetVector(*touch, "delta", {-40, 20});
    // Counted after the row's change, so a warning from the change itself doesn't matter, only one
    // from the frames that follow.
    const int warnings = _log.Count(Engine::LogLevel::Warning);
    rig.Tick(3);
    EXPECT_EQ(rig.Euler(), (Vector3{0, 0, 0}));
    EXPECT_EQ(_log.Count(Engine::LogLevel::Warning), warnings);  // nothing logged frame after frame
  }
  // Unlocked again, it turns.
  SurveyTest::Rig rig(_data);
  auto* touch = &rig.Input.AddDevice(Engine::Input::DeviceKind::Touchscreen);
  rig.SetClip("teyra_SURVEYVR_s1");  // the clip test ignores case
  auto look = rig.AddLookAround(5);
  GamePlayEvents::OnGyroScopeCameraLock().OnNext(true);
  GamePlayEvents::OnGyroScopeCameraLock().OnNext(false);
  rig.Input.SetVector(*touch, "delta", {-100, 0});
  rig.Tick();
  EXPECT_NEAR(rig.Euler().y, 10, 1e-3);
}

TEST_F(LookAroundTest, ALetGoGyroscopeStopsAndWithoutOneNothingIsAttached) {
  {
    SurveyTest::Rig rig(_data);
    auto* gyroscope = &rig.Input.AddDevice(Engine::Input::DeviceKind::Gyroscope);
    rig.SetClip("Teyra_SurveyVR_S1");
    auto look = rig.AddLookAround();
    rig.Input.SetVector3(*gyroscope, "angularVelocity", {0, 2, 0});
    rig.Tick();
    EXPECT_NEAR(rig.Euler().y, 2, 1e-4);
    // Unplugged: the action cancels and the view must not spin on.
    rig.Input.RemoveDevice(*gyroscope);
    // A reading that was still held would add 2° on each of these frames and bring the yaw to 12.
    rig.Tick(5);
    EXPECT_EQ(look->Rotation(), (Vector3{0, 0, 0}));
    EXPECT_NEAR(rig.Euler().y, 2, 1e-4);
  }
  SurveyTest::Rig rig(_data);
  rig.SetClip("Teyra_SurveyVR_S1");
  auto look = rig.AddLookAround();
  EXPECT_FALSE(look->GyroscopeAttached());
  // A gyroscope plugged in later is not followed.
  auto* gyroscope = &rig.Input.AddDevice(Engine::Input::DeviceKind::Gyroscope);
  rig.Input.SetVector3(*gyroscope, "angularVelocity", {0, 2, 0});
  rig.Tick(2);
  EXPECT_EQ(rig.Euler(), (Vector3{0, 0, 0}));
}

TEST(LookTarget, ItsObjectTurnsToFaceTheTarget) {
  Engine::Runtime runtime;
  auto eye = Engine::GameObject::Create("CameraVR");
  auto marker = Engine::GameObject::Create("Marker");
  marker->LocalTransform().LocalPosition = {10, 0, 0};
  auto look = marker->AddComponent<LookTarget>();
  look->SetupTargetLookup(eye);
  // Checks the rotation reached after 40 frames, 0.8 s, not the path to it. The marker is at x =
  // 10 and the eye at the origin, so the direction to the eye is (-1, 0, 0).
  for (int i = 0; i < 40; ++i) runtime.Tick(0.02);
  // Its forward (+z) points back at the eye.
  const Vector3 forward = marker->Rotation().Rotate({0, 0, 1});
  EXPECT_NEAR(forward.x, -1, 1e-3);
  EXPECT_NEAR(forward.y, 0, 1e-3);
  EXPECT_NEAR(forward.z, 0, 1e-3);
  // Facing the eye still leaves the roll open; an upright up vector rules out a tilted marker.
  const Vector3 up = marker->Rotation().Rotate({0, 1, 0});
  EXPECT_NEAR(up.y, 1, 1e-3);
  // Straight above: no NaN, any yaw.
  marker->LocalTransform().LocalPosition = {0, -5, 0};
  for (int i = 0; i < 40; ++i) runtime.Tick(0.02);
  EXPECT_NEAR(marker->Rotation().Rotate({0, 0, 1}).y, 1, 1e-3);
}

}  // namespace
