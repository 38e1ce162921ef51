#pragma once
// Turns the overlay's controls and the hub's events into calls of the clip player: play,
// pause, seek, fast-forward, stop and skip (once per clip: the skip locks the overlay hidden
// until the next clip). The slider follows the director's time and seeks when dragged.
#include "devices/input/VideoShortcuts.h"
#include "engine/kernel/ComponentRegistry.h"
#include "engine/reactive/Disposable.h"
#include "screens/videoplayer/UIVideoPlayer.h"
#include "story/playback/PlayableManager.h"
#include "story/playback/VideoPlayerOverlay.h"

#include <memory>

namespace Halfday {

class UIVideoPlayerController : public Engine::Component, public VideoPlayerOverlay, public VideoShortcuts {
  HALFDAY_COMPONENT(UIVideoPlayerController, "Halfday::UIVideoPlayerController")

 public:
  // Seconds the survey clip waits before it plays.
  static constexpr double SurveyPlayDelay = 0.1;

  static void DescribeFields(Engine::FieldList<UIVideoPlayerController>& f) {
    f.Add("_fastForwardSeconds", &UIVideoPlayerController::_fastForwardSeconds);
    f.AddOperation("Play", &UIVideoPlayerController::Play);
    f.AddOperation("Pause", &UIVideoPlayerController::Pause);
    f.AddOperation("SwitchPause", &UIVideoPlayerController::SwitchPause);
    f.AddOperation("Forward", &UIVideoPlayerController::Forward);
    f.AddOperation("Backward", &UIVideoPlayerController::Backward);
    f.AddOperation("Stop", &UIVideoPlayerController::Stop);
    f.AddOperation("Skip", &UIVideoPlayerController::Skip);
  }

  // What the forward and backward buttons move, in seconds.
  float _fastForwardSeconds = 10;

  void SetupPlayableManager(PlayableManager& manager) override;
  void Hide(float fadeDuration) override;

  void Play();
  void Pause();
  void SwitchPause() override;
  void Seek(float seconds);
  // Negative goes back; the clip player keeps the time between 0 and the dialogue point.
  void FastForward(float seconds) override;
  void Forward() { FastForward(_fastForwardSeconds); }
  void Backward() { FastForward(-_fastForwardSeconds); }
  void Stop();
  void Skip() override;
  // The slider's range: 0 to one second before the clip's end (never below 0).
  void UpdateVideoSlider();
  bool IsCanvasHide() const;

  bool IsPlaying() const { return _isPlaying; }
  Engine::Ref<PlayableManager> Manager() const;

 protected:
  void Wake() override;
  void OnEnable() override;
  void OnDisable() override { _disposables.Clear(); }

 private:
  void Subscribe();
  void ResetSliderListener();
  void OnSelectVideoTimeline(const std::string& clipName);

  Engine::Ref<UIVideoPlayer> _uiVideoPlayer;
  std::weak_ptr<PlayableManager> _playableManager;
  bool _isPlaying = false;
  bool _isSkip = false;
  Engine::DisposableList _disposables;
};

}  // namespace Halfday
