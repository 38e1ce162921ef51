#pragma once
// The clip track: a dropped file becomes a clip item whose width is its length at 10 pixels a
// second (GameStatic's 600 a minute) and whose position is its start; the item's watches keep
// its timing in step with both, rounded to the millisecond. The movie list keeps the clips in
// the order their timing became known.
#include "authoring/editor/EditorRecords.h"
#include "engine/reactive/Disposable.h"
#include "engine/reactive/Subject.h"
#include "engine/ui/EventInterfaces.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "screens/hud/SmallScreens.h"

#include <vector>

namespace Halfday::Editor {

// Pixels of track and seconds, by GameStatic's scale.
float SecondsToTrackPixels(double seconds);

// A list item with a toggle, which it hands to the overlay's toggle group when it starts.
class AbstractToggleUIContent : public BaseUIContent {
 public:
  Engine::Ref<Engine::Toggle> _toggle;
  void OnCreate();
  virtual void Select() {}

 protected:
  template <typename T>
  static void DescribeToggleFields(Engine::FieldList<T>& f) {
    f.Add("_toggle", &AbstractToggleUIContent::_toggle);
  }
};

// The resize handle: every drag event's delta (screen pixels) goes out on OnDragDelta.
class DragableUIContent : public Engine::Component,
                          public Engine::IDragHandler,
                          public Engine::IPointerDownHandler,
                          public Engine::IPointerUpHandler {
  HALFDAY_COMPONENT(DragableUIContent, "Halfday::Editor::DragableUIContent")

 public:
  Engine::Subject<Engine::Vector2> OnDragDelta{"DragableUIContent.OnDragDelta"};
  void OnDrag(Engine::PointerEventData& eventData) override { OnDragDelta.OnNext(eventData.delta); }
  void OnPointerDown(Engine::PointerEventData&) override {}
  void OnPointerUp(Engine::PointerEventData&) override {}
};

class VideoClipUIContent : public AbstractToggleUIContent {
  HALFDAY_COMPONENT(VideoClipUIContent, "Halfday::Editor::VideoClipUIContent")

 public:
  static void DescribeFields(Engine::FieldList<VideoClipUIContent>& f) {
    DescribeToggleFields(f);
    f.Add("_thumbnail", &VideoClipUIContent::_thumbnail);
    f.Add("_detailTxt", &VideoClipUIContent::_detailTxt);
    f.Add("_dragableUIContent", &VideoClipUIContent::_dragableUIContent);
  }

  Engine::Ref<Engine::Image> _thumbnail;
  Engine::Ref<Engine::Text> _detailTxt;
  Engine::Ref<DragableUIContent> _dragableUIContent;  // may be absent

  // Fills a new item and asks for the file's timing; a file that cannot be prepared shows its
  // error and is never published.
  void SetupVideoFileContentData(VideoFileContentData data);
  // Widens the item by the delta's x; the width never goes below 0.
  void OnResize(Engine::Vector2 delta);

  const ClipDataRef& Data() const { return _videoClipUIContentData; }
  bool Failed() const { return _failed; }

 protected:
  void FirstFrame() override;

 private:
  void OnTiming(const VideoFileContentData& data, TimingInfo timing);
  ClipDataRef _videoClipUIContentData = std::make_shared<VideoClipUIContentData>();
  Engine::Ref<Engine::RectTransform> _rectTransform;
  bool _failed = false;
};

class MovieTrackController : public Engine::Component {
  HALFDAY_COMPONENT(MovieTrackController, "Halfday::Editor::MovieTrackController")

 public:
  static void DescribeFields(Engine::FieldList<MovieTrackController>& f) {
    f.Add("_videoClipUIContent", &MovieTrackController::_videoClipUIContent);
    f.Add("_content", &MovieTrackController::_content);
  }

  Engine::AssetKey _videoClipUIContent;
  Engine::Ref<Engine::RectTransform> _content;

  Engine::Ref<VideoClipUIContent> CreateClip(const VideoFileContentData& data);

 protected:
  void FirstFrame() override;

 private:
  Engine::Ref<Engine::GameObject> _template;
};

class MoviePlayerController : public Engine::Component {
  HALFDAY_COMPONENT(MoviePlayerController, "Halfday::Editor::MoviePlayerController")

 public:
  std::vector<ClipDataRef> VideoClipUIContentDataList;

 protected:
  void FirstFrame() override;
};

}  // namespace Halfday::Editor
