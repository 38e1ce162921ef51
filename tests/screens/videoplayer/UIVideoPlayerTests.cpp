// The video player overlay over a real clip player and director on the virtual clock: when its
// controls show, skip once per clip, the map state, the slider's range, seeks and state, the
// survey clip, and a missing sprite.
#include "core/events/GamePlayEvents.h"
#include "tests/screens/videoplayer/OverlayFixture.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace Engine;
using namespace Halfday;

namespace {

class UIVideoPlayerTest : public ::testing::Test {
 protected:
  // The debug flag is set through a shared instance, so it is cleared after every test in case a
  // later one would start with controls it does not expect. The destructor body runs before the
  // members go, so the runtime is still there.
  ~UIVideoPlayerTest() override { DebugManager::Instance()->EnableVideoPlayer = false; }
  // Counts the log lines that are exactly "Skip", one for each skip that gets past the
  // controller's once-per-clip guard. Comparing the whole text keeps longer lines that merely
  // contain the word out of the count.
  int SkipCalls() const {
    return static_cast<int>(std::count_if(log.Lines().begin(), log.Lines().end(),
                                          [](const LogLine& l) { return l.text == "Skip"; }));
  }
  // The order of these members matters: the log captures from before the runtime starts until
  // after it ends, and the overlay, which refers to the runtime, is built after it and destroyed
  // before it.
  TestSupport::LogCapture log;
  Runtime runtime{OverlayTests::ShippedAssets()};
  OverlayTests::Overlay overlay{runtime};
};

TEST_F(UIVideoPlayerTest, TheControlsFollowCanShowOnlyInPlay) {
  struct Case {
    std::string name;
    bool showOnAwake, watched, debugFlag;
    SceneEnum scene;
    bool controls;  // buttons active and slider interactable after a tap
  };
  const Case cases[] = {
      {"first viewing", false, false, false, SceneEnum::GamePlay, false},
      {"shown on awake", true, false, false, SceneEnum::GamePlay, true},
      {"watched before", false, true, false, SceneEnum::GamePlay, true},
      {"debug flag", false, false, true, SceneEnum::GamePlay, true},
      // Outside play the controls keep their scene-data state (all on in the template).
      {"first viewing in the flowchart", false, false, false, SceneEnum::GameTimeline, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto& screen = *overlay.screen;
    // Every case first turns the controls on in play. Without this the flowchart row, which
    // expects them to be left alone, would depend on what the row before it did.
    GameManager::Instance()->CurrentScene = SceneEnum::GamePlay;
    GamePlayEvents::OnLockedVideoPlayer().OnNext(true);  // back to the template's state
    GameManager::Instance()->CurrentScene = c.scene;
    screen._showOnAwake = c.showOnAwake;
    DebugManager::Instance()->EnableVideoPlayer = c.debugFlag;
    // Sent after the scene and both flags are set, so that the event and the tap are handled under
    // this case's conditions.
    GamePlayEvents::OnLockedVideoPlayer().OnNext(c.watched);
    GamePlayEvents::OnTapScreen().OnNext({});
    // CanShow ignores the scene. In the flowchart row it is false while the controls are still on,
    // which is why it is checked apart from them.
    EXPECT_EQ(screen.CanShow(), c.showOnAwake || c.watched || c.debugFlag);
    EXPECT_EQ(overlay.ControlsShown(), c.controls);
    EXPECT_EQ(overlay.ControlsHidden(), !c.controls);
    EXPECT_EQ(screen._videoSlider->Interactable(), c.controls);
  }
  // Only the debug flag row has this combination, so the line must come from that row.
  EXPECT_TRUE(log.Contains(LogLevel::Info, "iswatched: false showonawake: false DebugManager.Instance.EnableVideoPlayer true"));
}

TEST_F(UIVideoPlayerTest, ATapShowsTheOverlayExceptWhileHideLocked) {
  GamePlayEvents::OnLockedVideoPlayer().OnNext(false);
  overlay.Frames(4.5);  // the auto-hide's delay and its fade
  ASSERT_EQ(overlay.Alpha(), 0.0f);
  GamePlayEvents::OnTapScreen().OnNext({});
  overlay.Frames(0.05);
  EXPECT_EQ(overlay.Alpha(), 1.0f);
  EXPECT_TRUE(overlay.ControlsHidden()) << "a first viewing shows no controls";

  // A conversation opens: hidden at once, and taps neither show it nor change its controls.
  GamePlayEvents::OnHideLock().OnNext(true);
  overlay.Frames(0.05);
  EXPECT_EQ(overlay.Alpha(), 0.0f);
  // With the clip marked as watched, CanShow would allow the controls. Their staying hidden after
  // the tap is then the work of the hide lock and not of a first viewing, and the same flag lets
  // them appear once the lock is cleared.
  overlay.screen->_isWatched = true;
  GamePlayEvents::OnTapScreen().OnNext({});
  overlay.Frames(0.5);
  EXPECT_EQ(overlay.Alpha(), 0.0f);
  EXPECT_TRUE(overlay.ControlsHidden());
  EXPECT_TRUE(overlay.controller->IsCanvasHide());

  // The next clip clears the lock; the next tap shows it with its controls.
  GamePlayEvents::OnHideLock().OnNext(false);
  GamePlayEvents::OnTapScreen().OnNext({});
  overlay.Frames(0.05);
  EXPECT_EQ(overlay.Alpha(), 1.0f);
  EXPECT_TRUE(overlay.ControlsShown());
}

TEST_F(UIVideoPlayerTest, SkipTwiceAsksTheClipPlayerOnceUntilTheNextClip) {
  overlay.controller->Play();
  overlay.Frames(0.1);
  overlay.controller->Skip();
  EXPECT_DOUBLE_EQ(overlay.director->Time(), 47.5) << "0.5 s before the dialogue point at 48";
  EXPECT_TRUE(overlay.controller->IsPlaying());
  // Moving the time away makes a second seek visible: a skip that got through would put it back to
  // 47.5 instead of leaving it at 10.
  overlay.director->SetTime(10);
  overlay.controller->Skip();
  EXPECT_DOUBLE_EQ(overlay.director->Time(), 10);
  EXPECT_EQ(SkipCalls(), 1);
  overlay.Frames(0.05);
  EXPECT_EQ(overlay.Alpha(), 0.0f) << "the skip locks the overlay hidden";

  // Clearing the hide lock also arms skip again, so the next call is the second to be logged.
  GamePlayEvents::OnHideLock().OnNext(false);  // the next clip starts
  overlay.controller->Skip();
  EXPECT_EQ(SkipCalls(), 2);
}

TEST_F(UIVideoPlayerTest, TheMapStatePausesAndHidesUntilTheLastStateGoesAndATapComes) {
  overlay.controller->Play();
  // The overlay is brought to full alpha first, so that the zero after the map opens is a real
  // change.
  GamePlayEvents::OnTapScreen().OnNext({});
  overlay.Frames(0.1);
  ASSERT_EQ(overlay.Alpha(), 1.0f);
  ASSERT_EQ(overlay.PlaySprite(), overlay.playing.get());

  overlay.state->AddState(ActiveStateEnum::Map);
  overlay.Frames(0.05);
  EXPECT_EQ(overlay.Alpha(), 0.0f);
  EXPECT_TRUE(overlay.manager->IsPaused());
  EXPECT_FALSE(overlay.controller->IsPlaying());
  EXPECT_EQ(overlay.PlaySprite(), overlay.paused.get());
  EXPECT_FALSE(overlay.autoHide->Enabled());
  GamePlayEvents::OnTapScreen().OnNext({});
  overlay.Frames(0.05);
  EXPECT_EQ(overlay.Alpha(), 0.0f) << "no tap shows it over the map";

  overlay.state->RemoveState(ActiveStateEnum::Map);
  // Leaving the map resumes the clip and the auto-hide but not the overlay itself. Half a second
  // gives a wrong reappearance time to show before the alpha is read.
  overlay.Frames(0.5);
  EXPECT_TRUE(overlay.controller->IsPlaying());
  EXPECT_EQ(overlay.PlaySprite(), overlay.playing.get());
  EXPECT_TRUE(overlay.autoHide->Enabled());
  EXPECT_EQ(overlay.Alpha(), 0.0f) << "hidden until a tap";
  GamePlayEvents::OnTapScreen().OnNext({});
  overlay.Frames(0.05);
  EXPECT_EQ(overlay.Alpha(), 1.0f);

  // The timeline and game-over states switch the auto-hide off by themselves.
  for (auto held : {ActiveStateEnum::Timeline, ActiveStateEnum::GameOver}) {
    // Sent as bare events, without adding the state to the game state object, so only the
    // overlay's own reaction to each state is tested.
    GamePlayEvents::OnActiveStateEnumAdd().OnNext(held);
    EXPECT_FALSE(overlay.autoHide->Enabled());
    GamePlayEvents::OnActiveStateEnumRemove().OnNext(held);
    EXPECT_TRUE(overlay.autoHide->Enabled());
  }
}

TEST_F(UIVideoPlayerTest, TheSliderRangeEndsOneSecondBeforeTheClipAndNeverBelowZero) {
  struct Case {
    double seconds;
    float max;
  };
  // The maximum is the length less one second, held at zero: 60 gives 59 and 12.25 gives 11.25,
  // while 0.5 would give -0.5 and becomes 0. A length of exactly 1 sits on the boundary.
  for (const Case& c : {Case{60, 59}, Case{0.5, 0}, Case{1, 0}, Case{12.25, 11.25f}}) {
    SCOPED_TRACE(c.seconds);
    overlay.LoadClip(c.seconds);
    EXPECT_EQ(overlay.screen->_videoSlider->MinValue(), 0.0f);
    EXPECT_FLOAT_EQ(overlay.screen->_videoSlider->MaxValue(), c.max);
  }
}

TEST_F(UIVideoPlayerTest, TheSliderFollowsTheTimeAndADragSeeksAndPlays) {
  auto& slider = *overlay.screen->_videoSlider;
  overlay.LoadClip(60);  // a second clip change keeps one seek listener
  // The constructor has already loaded one clip, so a listener added on each change without
  // removing the last would make this 2.
  EXPECT_EQ(slider.onValueChanged.ListenerCount(), 1u);

  overlay.director->SetTime(7);
  overlay.Frames(0.05);
  EXPECT_FLOAT_EQ(slider.Value(), 7);
  // This log line marks a seek. If moving the slider along with the time counted as a drag, the
  // clip would be seeked by its own progress.
  EXPECT_FALSE(log.Contains(LogLevel::Info, "UpdateTimemode DspClock")) << "following the time is no seek";

  // Paused first, so that playing afterwards can only come from the drag.
  overlay.controller->Pause();
  // 12.5 is exact in both float and double, so the director's time can be compared without a
  // tolerance.
  slider.SetValue(12.5f);
  EXPECT_DOUBLE_EQ(overlay.director->Time(), 12.5);
  EXPECT_TRUE(overlay.controller->IsPlaying());
  EXPECT_FALSE(overlay.manager->IsPaused());
  EXPECT_EQ(overlay.PlaySprite(), overlay.playing.get());
}

TEST_F(UIVideoPlayerTest, AtTheGameEndTheSliderDoesNotReact) {
  auto& slider = *overlay.screen->_videoSlider;
  GamePlayEvents::OnGameStateChanged().OnNext(GameStateEnum::GameEnd);
  EXPECT_FALSE(slider.Interactable());
  GamePlayEvents::OnGameStateChanged().OnNext(GameStateEnum::Start);
  EXPECT_TRUE(slider.Interactable());
}

TEST_F(UIVideoPlayerTest, ASurveyClipHidesOverOneSecondAndPlaysATenthOfASecondAfter) {
  for (bool survey : {true, false}) {
    SCOPED_TRACE(survey ? "survey clip" : "other clip");
    // The survey pass leaves the overlay at zero alpha; the tap brings it back to full for the
    // second pass.
    GamePlayEvents::OnTapScreen().OnNext({});
    overlay.Frames(0.05);
    overlay.controller->Pause();
    GamePlayEvents::OnPlaySurveyMode().OnNext(survey);
    // The two waits straddle the delay of 0.1 seconds: at 0.05 the clip must still be paused, at
    // 0.15 it must be playing.
    overlay.Frames(0.05);
    EXPECT_FALSE(overlay.controller->IsPlaying());
    overlay.Frames(0.1);
    EXPECT_TRUE(overlay.controller->IsPlaying());
    EXPECT_FALSE(overlay.manager->IsPaused());
    if (survey) {
      // At 0.15 seconds the one second fade is under way, so the alpha lies strictly between its
      // ends. One more second passes the end of the fade.
      EXPECT_GT(overlay.Alpha(), 0.0f);
      EXPECT_LT(overlay.Alpha(), 1.0f);
      overlay.Frames(1);
      EXPECT_EQ(overlay.Alpha(), 0.0f);
    } else {
      EXPECT_EQ(overlay.Alpha(), 1.0f);
    }
  }
}

TEST_F(UIVideoPlayerTest, ForcedHidingAndTheSortingOrder) {
  EXPECT_EQ(overlay.screen->Canvas()->SortingOrder(), UIVideoPlayer::SortingOrder);
  GamePlayEvents::OnTapScreen().OnNext({});
  overlay.Frames(0.05);
  EXPECT_EQ(overlay.screen->Canvas()->SortingOrder(), UIVideoPlayer::SortingOrder) << "showing keeps the order";
  GamePlayEvents::OnForceShowVideoPlayer().OnNext(true);
  overlay.Frames(0.05);
  EXPECT_EQ(overlay.Alpha(), 1.0f);
  // The overlay was still at full alpha 0.05 seconds after the tap, so reaching zero in the same
  // time is due to this event and not to the auto-hide.
  GamePlayEvents::OnForceShowVideoPlayer().OnNext(false);
  overlay.Frames(0.05);
  EXPECT_EQ(overlay.Alpha(), 0.0f);
}

TEST_F(UIVideoPlayerTest, AMissingSpriteIsNamedAndTheTransportStillWorks) {
  // Leaves index 0 in place and index 1 absent. Play needs the absent one and must log its index
  // and still start the clip; Pause needs only the one that is there.
  overlay.screen->_videoPlayerSprites = {overlay.paused};
  overlay.controller->Play();
  EXPECT_TRUE(log.Contains(LogLevel::Error, "_videoPlayerSprites[1]"));
  EXPECT_TRUE(overlay.controller->IsPlaying());
  overlay.controller->Pause();
  EXPECT_TRUE(overlay.manager->IsPaused());
  EXPECT_EQ(overlay.PlaySprite(), overlay.paused.get());
}

}  // namespace
