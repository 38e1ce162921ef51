// The survey template's markers and leave button over the real story store and records, the
// template taken from the pools as the look-around takes it.
#include "content/loader/AssetLoaderHandle.h"
#include "core/events/GamePlayEvents.h"
#include "core/pools/ObjectPoolManager.h"
#include "core/ui/UIFocusAnimation.h"
#include "devices/settings/CameraManager.h"
#include "devices/survey/LookTarget.h"
#include "devices/survey/SurveyDeviceComponents.h"
#include "engine/render/NullRenderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Camera.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputEvents.h"
#include "engine/ui/UIComponents.h"
#include "engine/ui/UISystem.h"
#include "screens/survey/SurveyVRPrefab.h"
#include "screens/survey/UIWorldSurway.h"
#include "story/state/DialogueVariableManager.h"
#include "story/survey/SurveyWatchedManager.h"
#include "tests/story/state/StoryFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace Halfday;

namespace {

// WatchedIcons tells the two apart by exact comparison, so they must differ, and the template has
// to hand these same constants to the image and the marker.
constexpr Engine::Color kUnwatched{0.4f, 0.4f, 0.4f, 1};
constexpr Engine::Color kWatched{1, 0.8f, 0.2f, 1};

// Builds the story run, the managers, a camera and a pooled template in code. A test calls Start
// first, which settles the new game plus flag, and then Enter, which takes a survey from the pool
// and hands back its markers and leave button.
class SurveyMarkerTest : public TestSupport::StoryTest {
 protected:
  // The run lives in the fixture, so the UI system on its runtime goes first.
  TestSupport::StoryRun& Start(bool newGamePlus) {
    _run = std::make_unique<TestSupport::StoryRun>(_data);
    Place(*_run, newGamePlus);
    return *_run;
  }
  void Place(TestSupport::StoryRun& run, bool newGamePlus) {
    run.StartDialogue();
    // Set before a survey can be entered, because the leave button's state on entry depends on it.
    run.Gameplay->Data->HasNewGamePlus = newGamePlus;
    Engine::GameObject::Create("DialogueVariableManager")->AddComponent<DialogueVariableManager>();
    Engine::GameObject::Create("SurveyWatchedManager")->AddComponent<SurveyWatchedManager>();
    _ui = std::make_unique<Engine::UISystem>(run.Runtime(), &_renderer);
    _events = Engine::GameObject::Create("EventSystem")->AddComponent<Engine::EventSystem>();
    _eye = Engine::GameObject::Create("CameraVR");
    _camera = _eye->AddComponent<Engine::Camera>();
    // The markers and the canvases get their camera by way of this manager, so it has to know the
    // eye before a template is taken.
    Engine::GameObject::Create("CameraManager")->AddComponent<CameraManager>()->CameraVR = _eye;
    _subs.Add(GamePlayEvents::OnSurveyWatchCompleted().Subscribe([this](Engine::Unit) { ++_completions; }));
    PoolTemplate();
    // One tick passes with the managers in place before any survey is entered.
    run.Runtime().Tick();
  }
  // The subscription goes first, as its callback writes to this fixture. The UI system and the
  // templates follow while the run they were made in still exists, and the run goes last. No tick
  // comes after this, so the templates are destroyed immediately.
  void TearDown() override {
    _subs.Clear();
    _ui.reset();
    for (auto& t : _templates) Engine::GameObject::DestroyImmediate(t);
    _run.reset();
    TestSupport::StoryTest::TearDown();
  }
  // The survey's template: three markers (each a world-space canvas with an icon button, ahead,
  // to the right and behind) and the leave button on a canvas of its own below ahead.
  void PoolTemplate() {
    Engine::RegisterUIComponents();
    RegisterUIHelperComponents();
    RegisterSurveyDeviceComponents();
    RegisterSurveyScreenComponents();
    auto root = Engine::GameObject::CreateDetached("Teyra_SurveyVR_S1_Prefab");
    // Each canvas sits at its place: a plain object, so the canvas's own rectangle stays centred on it.
    auto worldCanvas = [&](const std::string& name, Engine::Vector3 at, Engine::Vector2 size) {
      auto place = Engine::GameObject::Create(name + "Place", root);
      place->LocalTransform().LocalPosition = at;
      auto object = Engine::GameObject::Create(name, place);
      Engine::RectTransform::Ensure(*object)->SetSizeDelta(size);
      // At this scale a canvas of 100 by 100 measures 1 by 1 in the world and the leave canvas 3
      // by 1, both small beside their distance of about ten from the camera.
      object->LocalTransform().LocalScale = {0.01f, 0.01f, 0.01f};
      object->AddComponent<Engine::Canvas>()->SetRenderMode(Engine::Canvas::RenderMode::WorldSpace);
      object->AddComponent<Engine::GraphicRaycaster>();
      return object;
    };
    // This canvas has to stay the first child of the root: Enter finds the leave button by
    // position, going down the first child three times through place, canvas and button.
    auto leaveCanvas = worldCanvas("LeaveCanvas", {0, -3, 10}, {300, 100});
    auto leave = Engine::GameObject::Create("Leave", leaveCanvas);
    Engine::RectTransform::Ensure(*leave)->Stretch();
    leave->AddComponent<Engine::Image>();
    // The component sits on the canvas and not on the button it shows and hides, so it stays
    // active while the button is off.
    auto prefab = leaveCanvas->AddComponent<SurveyVRPrefab>();
    prefab->_button = leave->AddComponent<Engine::Button>();
    // The order fixes the indices used in the tests: 0 is the window ahead, 1 the door to the
    // right, 2 the desk behind.
    const std::pair<const char*, Engine::Vector3> markers[] = {
        {"Window", {0, 0, 10}}, {"Door", {10, 0, 0}}, {"Desk", {0, 0, -10}}};
    for (auto [name, at] : markers) {
      auto marker = worldCanvas(name, at, {100, 100});
      marker->AddComponent<Engine::CanvasGroup>();
      marker->AddComponent<LookTarget>();
      // The icon has to be the marker's first child, since the tests reach its button by that
      // position.
      auto icon = Engine::GameObject::Create("Icon", marker);
      Engine::RectTransform::Ensure(*icon)->Stretch();
      auto image = icon->AddComponent<Engine::Image>();
      image->SetColor(kUnwatched);
      icon->AddComponent<Engine::Button>();
      auto screen = marker->AddComponent<UIWorldSurway>();
      // This name identifies the point in the SurveyWatchlist variable, where it is stored behind
      // a bar.
      screen->_surveyName = std::string("Teyra_SurveyVR_S1_") + name;
      screen->_iconImage = image;
      screen->_colorWatched = kWatched;
      // The resting scale equals the scale the canvas was built with; focus doubles it to 0.02.
      screen->_unfocusScale = 0.01f;
      screen->_focusScale = 0.02f;
    }
    _templates.push_back(root);
    ObjectPoolManager::Instance()->CreateAssetToPool(root, root->Name());
  }
  struct Survey {
    Engine::Ref<Engine::GameObject> Root;
    std::vector<Engine::Ref<UIWorldSurway>> Markers;
    Engine::Ref<Engine::GameObject> Leave;
    int WatchedIcons() const {
      int n = 0;
      // The comparison yields 0 or 1, which is added to the count. Colours are compared exactly,
      // so an icon part way between the two would not count as watched.
      for (auto& m : Markers) n += m->_iconImage->GetColor() == kWatched;
      return n;
    }
  };
  Survey Enter(TestSupport::StoryRun& run) {
    Survey s;
    s.Root = ObjectPoolManager::Instance()->Get("Teyra_SurveyVR_S1_Prefab", RootName::GameObject);
    if (!s.Root) {
      // The fatal assertions of GoogleTest need a function returning void, so the failure is
      // recorded and an empty survey returned. The check on the number of markers then stops a
      // test that makes it.
      ADD_FAILURE() << "no survey template";
      return s;
    }
    // The children of the root are the places, with the canvas one level below. The leave canvas
    // has no UIWorldSurway and falls out here, so Markers keeps the template's order.
    for (auto& place : s.Root->Children())
      if (auto m = place->Children()[0]->GetComponent<UIWorldSurway>()) s.Markers.push_back(m);
    s.Leave = s.Root->Children()[0]->Children()[0]->Children()[0];
    run.Runtime().Tick(0.02);
    return s;
  }

  std::unique_ptr<TestSupport::StoryRun> _run;
  Engine::NullRenderer _renderer{800, 600};
  std::unique_ptr<Engine::UISystem> _ui;
  Engine::Ref<Engine::EventSystem> _events;
  Engine::Ref<Engine::GameObject> _eye;
  Engine::Ref<Engine::Camera> _camera;
  std::vector<Engine::Ref<Engine::GameObject>> _templates;
  Engine::DisposableList _subs;
  int _completions = 0;
};

TEST_F(SurveyMarkerTest, TheLeaveButtonShowsOnceTheThirdMarkerIsViewed) {
  auto& run = Start(false);
  Survey s = Enter(run);
  ASSERT_EQ(s.Markers.size(), 3u);
  EXPECT_FALSE(s.Leave->ActiveSelf());
  // The list already holds three entries before anything is viewed, so it counts the markers
  // present and not the ones watched.
  EXPECT_EQ(SurveyWatchedManager::Instance()->WatchedList().size(), 3u);
  // Each marker faces the 360 view's camera and grows its button on focus.
  for (auto& m : s.Markers) {
    EXPECT_EQ(m->Owner().GetComponent<LookTarget>()->Target(), _eye);
    EXPECT_TRUE(m->Owner().Children()[0]->GetComponent<UIFocusAnimation>());
  }
  // Viewed out of template order on purpose: completion depends on how many are viewed, while the
  // variable checked at the end keeps the order of viewing, desk, window, door.
  s.Markers[2]->Watched();
  s.Markers[0]->Watched();
  run.Runtime().Tick(0.02);
  EXPECT_FALSE(s.Leave->ActiveSelf());
  EXPECT_EQ(_completions, 0);
  EXPECT_EQ(s.WatchedIcons(), 2);
  s.Markers[1]->Watched();
  // No tick lies between the third view and these checks, so the completion, the button and the
  // icon colour all have to follow within the call.
  EXPECT_EQ(_completions, 1);
  EXPECT_TRUE(s.Leave->ActiveSelf());
  EXPECT_EQ(s.WatchedIcons(), 3);
  EXPECT_EQ(run.Dialogue().GetVariable("SurveyWatchlist"),
            Engine::LuaValue("|Teyra_SurveyVR_S1_Desk|Teyra_SurveyVR_S1_Window|Teyra_SurveyVR_S1_Door"));
}

TEST_F(SurveyMarkerTest, ReEnteringAViewedSurveyColoursEveryIconAndCompletesAtOnce) {
  auto& run = Start(false);
  // The variable is filled before the survey is entered, since the markers take their watched
  // state from it on entry.
  run.Dialogue().SetVariable("SurveyWatchlist",
                             "|Teyra_SurveyVR_S1_Window|Teyra_SurveyVR_S1_Door|Teyra_SurveyVR_S1_Desk");
  Survey s = Enter(run);
  EXPECT_EQ(s.WatchedIcons(), 3);
  // Three markers come up already watched, yet completion is announced once and not once per
  // marker.
  EXPECT_EQ(_completions, 1);
  EXPECT_TRUE(s.Leave->ActiveSelf());
  // Entered again after a load (the lists start afresh), it is the same.
  Engine::GameObject::Destroy(s.Root);
  AssetLoaderHandle::OnAssetLoderCompleted.OnNext("Teyra");
  run.Runtime().Tick(0.02);
  // The first entry has already counted one completion; starting from zero shows that the second
  // entry announces its own.
  _completions = 0;
  Survey again = Enter(run);
  EXPECT_EQ(again.WatchedIcons(), 3);
  EXPECT_EQ(_completions, 1);
}

TEST_F(SurveyMarkerTest, WithANewGamePlusTheLeaveButtonShowsFromTheStart) {
  auto& run = Start(true);
  Survey s = Enter(run);
  EXPECT_TRUE(s.Leave->ActiveSelf());
  EXPECT_EQ(s.WatchedIcons(), 0);
  // The button is up because of the flag, not because the survey was taken as completed: no icon
  // has changed and no completion was announced.
  EXPECT_EQ(_completions, 0);
}

TEST_F(SurveyMarkerTest, FocusGrowsTheMarkerWithItsEaseAndADisableStopsIt) {
  auto& run = Start(false);
  Survey s = Enter(run);
  auto& marker = *s.Markers[0];
  auto scale = [&] { return marker.Owner().LocalTransform().LocalScale.x; };
  // The scale is put at its resting value by hand, so the growth starts from a known number.
  marker.Owner().LocalTransform().LocalScale = {0.01f, 0.01f, 0.01f};
  marker.FocusMarker();
  for (int i = 0; i < 13; ++i) run.Runtime().Tick(0.02);  // 0.26 s of 0.5 s
  // OutQuad at about half time: three quarters of the way.
  const float t = 0.26f / 0.5f;
  // With t = 0.52 the eased share is 1 - 0.48 * 0.48 = 0.7696, which puts the scale near 0.0177. A
  // linear growth would give 0.0152, far outside the tolerance.
  EXPECT_NEAR(scale(), 0.01f + 0.01f * (1 - (1 - t) * (1 - t)), 2e-4f);
  // Thirteen more ticks make 0.52 s, just past the end, where the scale must rest on the target
  // and not run beyond it.
  for (int i = 0; i < 13; ++i) run.Runtime().Tick(0.02);
  EXPECT_FLOAT_EQ(scale(), 0.02f);
  marker.UnFocusMarker();
  for (int i = 0; i < 5; ++i) run.Runtime().Tick(0.02);
  const float stopped = scale();
  EXPECT_LT(stopped, 0.02f);
  marker.Owner().SetActive(false);
  // These 0.6 s are longer than a whole 0.5 s animation, so one still running would have reached
  // 0.01 by the end.
  for (int i = 0; i < 30; ++i) run.Runtime().Tick(0.02);
  EXPECT_FLOAT_EQ(scale(), stopped);
}

TEST_F(SurveyMarkerTest, MarkersArePressedAndFocusedThroughTheViewsCamera) {
  auto& run = Start(false);
  Survey s = Enter(run);
  for (auto& m : s.Markers) {
    EXPECT_EQ(m->Canvas()->WorldCamera(), _camera);
    auto button = m->Owner().Children()[0]->GetComponent<Engine::Button>();
    // The button belongs to the marker, so a listener holding the marker strongly would keep both
    // alive through each other.
    std::weak_ptr<UIWorldSurway> weak = m;
    button->onClick.AddListener([weak] {
      if (auto marker = weak.lock()) marker->Watched();
    });
  }
  EXPECT_EQ(s.Leave->ParentRef()->GetComponent<Engine::Canvas>()->WorldCamera(), _camera);
  // Moving, pressing and releasing get a tick apiece, so the event system sees them as separate
  // steps and not as one.
  auto click = [&](Engine::Vector2 at) {
    Engine::InputQueue::Global().PointerMove(at);
    run.Runtime().Tick(0.02);
    Engine::InputQueue::Global().PointerDown(at);
    run.Runtime().Tick(0.02);
    Engine::InputQueue::Global().PointerUp(at);
    run.Runtime().Tick(0.02);
  };
  // Ahead, the window lies at the screen's centre; the pointer beside it hits nothing.
  click({400, 300});
  // The view is 800 by 600, so (400, 300) is its centre, and the camera has not been turned yet.
  EXPECT_TRUE(s.Markers[0]->IsWatched);
  // Hovered, its button grows.
  auto icon = s.Markers[0]->Owner().Children()[0];
  for (int i = 0; i < 20; ++i) run.Runtime().Tick(0.02);
  // The icon's own scale is measured here, not the marker's: it is relative to the canvas, so it
  // rests around 1 and not at 0.01.
  EXPECT_GT(icon->LocalTransform().LocalScale.x, 1.1f);
  click({100, 500});
  EXPECT_FALSE(s.Markers[1]->IsWatched);
  // Turned to the right, the door is there; the desk behind is reached after a half turn.
  _camera->SetEulerAngles({0, 90, 0});
  click({400, 300});
  // The click landed on the same screen point as before; a quarter turn of the camera brought the
  // door there in place of the window.
  EXPECT_TRUE(s.Markers[1]->IsWatched);
  EXPECT_FALSE(s.Leave->ActiveSelf());
  _camera->SetEulerAngles({0, 180, 0});
  click({400, 300});
  EXPECT_TRUE(s.Markers[2]->IsWatched);
  EXPECT_TRUE(s.Leave->ActiveSelf());
  EXPECT_EQ(_completions, 1);
}

}  // namespace
