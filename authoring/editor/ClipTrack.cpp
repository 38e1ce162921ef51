/*
 * Turns video files into clip items on a track and keeps their timing in step with their layout. A
 * file event makes MovieTrackController create an item, which asks ThumbnailCreator for the file's
 * timing; OnTiming then sizes the item and publishes its clip record, which MoviePlayerController
 * appends to its list. From FirstFrame on, watches on the item's width and position write
 * duration, start and stop back into that record. Item and list share the record, so later edits
 * show in both.
 */
#include "authoring/editor/ClipTrack.h"

#include "authoring/editor/ThumbnailCreator.h"
#include "authoring/editor/ThumbnailImage.h"
#include "authoring/editor/ToolEvents.h"
#include "core/utils/GameStatic.h"
#include "core/utils/TimeUtils.h"
#include "engine/kernel/Log.h"
#include "engine/kernel/SceneData.h"
#include "engine/reactive/FrameSources.h"

#include <algorithm>

namespace Halfday::Editor {

float SecondsToTrackPixels(double seconds) {
  // At 600 pixels a minute, 90 seconds give 90 / 60 * 600 = 900 pixels.
  return static_cast<float>(seconds) / GameStatic::SecondPerMinute * GameStatic::TimebarWithPerMinute;
}

void AbstractToggleUIContent::OnCreate() { ToolEvents::OnCreateToggleUIContent().OnNext(_toggle); }

void VideoClipUIContent::SetupVideoFileContentData(VideoFileContentData data) {
  if (_detailTxt) _detailTxt->SetText(data.FileName);
  if (_thumbnail && data.Sprite) {
    if (auto rect = _thumbnail->GetComponent<Engine::RectTransform>())
      rect->SetSizeDelta({data.Sprite->Size().x, rect->SizeDelta().y});
    ShowThumbnail(*_thumbnail, data.Sprite);
    _thumbnail->SetPreserveAspect(true);
  }
  // The answer may come after the item is gone, so both callbacks hold it weakly and go on only if
  // it still locks and passes Alive.
  std::weak_ptr<Engine::Component> weak = shared_from_this();
  ThumbnailCreator::GetVideoInfo(
      data.FilePath,
      [weak, data](TimingInfo timing) {
        if (auto self = std::static_pointer_cast<VideoClipUIContent>(weak.lock()); self && Alive(self))
          self->OnTiming(data, timing);
      },
      [weak, name = data.FileName](const std::string& error) {
        auto self = std::static_pointer_cast<VideoClipUIContent>(weak.lock());
        if (!self || !Alive(self)) return;
        // Nothing is published on this path, so the file does not reach the movie list; the item
        // stays and shows the error.
        self->_failed = true;
        if (self->_detailTxt) self->_detailTxt->SetText(name + ": " + error);
      });
}

void VideoClipUIContent::OnTiming(const VideoFileContentData& data, TimingInfo timing) {
  // A 12-second file gives 12 / 60 * 600 = 120 pixels. The watches in FirstFrame turn width back
  // into seconds, so both must use the same scale.
  const float width = static_cast<float>(timing.Duration) / 60.0f * 600.0f;
  // _rectTransform is filled in FirstFrame; the lookup covers a timing that arrives before that.
  auto rect = _rectTransform ? _rectTransform : GetComponent<Engine::RectTransform>();
  if (_thumbnail)
    if (auto thumb = _thumbnail->GetComponent<Engine::RectTransform>())
      thumb->SetSizeDelta({width, thumb->SizeDelta().y});
  float x = 0;
  if (rect) {
    rect->SetSizeDelta({width, rect->SizeDelta().y});
    x = rect->AnchoredPosition().x;
  }
  // The start comes from where the item stands, at 10 pixels a second: x = 50 gives 5 seconds, and
  // a 12-second clip then stops at 17.
  timing.StartTime = TimeUtils::ConvertToSeconds(x / 10.0f);
  timing.StopTime = TimeUtils::ConvertToSeconds(timing.StartTime + timing.Duration);
  // A new record replaces the item's old one, so code that needs the current record must read the
  // member again and not keep an earlier pointer.
  _videoClipUIContentData = std::make_shared<VideoClipUIContentData>(data, timing);
  Engine::Log::Info("VideoClipUIContentData Halfday::Editor::VideoClipUIContentData");
  ToolEvents::OnCreateVideoClipUIContentData().OnNext(_videoClipUIContentData);
}

// Changes only the width; the duration follows through the width watch. A width of 30 with a delta
// of -50 ends at 0.
void VideoClipUIContent::OnResize(Engine::Vector2 delta) {
  auto rect = _rectTransform ? _rectTransform : GetComponent<Engine::RectTransform>();
  if (!rect) return;
  const Engine::Vector2 size = rect->SizeDelta();
  rect->SetSizeDelta({std::max(0.0f, size.x + delta.x), size.y});
}

void VideoClipUIContent::FirstFrame() {
  BaseUIContent::FirstFrame();
  _rectTransform = GetComponent<Engine::RectTransform>();
  auto* self = this;
  std::weak_ptr<Engine::Component> weak = weak_from_this();
  if (_toggle)
    _toggle->onValueChanged.AddListener(
        [weak](bool on) {
          auto item = std::static_pointer_cast<VideoClipUIContent>(weak.lock());
          // Only switching on selects. The record is read when the toggle changes, so this sends
          // the empty initial record if the timing has not arrived yet.
          if (on && item && Alive(item)) ToolEvents::OnSelectVideoClipUIContent().OnNext(item->_videoClipUIContentData);
        },
        "VideoClipUIContent.Select", weak_from_this());
  if (_dragableUIContent)
    _dragableUIContent->OnDragDelta.Subscribe([self](Engine::Vector2 delta) { self->OnResize(delta); }).AddTo(*this);
  if (_rectTransform) {
    // The watched functions hold the rect weakly and return 0 once it is gone, as they must return
    // some number.
    std::weak_ptr<Engine::RectTransform> rect = _rectTransform;
    Engine::ObserveEveryValueChanged([rect] {
      auto r = rect.lock();
      return r ? r->SizeDelta().x : 0.0f;
    })
        .Subscribe([self](float width) {
          // Fetched through self on each change, because OnTiming swaps the record. With the start
          // at 5, a width of 120 gives a duration of 12 and a stop of 17.
          auto& timing = self->_videoClipUIContentData->Timing;
          timing.Duration = TimeUtils::ConvertPositionToSeconds(width);
          timing.StopTime = TimeUtils::ConvertToSeconds(timing.Duration + timing.StartTime);
        })
        .AddTo(*this);
    Engine::ObserveEveryValueChanged([rect] {
      auto r = rect.lock();
      return r ? r->AnchoredPosition().x : 0.0f;
    })
        .Subscribe([self](float x) {
          auto& timing = self->_videoClipUIContentData->Timing;
          // Moving the item keeps its duration and shifts both ends: x = 80 with a duration of 12
          // gives start 8 and stop 20.
          timing.StartTime = TimeUtils::ConvertPositionToSeconds(x);
          timing.StopTime = TimeUtils::ConvertToSeconds(timing.StartTime + timing.Duration);
        })
        .AddTo(*this);
  }
  // Hands out the toggle last, when its listener is already in place.
  OnCreate();
}

void MovieTrackController::FirstFrame() {
  auto* self = this;
  ToolEvents::OnCreateVideoUIContent()
      .Subscribe([self](const VideoFileContentData& data) { self->CreateClip(data); })
      .AddTo(*this);
}

Engine::Ref<VideoClipUIContent> MovieTrackController::CreateClip(const VideoFileContentData& data) {
  // Loaded on the first clip and kept for later ones. A load that yields nothing leaves it null,
  // so the next clip tries again.
  if (!_template) _template = Engine::LoadTemplate(_videoClipUIContent.Key);
  if (!_template) return nullptr;
  // Without a content rect the item goes under this controller's own object.
  auto item = Engine::Instantiate(_template, _content ? _content->OwnerRef() : OwnerRef());
  auto clip = item->GetComponent<VideoClipUIContent>();
  if (!clip) {
    Engine::Log::Error("The clip item template '{}' has no VideoClipUIContent", _videoClipUIContent.Key);
    return nullptr;
  }
  clip->SetupVideoFileContentData(data);
  return clip;
}

void MoviePlayerController::FirstFrame() {
  auto* self = this;
  ToolEvents::OnCreateVideoClipUIContentData()
      .Subscribe([self](const ClipDataRef& data) { self->VideoClipUIContentDataList.push_back(data); })
      .AddTo(*this);
}

}  // namespace Halfday::Editor
