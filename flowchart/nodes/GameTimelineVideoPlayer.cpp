/*
 * Replays one scene at a time over the flowchart. FirstFrame subscribes to the selection stream
 * and to the overlay's slider; a selection then finds the timeline, swaps its video address if
 * needed, replaces what the manager was playing and shows the overlay. Swapped addresses are
 * remembered in _timelineVideoURLMapping, and RestoreUrls puts them back whenever the component is
 * enabled, disabled or quits.
 */
#include "flowchart/nodes/GameTimelineVideoPlayer.h"

#include "authoring/common/TimelineTools.h"
#include "core/events/GamePlayEvents.h"
#include "core/persistence/PersistentDataCenter.h"
#include "core/settings/SettingsHolders.h"
#include "screens/videoplayer/UIVideoPlayer.h"
#include "screens/videoplayer/UIVideoPlayerController.h"
#include "story/playback/PlayableManager.h"
#include "story/playback/StreamerModeManager.h"

#include "engine/audio/AudioSource.h"
#include "engine/kernel/Log.h"
#include "engine/ui/Slider.h"

namespace Halfday {

namespace {
// A missing link in the chain of settings counts as off, so the replay then keeps the clip's own
// video.
bool StreamerModeOn() {
  auto center = PersistentDataCenter::Instance();
  auto control = center ? center->ControlSettingData() : nullptr;
  return control && control->Data && control->Data->EnableStreamerMode;
}
}  // namespace

void GameTimelineVideoPlayer::DescribeFields(Engine::FieldList<GameTimelineVideoPlayer>& f) {
  f.Add("_uiVideoPlayer", &GameTimelineVideoPlayer::_uiVideoPlayer);
  f.Add("_uiVideoPlayerController", &GameTimelineVideoPlayer::_uiVideoPlayerController);
  f.Add("_playableManager", &GameTimelineVideoPlayer::_playableManager);
  f.Add("_timelineTools", &GameTimelineVideoPlayer::_timelineTools);
  f.Add("_audioSourceOutput", &GameTimelineVideoPlayer::_audioSourceOutput);
}

void GameTimelineVideoPlayer::FirstFrame() {
  if (Engine::Alive(_uiVideoPlayer)) _uiVideoPlayer->Hide(1);
  // Outside play nothing else hands the overlay a clip player: its transport drives the replay.
  if (Engine::Alive(_uiVideoPlayerController) && Engine::Alive(_playableManager) &&
      !_uiVideoPlayerController->Manager())
    _uiVideoPlayerController->SetupPlayableManager(*_playableManager);
  // The subscription is tied to the component, not to its being enabled, so the handler is also
  // called while disabled and has to check that itself.
  GamePlayEvents::OnSelectVideoTimeline()
      .Subscribe([this](const std::string& name) { OnSelectVideoTimeline(name); })
      .AddTo(*this);
  if (Engine::Alive(_uiVideoPlayer) && Engine::Alive(_uiVideoPlayer->VideoSlider())) {
    auto slider = _uiVideoPlayer->VideoSlider();
    // Held weakly, since the slider may be destroyed before this component.
    _slider = slider;
    _sliderListener = slider->onValueChanged.AddListener([this](float value) { OnSliderValue(value); });
  }
}

void GameTimelineVideoPlayer::OnSelectVideoTimeline(const std::string& timelineName) {
  // Play and the survey points publish the same stream; only a shown panel replays.
  if (!IsActiveAndEnabled()) return;
  // Missing tools and an unknown name end the same way. This check and the next come before any
  // change, so a failed selection leaves a running replay and its addresses as they were.
  auto asset = Engine::Alive(_timelineTools) ? _timelineTools->GetTimelineAsset(timelineName) : nullptr;
  if (!asset) {
    Engine::Log::Warning("Replay of {}: no timeline in the timeline tools", timelineName);
    return;
  }
  if (!Engine::Alive(_playableManager) || !_playableManager->Director()) {
    Engine::Log::Error("Replay of {}: no playable manager with a director", timelineName);
    return;
  }
  // Swapped before the asset reaches the director, so playback starts with the replacement
  // address. An empty address leaves the clip as it is.
  if (StreamerModeOn() && StreamerModeManager::ContainsTimelineName(timelineName)) {
    const std::string url = StreamerModeManager::GetTimelineURL(timelineName);
    if (!url.empty()) _timelineVideoURLMapping.Swap(*asset, url);
  }
  // The previous replay's players go with its stop.
  _playableManager->Stop();
  // The asset has to be on the director before the slider update, the muting, the audio binding
  // and Play, which all follow with the new timeline in place.
  _playableManager->Director()->SetAsset(asset);
  if (Engine::Alive(_uiVideoPlayerController)) _uiVideoPlayerController->UpdateVideoSlider();
  if (Engine::Alive(_uiVideoPlayer)) {
    _uiVideoPlayer->SetCanShow(true);
    _uiVideoPlayer->Show(0);
  }
  _playableManager->HandleMutePlayableAsset(asset);
  _playableManager->BindAudioTracksForTimeline(*asset);
  _playableManager->Play();
}

// The seek comes before Play, so playback goes on from the chosen time even if it was paused.
void GameTimelineVideoPlayer::OnSliderValue(float seconds) {
  if (!IsActiveAndEnabled() || !Engine::Alive(_playableManager)) return;
  _playableManager->SetTimelineTime(seconds);
  if (Engine::Alive(_uiVideoPlayerController)) _uiVideoPlayerController->Play();
}

// Can run several times in a row, for example on disable and then on enable, so it must also work
// with nothing swapped.
void GameTimelineVideoPlayer::RestoreUrls() { _timelineVideoURLMapping.Restore(); }

void GameTimelineVideoPlayer::OnEnable() { RestoreUrls(); }

// A director without an asset is not stopped. The addresses are put back last, after the replay
// has ended.
void GameTimelineVideoPlayer::OnDisable() {
  // The chart closing ends its replay; in play the story clip it paused resumes.
  if (Engine::Alive(_playableManager) && _playableManager->Director() && _playableManager->Director()->Asset())
    _playableManager->Stop();
  if (Engine::Alive(_uiVideoPlayer)) _uiVideoPlayer->Hide(0);
  RestoreUrls();
}

void GameTimelineVideoPlayer::OnApplicationQuit() { RestoreUrls(); }

void GameTimelineVideoPlayer::OnDestroy() {
  // The listener captures this, so a slider that outlives the component must not keep it.
  if (auto slider = _slider.lock()) slider->onValueChanged.RemoveListener(_sliderListener);
}

}  // namespace Halfday
