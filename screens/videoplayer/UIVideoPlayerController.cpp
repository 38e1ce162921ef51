/*
 * Keeps a play flag, the play button's sprite and the slider in step with the clip player, which
 * is held only weakly. Whichever comes last of enabling and SetupPlayableManager makes the
 * subscriptions, and disabling drops them. From then on hub events lead to Play, Pause, Hide or a
 * fresh slider listener, while a repeated reading of the director's time moves the slider.
 * Seeking, fast-forwarding and skipping end in Play, so they also resume a paused clip.
 */
#include "screens/videoplayer/UIVideoPlayerController.h"

#include "core/events/GamePlayEvents.h"
#include "core/game/GameManager.h"
#include "core/ui/UIManager.h"
#include "devices/input/RegisterBackButton.h"
#include "engine/kernel/Log.h"
#include "engine/reactive/FrameSources.h"

#include <algorithm>

namespace Halfday {

namespace Log = Engine::Log;

namespace {
constexpr float SkipBeforeDialogueSeconds = 0.5f;
constexpr float SurveyHideFadeSeconds = 1;
}  // namespace

void UIVideoPlayerController::Wake() { _uiVideoPlayer = GetComponent<UIVideoPlayer>(); }

void UIVideoPlayerController::OnEnable() {
  // Without a clip player there is nothing to follow yet; SetupPlayableManager subscribes once one
  // arrives.
  if (Manager()) Subscribe();
}

Engine::Ref<PlayableManager> UIVideoPlayerController::Manager() const {
  // A pointer that locks but that Alive rejects also comes back as null, so callers need just one
  // null check.
  auto manager = _playableManager.lock();
  return Engine::Alive(manager) ? manager : nullptr;
}

void UIVideoPlayerController::SetupPlayableManager(PlayableManager& manager) {
  _playableManager = std::static_pointer_cast<PlayableManager>(manager.shared_from_this());
  if (IsActiveAndEnabled()) Subscribe();
}

void UIVideoPlayerController::Hide(float fadeDuration) {
  if (_uiVideoPlayer) _uiVideoPlayer->Hide(fadeDuration);
}

void UIVideoPlayerController::Subscribe() {
  // Subscribe runs again for a new manager or a later enable; clearing first keeps an event from
  // being handled twice.
  _disposables.Clear();
  _disposables.Add(GamePlayEvents::OnHideLock().Subscribe([this](bool locked) { _isSkip = locked; }).AddTo(*this));
  _disposables.Add(GamePlayEvents::OnForceShowVideoPlayer()
                       .Subscribe([this](bool show) {
                         // Only false acts here; a request to show passes without effect on the
                         // controller.
                         if (!show) Hide(0);
                       })
                       .AddTo(*this));
  _disposables.Add(GamePlayEvents::OnSelectVideoTimeline()
                       .Subscribe([this](const std::string& clip) { OnSelectVideoTimeline(clip); })
                       .AddTo(*this));
  _disposables.Add(GamePlayEvents::OnPlaySurveyMode()
                       .Subscribe([this](bool survey) {
                         if (survey) Hide(SurveyHideFadeSeconds);
                         // Runs for survey on and off alike. The timer joins the same list, so
                         // disabling within the 0.1 s cancels the pending Play.
                         _disposables.Add(Engine::Timer(SurveyPlayDelay)
                                              .Subscribe([this](std::int64_t) { Play(); })
                                              .AddTo(*this));
                       })
                       .AddTo(*this));
  // Held weakly so that polling does not keep the manager alive; the reading is 0 once the manager
  // or its director is gone.
  std::weak_ptr<PlayableManager> weakManager = _playableManager;
  _disposables.Add(Engine::ObserveEveryValueChanged(
                       [weakManager] {
                         auto manager = weakManager.lock();
                         auto* director = Engine::Alive(manager) ? manager->Director() : nullptr;
                         return director ? director->Time() : 0.0;
                       },
                       Engine::FirstReading::AtNextUpdate)
                       .Subscribe([this](double time) {
                         // A notifying set would reach the listener from ResetSliderListener, so
                         // the clip's own progress would seek it and call Play.
                         if (_uiVideoPlayer && _uiVideoPlayer->VideoSlider())
                           _uiVideoPlayer->VideoSlider()->SetValueWithoutNotify(static_cast<float>(time));
                       })
                       .AddTo(*this));
  _disposables.Add(GamePlayEvents::OnTimelineChanged()
                       .Subscribe([this](const std::string&) { ResetSliderListener(); })
                       .AddTo(*this));
  _disposables.Add(GamePlayEvents::OnPauseGame()
                       .Subscribe([this](bool paused) {
                         if (paused) Pause();
                         else Play();
                       })
                       .AddTo(*this));
  _disposables.Add(GamePlayEvents::OnGameStateChanged()
                       .Subscribe([this](GameStateEnum state) {
                         if (_uiVideoPlayer && _uiVideoPlayer->VideoSlider())
                           _uiVideoPlayer->VideoSlider()->SetInteractable(state != GameStateEnum::GameEnd);
                       })
                       .AddTo(*this));
}

void UIVideoPlayerController::ResetSliderListener() {
  auto slider = _uiVideoPlayer ? _uiVideoPlayer->VideoSlider() : nullptr;
  if (!slider) return;
  // The old listener goes before the range changes, so a value moved by the new range cannot seek
  // the clip. It also keeps repeated timeline changes from stacking listeners.
  slider->onValueChanged.RemoveAllListeners();
  UpdateVideoSlider();
  // The slider may outlive this component, so the listener does nothing once the component is
  // gone.
  std::weak_ptr<Engine::Component> weak = shared_from_this();
  slider->onValueChanged.AddListener([weak](float value) {
    auto self = std::static_pointer_cast<UIVideoPlayerController>(weak.lock());
    if (!self) return;
    if (auto manager = self->Manager()) manager->SetTimelineTime(value);
    self->Play();
  });
}

void UIVideoPlayerController::OnSelectVideoTimeline(const std::string& clipName) {
  Log::Info("OnSelectVideoTimeline {}", clipName);
  _isPlaying = true;
  if (_uiVideoPlayer) _uiVideoPlayer->ChangePlaySprite(true);
  // Outside the GameTimeline scene the flag and sprite change, but the overlay is neither shown
  // nor focused.
  if (GameManager::Instance()->CurrentScene != SceneEnum::GameTimeline || !_uiVideoPlayer) return;
  if (_uiVideoPlayer->_contentRoot) _uiVideoPlayer->_contentRoot->SetActive(true);
  UIManager::Instance()->ForceFocusPanel(*_uiVideoPlayer);
  auto& close = _uiVideoPlayer->_closeButton;
  if (!close) {
    Log::Error("UIVideoPlayer on '{}': no _closeButton for the back key", Owner().Name());
    return;
  }
  // Reused when already there, so one clip after another does not pile up back-key components on
  // the button.
  auto back = close->GetComponent<RegisterBackButton>();
  if (!back) back = close->Owner().AddComponent<RegisterBackButton>();
  back->RegisterCacheBackButton();
}

void UIVideoPlayerController::Play() {
  // Set even when there is no clip yet, so a SwitchPause that follows pauses.
  _isPlaying = true;
  // The game resumes (the map closing) before the first clip is set: nothing to play yet.
  auto manager = Manager();
  if (manager && manager->Director() && manager->Director()->Asset()) manager->Play();
  if (_uiVideoPlayer) _uiVideoPlayer->ChangePlaySprite(true);
}

void UIVideoPlayerController::Pause() {
  _isPlaying = false;
  if (auto manager = Manager()) manager->Pause();
  if (_uiVideoPlayer) _uiVideoPlayer->ChangePlaySprite(false);
}

void UIVideoPlayerController::SwitchPause() {
  if (_isPlaying) Pause();
  else Play();
}

void UIVideoPlayerController::Seek(float seconds) {
  if (auto manager = Manager()) manager->SetTimelineTime(seconds);
  Play();
}

void UIVideoPlayerController::FastForward(float seconds) {
  if (auto manager = Manager()) manager->FastForward(seconds);
  Play();
}

void UIVideoPlayerController::Stop() {
  if (auto manager = Manager()) manager->Stop();
}

void UIVideoPlayerController::Skip() {
  // _isSkip follows the hide lock whoever raises it: the one from GameDialog::OpenDialogue also
  // makes Skip do nothing until the lock is lifted.
  if (_isSkip) return;
  GamePlayEvents::OnHideLock().OnNext(true);
  // The hide lock's own handler sets it; set here too for an overlay not yet subscribed.
  _isSkip = true;
  if (auto manager = Manager()) manager->Skip(SkipBeforeDialogueSeconds);
  Play();
}

void UIVideoPlayerController::UpdateVideoSlider() {
  auto manager = Manager();
  auto* director = manager ? manager->Director() : nullptr;
  const double duration = director ? director->Duration() : 0.0;
  // A 42.5 s clip gives 0 to 41.5; a 0.6 s clip, or no director, would give a negative end and
  // gets 0 to 0.
  if (_uiVideoPlayer) _uiVideoPlayer->UpdateSliderMinMax(0, static_cast<float>(std::max(0.0, duration - 1)));
}

bool UIVideoPlayerController::IsCanvasHide() const {
  // A half-faded overlay, at alpha 0.3 say, counts as not hidden, and so does a missing overlay or
  // canvas group.
  auto group = _uiVideoPlayer ? _uiVideoPlayer->CanvasGroup() : nullptr;
  return group && group->Alpha() == 0.0f;
}

}  // namespace Halfday
