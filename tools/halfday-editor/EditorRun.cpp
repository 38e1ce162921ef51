/*
 * Prepares the shared state an editor session needs and takes it down again. The constructor
 * registers the component types, hands over the camera and fills in the shared video scene; Open
 * then loads the editor's scene, and the destructor clears what was set.
 */
#include "tools/halfday-editor/EditorRun.h"

#include "authoring/editor/EditorRegistration.h"
#include "authoring/editor/RenderTextureResource.h"
#include "authoring/editor/ThumbnailCreator.h"
#include "engine/ui/UISystem.h"
#include "story/playback/VideoPlayableAsset.h"

namespace Tools {

EditorRun::EditorRun(Engine::VideoCamera* camera) {
  Halfday::Editor::RegisterEditorComponents();
  _startup.SetVideoCamera(camera);
  auto& scene = Halfday::VideoPlayableAsset::Scene();
  scene.TextureRenderer = Engine::UISystem::Current() ? Engine::UISystem::Current()->GetRenderer() : nullptr;
  // Only the editor's render texture is known by name; other names give 0.
  scene.FindTexture = [](const std::string& name) -> Engine::TextureId {
    return name == Halfday::Editor::VideoRenderTextureName ? Halfday::Editor::ThumbnailCreator::RenderTexture() : 0;
  };
}

EditorRun::~EditorRun() {
  auto& scene = Halfday::VideoPlayableAsset::Scene();
  scene.TextureRenderer = nullptr;
  scene.FindTexture = nullptr;
}

bool EditorRun::Open() { return _startup.LoadScene(SceneName); }

}  // namespace Tools
