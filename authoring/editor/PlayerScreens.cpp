/*
 * Drives two separate things from the player screen: the timeline director, which the transport
 * and playhead use, and the video player shared through ThumbnailCreator, which steps through the
 * movie list as each video ends. Clip selections arrive through ToolEvents; the outer inspector
 * opens the panel and the inner one writes the timing as text.
 */
#include "authoring/editor/PlayerScreens.h"

#include "authoring/editor/ThumbnailCreator.h"
#include "authoring/editor/ToolEvents.h"
#include "core/utils/GameStatic.h"
#include "engine/kernel/Log.h"
#include "engine/reactive/FrameSources.h"

#include <charconv>

namespace Halfday::Editor {

Engine::TimelineDirector* UIMoviePlayer::Director() const {
  if (!Alive(_videoTrackController)) return nullptr;
  const auto& director = _videoTrackController->Director();
  return Alive(director) ? director.get() : nullptr;
}

void UIMoviePlayer::Play() {
  if (auto* director = Director()) director->Play();
}
void UIMoviePlayer::Pause() {
  if (auto* director = Director()) director->Pause();
}
void UIMoviePlayer::Stop() {
  if (auto* director = Director()) director->Stop();
}

void UIMoviePlayer::FirstFrame() {
  BaseUI::FirstFrame();
  auto* self = this;
  ToolEvents::OnCreateVideoPlayer()
      .Subscribe([self](const Engine::Ref<Engine::VideoPlayer>& player) { self->TakePlayer(player); })
      .AddTo(*this);
  // Taken now as well: the player may have been made before this screen started.
  TakePlayer(ThumbnailCreator::VideoPlayer());
  if (_renderVideo) _renderVideo->SetTexture(ThumbnailCreator::RenderTexture());
  // The director is looked up once for the watch, so TimelineSystem::Wake must have handed it to
  // the video track controller by now, or the playhead stays where it is.
  if (auto* director = Director()) {
    // The watch holds the director weakly and so does not keep it alive; once it is gone the time
    // reads 0.
    std::weak_ptr<Engine::TimelineDirector> weakDirector =
        std::static_pointer_cast<Engine::TimelineDirector>(director->shared_from_this());
    Engine::ObserveEveryValueChanged([weakDirector] {
      auto d = weakDirector.lock();
      return d ? d->Time() : 0.0;
    })
        .Subscribe([self](double time) {
          if (!Alive(self->_arrowTimer)) return;
          // At 10 pixels a second, 22.5 s of director time puts the playhead at x 225.
          const float x = GameStatic::TimebarWithPerMinute / GameStatic::SecondPerMinute * static_cast<float>(time);
          self->_arrowTimer->SetAnchoredPosition({x, self->_arrowTimer->AnchoredPosition().y});
        })
        .AddTo(*this);
  } else {
    Engine::Log::Error("UIMoviePlayer: the video track controller has no director");
  }
  if (Canvas()) Canvas()->SetSortingOrder(SortingOrder);
}

void UIMoviePlayer::TakePlayer(const Engine::Ref<Engine::VideoPlayer>& player) {
  // Taking the same player again would be wasted work; a null or destroyed one leaves the current
  // player in place.
  if (!Alive(player) || player == _videoPlayer) return;
  _endReached.Dispose();
  _videoPlayer = player;
  auto* self = this;
  _endReached = player->LoopPointReached().Subscribe([self](Engine::VideoPlayer*) { self->EndReached(); }).AddTo(*this);
}

// The index moves on before the checks, so it counts ends even with no list to play. It starts at
// 0: with two clips the first end plays list[1], and the second makes it 2, which plays nothing.
void UIMoviePlayer::EndReached() {
  ++clipIndex;
  if (!Alive(_moviePlayerController) || !Alive(_videoPlayer)) return;
  const auto& list = _moviePlayerController->VideoClipUIContentDataList;
  if (clipIndex < 0 || static_cast<std::size_t>(clipIndex) >= list.size()) return;
  _videoPlayer->SetSource(Engine::VideoSource::Url);
  _videoPlayer->SetUrl(list[static_cast<std::size_t>(clipIndex)]->VideoFile.FilePath);
  _videoPlayer->Play();
}

std::string DoubleText(double value) {
  char buffer[64];
  // to_chars writes no terminator, so the string is built from the range. The shortest form of a
  // double needs at most 24 characters, well inside the 64.
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

void UIMoviePlayableInspector::Wake() {
  auto* self = this;
  ToolEvents::OnSelectVideoClipUIContent()
      .Subscribe([self](const ClipDataRef& data) { self->ShowClipTiming(data); })
      .AddTo(*this);
}

void UIMoviePlayableInspector::OnEnable() { Engine::Log::Info("on enable"); }

void UIMoviePlayableInspector::ShowClipTiming(const ClipDataRef& data) {
  Engine::Log::Info("show clip timing");
  // A null selection leaves the last clip and its texts in place.
  if (!data) return;
  _videoClipUIContentData = data;
  if (!Alive(_uiClipTiming)) return;
  _uiClipTiming->SetupStartText(DoubleText(data->Timing.StartTime));
  _uiClipTiming->SetupEndText(DoubleText(data->Timing.StopTime));
  _uiClipTiming->SetupDurationText(DoubleText(data->Timing.Duration));
}

void UIPlayableInspector::FirstFrame() {
  BaseUI::FirstFrame();
  auto* self = this;
  ToolEvents::OnSelectVideoClipUIContent()
      .Subscribe([self](const ClipDataRef& data) {
        auto& panel = self->_moviePlayerPlayableObject;
        if (!Alive(panel)) return;
        // Read before SetActive, after which it could no longer tell whether the inspector was
        // awake to hear this selection itself.
        const bool wasActive = panel->ActiveInHierarchy();
        panel->SetActive(true);
        // An inspector woken by this selection subscribed too late to hear it.
        if (!wasActive)
          if (auto inspector = panel->GetComponent<UIMoviePlayableInspector>()) inspector->ShowClipTiming(data);
      })
      .AddTo(*this);
  if (Canvas()) Canvas()->SetSortingOrder(SortingOrder);
}

}  // namespace Halfday::Editor
