/*
 * Runs the video overlay: which controls respond, when auto-hide works, and which play or pause
 * picture is drawn. Opening registers the screen and subscribes to gameplay events; disabling
 * fades it out and drops those subscriptions, so each opening builds them anew. The handlers share
 * the hide lock and the watched flag. Some switch auto-hide on or off, the others re-apply the
 * control rule. Play pictures are looked up at the first change and kept.
 */
#include "screens/videoplayer/UIVideoPlayer.h"

#include "core/events/GamePlayEvents.h"
#include "core/game/GameManager.h"
#include "core/ui/UIManager.h"
#include "core/utils/Depug.h"
#include "debug/flags/DebugManager.h"
#include "engine/kernel/Log.h"
#include "engine/ui/SpriteAtlasLibrary.h"
#include "screens/autohide/AutoHideCanvas.h"
#include "screens/videoplayer/UIVideoPlayerController.h"

#include <algorithm>
#include <fmt/format.h>

namespace Halfday {

namespace Log = Engine::Log;

namespace {

constexpr Engine::Color LightGreen{0.5f, 1, 0.5f, 1};
constexpr float DisableFadeSeconds = 1;

bool InPlay() { return GameManager::Instance()->CurrentScene == SceneEnum::GamePlay; }

// Shared by the add and remove handlers, so both react to the same two states.
bool HidesWithState(ActiveStateEnum state) { return state == ActiveStateEnum::Timeline || state == ActiveStateEnum::GameOver; }

}  // namespace

// Any one of the three is enough; with all false the controls are off.
bool UIVideoPlayer::CanShow() const { return _showOnAwake || _isWatched || DebugManager::Instance()->EnableVideoPlayer; }

void UIVideoPlayer::Show(float fadeDuration) {
  // The rule is only logged here and does not hold the screen back; ApplyControlRule acts on it.
  Log::Info("Show _canShow {}", CanShow());
  BaseUI::Show(fadeDuration);
}

void UIVideoPlayer::FirstFrame() {
  if (Canvas()) Canvas()->SetSortingOrder(SortingOrder);
}

void UIVideoPlayer::Open() {
  BaseUI::Open();
  const auto& screens = UIManager::Instance()->UICollection();
  // Looks for this very object first, so opening again does not register it twice.
  if (std::none_of(screens.begin(), screens.end(), [this](const auto& ui) { return ui.get() == this; }))
    UIManager::Register(*this);
  if (Canvas()) Canvas()->SetSortingOrder(SortingOrder);

  _disposables.Add(GamePlayEvents::OnHideLock()
                       .Subscribe([this](bool locked) {
                         // Stored before acting, because the state and tap handlers read it later.
                         _hideLock = locked;
                         if (locked) DisableAutoHideCanvas();
                         else EnableAutoHideCanvas();
                       })
                       .AddTo(*this));
  _disposables.Add(GamePlayEvents::OnStateEnumValueChanged()
                       .Subscribe([this](int states) {
                         // Auto-hide returns only when the value is zero or less and no lock is
                         // held: 0 without a lock enables it, 0 with a lock or 2 without one
                         // disables it.
                         if (states > 0 || _hideLock) DisableAutoHideCanvas();
                         else EnableAutoHideCanvas();
                       })
                       .AddTo(*this));
  _disposables.Add(GamePlayEvents::OnActiveStateEnumAdd()
                       .Subscribe([this](ActiveStateEnum state) {
                         if (HidesWithState(state)) DisableAutoHideCanvas();
                       })
                       .AddTo(*this));
  _disposables.Add(GamePlayEvents::OnActiveStateEnumRemove()
                       .Subscribe([this](ActiveStateEnum state) {
                         if (HidesWithState(state)) EnableAutoHideCanvas();
                       })
                       .AddTo(*this));
  _disposables.Add(GamePlayEvents::OnTapScreen()
                       .Subscribe([this](Engine::Unit) {
                         if (InPlay() && !_hideLock) ApplyControlRule();
                       })
                       .AddTo(*this));
  _disposables.Add(GamePlayEvents::OnLockedVideoPlayer()
                       .Subscribe([this](bool watched) {
                         // True is the value that allows the controls. Outside play it is only
                         // stored, and takes effect the next time the rule is applied.
                         _isWatched = watched;
                         Depug::LogColor(fmt::format("iswatched: {} showonawake: {} DebugManager.Instance.EnableVideoPlayer {}",
                                                     _isWatched, _showOnAwake,
                                                     DebugManager::Instance()->EnableVideoPlayer),
                                         LightGreen);
                         if (InPlay()) ApplyControlRule();
                       })
                       .AddTo(*this));
  Log::Info("_canShow {}", CanShow());
}

void UIVideoPlayer::OnDisable() {
  Hide(DisableFadeSeconds);
  _disposables.Clear();
}

void UIVideoPlayer::ApplyControlRule() {
  const bool canShow = CanShow();
  // The buttons are switched off as whole objects, while the slider only stops taking input.
  SetControlsActive(canShow);
  if (_videoSlider) _videoSlider->SetInteractable(canShow);
}

void UIVideoPlayer::SetControlsActive(bool active) {
  for (auto* button : {&_playbackBtn, &_backwardBtn, &_forwardBtn, &_skipBtn})
    if (*button) (*button)->Owner().SetActive(active);
}

void UIVideoPlayer::ChangePlaySprite(bool isPlaying) {
  // The sprite order is fixed: 0 is the paused picture, 1 the playing one.
  const std::size_t index = isPlaying ? 1 : 0;
  if (!_playImage) {
    Log::Error("UIVideoPlayer on '{}': no _playImage for the play/pause picture", Owner().Name());
    return;
  }
  // Filled once, and only when no sprites are set already; names without a match are not looked up
  // again.
  if (_videoPlayerSprites.empty() && !_playSpriteNames.empty()) {
    auto* library = Engine::SpriteAtlasLibrary::Current();
    // The list stays empty here, so a later call tries again.
    if (!library) return;  // headless: nothing is drawn
    for (auto& name : _playSpriteNames) {
      std::string error;
      auto sprite = library->FindSprite(_playSpriteAtlas, name, &error);
      if (!sprite) Log::Error("UIVideoPlayer on '{}': the sprite '{}' of atlas '{}' is not available ({})", Owner().Name(), name, _playSpriteAtlas, error);
      // A sprite that was not found is still added as null to keep the positions: if the first of
      // two is missing, the playing picture stays at index 1.
      _videoPlayerSprites.push_back(std::move(sprite));
    }
  }
  // Catches both a short list and a null entry. With a single sprite, playing asks for index 1 of
  // size 1, so the error is logged and the old picture stays.
  if (index >= _videoPlayerSprites.size() || !_videoPlayerSprites[index]) {
    Log::Error("UIVideoPlayer on '{}': no sprite _videoPlayerSprites[{}] ({})", Owner().Name(), index,
               isPlaying ? "playing" : "paused");
    return;
  }
  _playImage->SetSprite(_videoPlayerSprites[index]);
}

void UIVideoPlayer::UpdateSliderMinMax(float min, float max) {
  if (!_videoSlider) {
    Log::Error("UIVideoPlayer on '{}': no _videoSlider", Owner().Name());
    return;
  }
  _videoSlider->SetMinValue(min);
  _videoSlider->SetMaxValue(max);
}

void UIVideoPlayer::EnableAutoHideCanvas() {
  auto autoHide = GetComponent<AutoHideCanvas>();
  if (!autoHide) return;
  // Enabled first, then subscribed; DisableAutoHideCanvas undoes the two steps in reverse.
  autoHide->SetEnabled(true);
  autoHide->AddOnUIShowObservable();
}

void UIVideoPlayer::DisableAutoHideCanvas() {
  if (auto autoHide = GetComponent<AutoHideCanvas>()) {
    autoHide->RemoveHideObservable();
    autoHide->SetEnabled(false);
  }
  // Runs even without an auto-hide component, so the overlay is hidden with no fade in either
  // case.
  Hide(0);
}

Engine::Ref<PlayableManager> UIVideoPlayer::Manager() const {
  auto controller = GetComponent<UIVideoPlayerController>();
  // Null when this object carries no controller, so callers must check the result.
  return controller ? controller->Manager() : nullptr;
}

void RegisterVideoPlayerScreenComponents() {
  auto& registry = Engine::ComponentRegistry::Global();
  registry.Register<AutoHideCanvas>();  // the overlay's template carries it
  registry.Register<UIVideoPlayer>();
  registry.Register<UIVideoPlayerController>();
}

}  // namespace Halfday
