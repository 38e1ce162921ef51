#pragma once
// The editor's hub: six streams made together on first use, living until the process ends.
// Publishing runs every current subscriber at once; subscribers bind their subscriptions to
// their component's lifetime. Main thread only.
#include "authoring/editor/EditorRecords.h"
#include "engine/reactive/Subject.h"
#include "engine/ui/EventInterfaces.h"
#include "engine/ui/Toggle.h"
#include "engine/video/VideoPlayer.h"

#include <utility>

namespace Halfday::Editor {

struct ToolEvents {
  using FileDrag = std::pair<VideoFileContentData, Engine::PointerEventData*>;
  // A press on a file item that may become a drag; the event is valid during delivery only.
  static Engine::Subject<FileDrag>& OnCreateVideoFileDrag();
  // A file dropped on the track.
  static Engine::Subject<VideoFileContentData>& OnCreateVideoUIContent();
  static Engine::Subject<Engine::Ref<Engine::VideoPlayer>>& OnCreateVideoPlayer();
  // A clip whose timing is known.
  static Engine::Subject<ClipDataRef>& OnCreateVideoClipUIContentData();
  static Engine::Subject<Engine::Ref<Engine::Toggle>>& OnCreateToggleUIContent();
  static Engine::Subject<ClipDataRef>& OnSelectVideoClipUIContent();
};

}  // namespace Halfday::Editor
