/*
 * Hands the engine's global component registry the types of the timeline editor's screens,
 * controllers, drag ghost and clip items in one call, keeping no state of its own.
 */
#include "authoring/editor/EditorRegistration.h"

#include "authoring/editor/ClipTrack.h"
#include "authoring/editor/FileDragOverlay.h"
#include "authoring/editor/PlayerScreens.h"
#include "authoring/editor/ProjectFilesScreen.h"
#include "authoring/editor/RunTimeTimeline.h"
#include "authoring/editor/TimeBar.h"

namespace Halfday::Editor {

// The list is kept by hand: a new editor component that scene data is to name needs its own
// Register line here, besides its HALFDAY_COMPONENT declaration and its include above.
void RegisterEditorComponents() {
  auto& registry = Engine::ComponentRegistry::Global();
  registry.Register<UIProjectFiles>();
  registry.Register<VideoFileUIContent>();
  registry.Register<UIOverlay>();
  registry.Register<UIVideoFileDrag>();
  registry.Register<VideoClipUIContent>();
  registry.Register<DragableUIContent>();
  registry.Register<MovieTrackController>();
  registry.Register<MoviePlayerController>();
  registry.Register<VideoTrackController>();
  registry.Register<TimelineSystem>();
  registry.Register<TimeBarController>();
  registry.Register<TimebarUIContent>();
  registry.Register<ToolsController>();
  registry.Register<UIMainTool>();
  registry.Register<UIMainToolController>();
  registry.Register<UIMoviePlayer>();
  registry.Register<UIPlayableInspector>();
  registry.Register<UIMoviePlayableInspector>();
  registry.Register<UIClipTiming>();
}

}  // namespace Halfday::Editor
