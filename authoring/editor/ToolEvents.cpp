/*
 * Gives access to the editor's event streams, which sit together in one function-local static. The
 * first call to any accessor constructs the whole set, and later calls return references to the
 * same objects.
 */
#include "authoring/editor/ToolEvents.h"

namespace Halfday::Editor {

namespace {
// Each string repeats the name of the accessor that returns the stream, so rename both together.
struct Streams {
  Engine::Subject<ToolEvents::FileDrag> fileDrag{"ToolEvents.OnCreateVideoFileDrag"};
  Engine::Subject<VideoFileContentData> videoUIContent{"ToolEvents.OnCreateVideoUIContent"};
  Engine::Subject<Engine::Ref<Engine::VideoPlayer>> videoPlayer{"ToolEvents.OnCreateVideoPlayer"};
  Engine::Subject<ClipDataRef> clipData{"ToolEvents.OnCreateVideoClipUIContentData"};
  Engine::Subject<Engine::Ref<Engine::Toggle>> toggle{"ToolEvents.OnCreateToggleUIContent"};
  Engine::Subject<ClipDataRef> select{"ToolEvents.OnSelectVideoClipUIContent"};
};
// One set for the process, not one per Runtime, so a subscription outlives a Runtime unless it is
// disposed.
Streams& All() {
  static Streams streams;
  return streams;
}
}  // namespace

Engine::Subject<ToolEvents::FileDrag>& ToolEvents::OnCreateVideoFileDrag() { return All().fileDrag; }
Engine::Subject<VideoFileContentData>& ToolEvents::OnCreateVideoUIContent() { return All().videoUIContent; }
Engine::Subject<Engine::Ref<Engine::VideoPlayer>>& ToolEvents::OnCreateVideoPlayer() { return All().videoPlayer; }
Engine::Subject<ClipDataRef>& ToolEvents::OnCreateVideoClipUIContentData() { return All().clipData; }
Engine::Subject<Engine::Ref<Engine::Toggle>>& ToolEvents::OnCreateToggleUIContent() { return All().toggle; }
Engine::Subject<ClipDataRef>& ToolEvents::OnSelectVideoClipUIContent() { return All().select; }

}  // namespace Halfday::Editor
