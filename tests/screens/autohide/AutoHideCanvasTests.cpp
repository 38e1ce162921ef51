// The overlays' auto-hide as timelines on the virtual clock, read off the null renderer's draw
// list: each step happens at its time, and the overlay's drawn opacity is checked right after.
#include "core/events/GamePlayEvents.h"
#include "core/game/GameManager.h"
#include "core/ui/UIManager.h"
#include "engine/kernel/Runtime.h"
#include "engine/render/NullRenderer.h"
#include "engine/ui/EventTrigger.h"
#include "engine/ui/Image.h"
#include "engine/ui/UISystem.h"
#include "screens/autohide/AutoHideCanvas.h"
#include "screens/autohide/TapChecker.h"
#include "story/state/GameState.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>

using namespace Engine;
using namespace Halfday;

namespace {

// Plays timelines of taps, game events and scene changes against an overlay that carries
// AutoHideCanvas, and compares the opacity drawn with the one expected. Build assembles the
// overlay in a given scene. Play then ticks the runtime in 10 ms steps up to each step's time,
// runs its action and reads DrawnAlpha, which finds the overlay's button in the draw list by its
// colour. Build must come before Play; a second Play starts its own clock at zero while the
// runtime and the overlay carry on from where they were.
class Overlay : public BaseUI {
  HALFDAY_COMPONENT(Overlay, "Tests.Overlay")
};

// DrawnAlpha recognises the button by these three channels. Build paints it with the same values
// as fractions of 255, so the two places must change together.
constexpr Color32 kOverlayColour{40, 200, 90, 255};

struct Where {
  SceneEnum scene = SceneEnum::GamePlay;
  bool ignoreTapOnMap = false;
  bool ignoreTapOnResult = false;
};

struct AutoHideTest : ::testing::Test {
  TestSupport::LogCapture log;
  Runtime runtime;
  NullRenderer renderer{400, 300};
  // Takes the runtime and the renderer, so it must stay declared after both; members are built in
  // this order and destroyed in reverse.
  UISystem ui{runtime, &renderer};
  Ref<Overlay> overlay;
  Ref<AutoHideCanvas> autoHide;
  Ref<GamePlayManager> gameplay;
  Ref<Overlay> popup;

  void Build(Where setup) {
    GameManager::Instance()->CurrentScene = setup.scene;
    gameplay = GameObject::Create("GamePlayManager")->AddComponent<GamePlayManager>();
    auto root = GameObject::Create("UIGameSettings");
    // The root stays inactive until its components and settings are in place, so that activating
    // it at the end enables AutoHideCanvas with its delay and flags already set.
    root->SetActive(false);
    RectTransform::Ensure(*root)->Stretch();
    root->AddComponent<Canvas>();
    root->AddComponent<CanvasGroup>();
    overlay = root->AddComponent<Overlay>();
    auto button = GameObject::Create("Button", root);
    RectTransform::Ensure(*button)->SetSizeDelta({80, 40});
    button->AddComponent<Image>()->SetColor({40 / 255.0f, 200 / 255.0f, 90 / 255.0f, 1});
    autoHide = root->AddComponent<AutoHideCanvas>();
    autoHide->_delayToHide = 3;
    autoHide->_sortOrder = 12;
    autoHide->_ignoreTapOnMap = setup.ignoreTapOnMap;
    autoHide->_ignoreTapOnResult = setup.ignoreTapOnResult;
    root->SetActive(true);
  }

  // The overlay's opacity as drawn in the last frame; 0 when it is not drawn.
  float DrawnAlpha() const {
    float alpha = 0;
    // Alpha is left out of the match because it is the value sought. The highest match wins, and
    // with no matching vertex the result stays 0.
    for (auto& v : ui.LastDrawList().Vertices())
      if (v.color.r == kOverlayColour.r && v.color.g == kOverlayColour.g && v.color.b == kOverlayColour.b)
        alpha = std::max(alpha, v.color.a / 255.0f);
    return alpha;
  }
  // This popup has no Image, so it adds nothing in the overlay's colour and DrawnAlpha still reads
  // the first overlay alone.
  void MakePopupModal() {
    auto root = GameObject::Create("Popup");
    root->SetActive(false);
    root->AddComponent<Canvas>();
    root->AddComponent<CanvasGroup>();
    popup = root->AddComponent<Overlay>();
    root->SetActive(true);
    UIManager::Instance()->ForceFocusPanel(*popup);
  }
  static void Tap() { GamePlayEvents::OnTapScreen().OnNext(Unit{}); }

  struct Step {
    double at;                      // seconds after the overlay was enabled
    std::function<void()> action;   // may be empty: only a check
    std::optional<float> alpha;     // drawn opacity right after (within 0.03)
  };
  void Play(const std::vector<Step>& steps) {
    const double dt = 0.01;
    double now = 0;
    for (auto& step : steps) {
      // The half tick absorbs rounding in the summed time: for a step at 0.1 s the loop makes ten
      // ticks, not an eleventh because the sum fell just short.
      while (now + dt / 2 < step.at) {
        runtime.Tick(dt);
        now += dt;
      }
      if (step.action) step.action();
      runtime.Tick(dt);
      runtime.Tick(dt);
      // The check thus falls 20 ms after the step's time, and steps closer together than that
      // would run late. With a fade begun at 3 s, the check for 3.5 s reads (1 - 0.52)² = 0.23,
      // still within 0.03 of 0.25.
      now += 2 * dt;
      if (step.alpha) {
        EXPECT_NEAR(DrawnAlpha(), *step.alpha, 0.03) << "at " << step.at << " s";
      }
    }
  }
};

TEST_F(AutoHideTest, InPlayItHidesAfterTheDelayAndATapBringsItBackForAnotherDelay) {
  Build({});
  Play({
      {0.1, nullptr, 1.0f},
      {2.9, nullptr, 1.0f},
      {3.5, nullptr, 0.25f},  // half way through the 1 s fade (OutQuad)
      {4.1, nullptr, 0.0f},
      {5.0, Tap, 1.0f},      // shown at once
      {7.9, nullptr, 1.0f},
      {8.5, nullptr, 0.25f},  // hidden again 3 s after that show completed
      {9.1, nullptr, 0.0f},
  });
}

// Without a restart the overlay would be gone by 4 s. The tap at 2 s moves the start of the fade
// to 5 s, so 4.5 s is still opaque and 5.5 s is half way through.
TEST_F(AutoHideTest, ATapDuringTheCountdownRestartsIt) {
  Build({});
  Play({
      {2.0, Tap, 1.0f},
      {4.5, nullptr, 1.0f},
      {5.5, nullptr, 0.25f},
      {6.2, nullptr, 0.0f},
  });
}

// The overlay is hidden by hand at 10.5 s so that the tap at 11 s has something it could bring
// back.
TEST_F(AutoHideTest, InTheMainMenuItNeverHidesAndHearsNoTaps) {
  Build({SceneEnum::MainMenu});
  Play({
      {0.1, nullptr, 1.0f},
      {10.0, nullptr, 1.0f},
      {10.5, [this] { overlay->Hide(0); }, 0.0f},
      {11.0, Tap, 0.0f},
      {20.0, nullptr, 0.0f},
  });
}

TEST_F(AutoHideTest, WhileAPopupIsModalATapOnlyTurnsTheOverlayInputOff) {
  Build({});
  Play({
      {4.1, nullptr, 0.0f},
      {5.0, [this] { MakePopupModal(); }, 0.0f},
      {5.5,
       [this] {
         // Both flags are turned on first, so finding them off afterwards proves that the tap
         // cleared them.
         overlay->CanvasGroup()->SetBlocksRaycasts(true);
         overlay->CanvasGroup()->SetInteractable(true);
         Tap();
       },
       0.0f},
  });
  EXPECT_FALSE(overlay->CanvasGroup()->BlocksRaycasts());
  EXPECT_FALSE(overlay->CanvasGroup()->Interactable());
  // Once the popup gives the focus back, a tap shows the overlay again.
  UIManager::Instance()->ResetFocusPanel();
  // The clock of this Play starts at zero again, so the tap comes six seconds after the previous
  // timeline ended.
  Play({{6.0, Tap, 1.0f}});
}

TEST_F(AutoHideTest, OnTheMapTheSelectorHidesItAtOnceAndTapsWaitForTheMapToClose) {
  Build({.ignoreTapOnMap = true});
  Play({
      {1.0, [] { GamePlayEvents::OnOpenDaySelector().OnNext(Unit{}); }, 0.0f},
      {1.5, [this] { gameplay->GameState->AddState(ActiveStateEnum::Map); }, 0.0f},
      {2.0, Tap, 0.0f},
      {3.0, [this] { gameplay->GameState->RemoveState(ActiveStateEnum::Map); }, 0.0f},
      {3.5, Tap, 1.0f},
  });
}

// The overlay is gone at 4.1 s through the ordinary countdown, not through the map, and the tap at
// 4.5 s shows it although the map is open.
TEST_F(AutoHideTest, WithoutItsFlagTheMapAndTheSelectorChangeNothing) {
  Build({});
  Play({
      {1.0, [] { GamePlayEvents::OnOpenDaySelector().OnNext(Unit{}); }, 1.0f},
      {4.1, [this] { gameplay->GameState->AddState(ActiveStateEnum::Map); }, 0.0f},
      {4.5, Tap, 1.0f},
  });
}

// The flag stays set throughout. What lets the last tap through is the change of the current
// scene, and that change alone does not show the overlay.
TEST_F(AutoHideTest, InTheResultSceneTapsAreIgnoredAndTheResultScreenHidesIt) {
  Build({SceneEnum::GameResult, false, true});
  Play({
      {1.0, [] { GamePlayEvents::OnOpenGameResult().OnNext(Unit{}); }, 0.0f},
      {2.0, Tap, 0.0f},
      {2.5, [] { GameManager::Instance()->CurrentScene = SceneEnum::GamePlay; }, 0.0f},
      {3.0, Tap, 1.0f},
  });
}

// The first call at 5 s leaves the component enabled, so the fade runs from 8 s to 9 s. The last
// two checks fit a countdown begun at 21 s: opaque until 24 s, gone at 25 s.
TEST_F(AutoHideTest, RemoveHideObservableShowsAtOnceAndPinsOnlyWithTheComponentDisabled) {
  Build({});
  Play({
      {4.1, nullptr, 0.0f},
      {5.0, [this] { autoHide->RemoveHideObservable(); }, 1.0f},
      {8.5, nullptr, 0.25f},  // still enabled: the show restarted the countdown
      {9.1, nullptr, 0.0f},
      {10.0,
       [this] {
         autoHide->RemoveHideObservable();
         autoHide->SetEnabled(false);
       },
       1.0f},
      {20.0, Tap, 1.0f},  // pinned: no countdown, no taps
      // Released: enabled again and following the shows; the next show starts the countdown.
      {21.0,
       [this] {
         autoHide->SetEnabled(true);
         autoHide->AddOnUIShowObservable();
       },
       1.0f},
      {23.9, nullptr, 1.0f},
      {25.1, nullptr, 0.0f},
  });
  EXPECT_TRUE(log.Contains(LogLevel::Info, "RemoveHideObservable"));
  EXPECT_TRUE(log.Contains(LogLevel::Info, "AddOnUIShowObservable"));
}

TEST_F(AutoHideTest, TheTapCheckerPublishesATapOnAPressOverItsImage) {
  Build({});
  auto checkerObject = GameObject::Create("TapChecker");
  RectTransform::Ensure(*checkerObject)->Stretch();
  auto checker = checkerObject->AddComponent<TapChecker>();
  int taps = 0;
  auto sub = GamePlayEvents::OnTapScreen().Subscribe([&](Unit) { ++taps; });
  runtime.Tick(0.01);
  // The test adds no EventTrigger itself, so finding one here shows that the checker supplied it.
  auto trigger = checkerObject->GetComponent<EventTrigger>();
  ASSERT_TRUE(trigger);
  PointerEventData press;
  trigger->OnPointerDown(press);
  trigger->OnPointerUp(press);
  EXPECT_EQ(taps, 1);
  checker->SetEnabled(false);
  trigger->OnPointerDown(press);
  // The count is a running total: still 1 means that the disabled checker published nothing for
  // the second press.
  EXPECT_EQ(taps, 1);
  // The handler holds a reference to the local counter, so the subscription ends before that goes
  // out of scope.
  sub.Dispose();
}

}  // namespace
