/*
 * Prepares a run for its first scene and then loads it. The constructor builds the mixer, the
 * content system and the built-in resources, registers the component types and tells the story's
 * clips where their videos lie; LoadScene comes after that, because scene data can only place
 * registered types. SetVideoCamera links the clips to the window through the state behind
 * VideoPlayableAsset::Scene(), which is shared and not owned by GameStartup, so the destructor
 * unlinks it again.
 */
#include "app/GameStartup.h"

#include "authoring/common/TimelineTools.h"
#include "authoring/nodes/NodeToolsRegistration.h"
#include "content/bundles/BundleComponents.h"
#include "content/downloaders/Downloader.h"
#include "content/keyloader/KeyLoaderComponents.h"
#include "content/loader/AssetLoaderHandle.h"
#include "content/maintenance/DownloadDependencies.h"
#include "core/game/GameManager.h"
#include "core/loadinglayer/LoadingLayerComponents.h"
#include "core/persistence/PersistentDataCenter.h"
#include "core/pools/AssetToPoolManager.h"
#include "core/pools/ObjectPoolManager.h"
#include "core/preload/PreloadScene.h"
#include "core/sceneflow/SceneFlow.h"
#include "core/sound/AudioListener.h"
#include "core/sound/SoundManager.h"
#include "core/ui/UIFocusAnimation.h"
#include "core/uihelpers/UIHelperComponents.h"
#include "core/settings/SettingsHolders.h"
#include "core/utils/UtilityComponents.h"
#include "debug/diagnostics/DiagnosticsComponents.h"
#include "debug/firstperson/FirstPersonComponents.h"
#include "debug/flags/DebugManager.h"
#include "debug/graphdemos/GraphDemosRegistration.h"
#include "debug/harnesses/HarnessComponents.h"
#include "debug/inputcanvases/InputCanvasComponents.h"
#include "debug/panels/UIAchievementDebugController.h"
#include "debug/saveslots/GameDebugModel.h"
#include "debug/showall/UIShowAllUI.h"
#include "debug/testscenes/TestSceneComponents.h"
#include "debug/videolist/VideoListView.h"
#include "devices/input/InputComponents.h"
#include "devices/prototypes/PrototypeComponents.h"
#include "devices/settings/CameraManager.h"
#include "devices/survey/SurveyDeviceComponents.h"
#include "devices/xr/XRComponents.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/content/RenderTextureResource.h"
#include "engine/kernel/Log.h"
#include "engine/kernel/Runtime.h"
#include "engine/kernel/SceneData.h"
#include "engine/localization/LocalizeComponents.h"
#include "engine/physics/Colliders.h"
#include "engine/timeline/TimelineDirector.h"
#include "engine/ui/RenderTextures.h"
#include "engine/ui/UIComponents.h"
#include "engine/video/VideoCamera.h"
#include "flowchart/graph/GraphRegistration.h"
#include "flowchart/nodes/NodeRegistration.h"
#include "flowchart/tables/TableRegistration.h"
#include "flowchart/timeline/TimelineRegistration.h"
#include "flowchart/story/StoryRegistration.h"
#include "screens/autohide/TapChecker.h"
#include "screens/choicefeedback/UIChoiceFeedbackPopup.h"
#include "screens/dialogue/UISendMessage.h"
#include "screens/frontend/FrontEndRegistration.h"
#include "screens/gameend/UIGameEnd.h"
#include "screens/hud/SmallScreens.h"
#include "screens/loading/UISceneLoader.h"
#include "screens/mainmenu/MainMenuScene.h"
#include "screens/map/UIDaySelector.h"
#include "screens/opentimeline/UIOpenTimeline.h"
#include "screens/popups/Popup.h"
#include "screens/result/UIGameResult.h"
#include "screens/settings/UISettings.h"
#include "screens/survey/SurveyVRPrefab.h"
#include "screens/videoplayer/UIVideoPlayer.h"
#include "story/flow/FlowComponents.h"
#include "story/flow/UIObserverEvent.h"
#include "story/gameplay/GameplayScene.h"
#include "story/inventory/PlayerInventory.h"
#include "story/playback/PlaybackRegistration.h"
#include "story/playback/VideoPlayableAsset.h"
#include "story/conditions/ConditionDialogueResponse.h"
#include "story/scenes/SceneRegistration.h"
#include "story/signals/GameSignal.h"
#include "story/starter/StarterScene.h"
#include "story/state/StoryStateComponents.h"
#include "story/inventory/POCInventorySystem.h"
#include "story/subtitles/SubtitleRegistration.h"
#include "story/survey/SurveyWatchedManager.h"
#include "story/timelinescene/GameTimelineScene.h"
#include "story/tracks/DialogControlTrack.h"

namespace Halfday {

// A component type that scene data places has to be reached from here, through its module's
// function or through a Register call at the end. The functions called here must bear being
// repeated: main registers the interface components itself before it makes a GameStartup, whose
// constructor then comes through here and registers them a second time.
void RegisterGameComponentTypes() {
  Engine::RegisterUIComponents();
  Engine::RegisterAudioComponents();
  Engine::RegisterTimelineComponents();
  Engine::RegisterPhysicsComponents();
  RegisterUtilityComponents();
  RegisterUIHelperComponents();
  RegisterScreenHelperComponents();
  RegisterLoadingLayerComponents();
  RegisterBundleComponents();
  RegisterKeyLoaderComponents();
  RegisterDownloaderComponents();
  RegisterPersistenceComponents();
  RegisterSettingsComponents();
  RegisterGameComponents();
  RegisterDeviceComponents();
  RegisterPreloadComponents();
  RegisterLoadingScreenComponents();
  RegisterPopupComponents();
  RegisterAutoHideComponents();
  RegisterStarterComponents();
  RegisterStoryStateComponents();
  RegisterStoryFlowComponents();
  RegisterStoryTrackTypes();
  RegisterPlaybackTypes();
  RegisterResultScreenComponents();
  RegisterMapScreenComponents();
  RegisterGameEndScreenComponents();
  RegisterHudScreenComponents();
  RegisterDialogueScreenComponents();
  RegisterShowAllDebugComponents();
  RegisterDiagnosticsComponents();
  RegisterTestSceneComponents();
  RegisterInputCanvasComponents();
  RegisterHarnessComponents();
  RegisterMainMenuComponents();
  RegisterFrontEndScreenComponents();
  RegisterScreenOpenerComponents();
  RegisterVideoPlayerScreenComponents();
  RegisterSettingsScreenComponents();
  RegisterOpenTimelineComponents();
  RegisterFlowchartGraphComponents();
  RegisterGraphDemoComponents();
  RegisterFlowchartNodeComponents();
  RegisterFlowchartTableComponents();
  RegisterAuthoringComponents();
  RegisterNodeToolComponents();
  RegisterFlowchartTimelineComponents();
  RegisterFlowchartStoryComponents();
  RegisterGameTimelineSceneComponents();
  Engine::Localization::RegisterLocalizationComponents();
  RegisterSignalComponents();
  RegisterSubtitleComponents();
  RegisterInventoryComponents();
  RegisterPOCInventoryComponents();
  RegisterGameplaySceneComponents();
  RegisterSideSceneComponents();
  RegisterInputComponents();
  RegisterDebugFlagsComponents();
  RegisterDebugPanelComponents();
  RegisterDebugSaveSlotComponents();
  RegisterVideoListComponents();
  RegisterConditionComponents();
  RegisterChoiceFeedbackComponents();
  RegisterSurveyStoryComponents();
  RegisterSurveyDeviceComponents();
  RegisterSurveyScreenComponents();
  RegisterXRComponents();
  RegisterDevicePrototypeComponents();
  RegisterFirstPersonComponents();
  // Modules without a registration function of their own yet.
  auto& registry = Engine::ComponentRegistry::Global();
  // These go straight into the global registry, which does not belong to a GameStartup, so nothing
  // is taken out of it when one is destroyed. A module that gains a registration function should
  // move its types from here into that function.
  registry.Register<SceneFlow>();
  registry.Register<AssetLoaderHandle>();
  registry.Register<AssetToPoolManager>();
  registry.Register<ObjectPoolManager>();
  registry.Register<DownloadDependencies>();
  registry.Register<SoundManager>();
  registry.Register<AudioListener>();
}

// The members are built in the order the class declares them and destroyed in the reverse order.
// Content() and Mixer() hand out references to what they own, so whatever keeps one has to go
// before the GameStartup does; main sees to that by declaring its audio outputs after it.
GameStartup::GameStartup(Engine::Content::ContentOptions content, std::filesystem::path resources)
    : _mixer(Engine::AudioMixer::CreateGameMixer()),
      _content(std::make_unique<Engine::Content::ContentSystem>(std::move(content))),
      _resources(std::make_unique<Engine::Content::BuiltinResources>(std::move(resources))) {
  // Both steps of this body have to be over before LoadScene: the types so that the scene's
  // components can be made, the data folder so that relative video URLs resolve once clips play.
  // Without a current runtime there is no data path to take, and DataFolder stays as it was.
  RegisterGameComponentTypes();
  // The clips' video URLs are relative to the data folder, where the packs unpack.
  if (Engine::Runtime::HasCurrent()) VideoPlayableAsset::Scene().DataFolder = Engine::Runtime::Current().App().DataPath();
}

// The shared clip state outlives this object and would go on pointing at the camera and its
// renderer. This works because the backend that owns the camera is destroyed later than the
// start-up.
GameStartup::~GameStartup() { SetVideoCamera(nullptr); }

// Call it again to switch cameras, or with null to unlink the clips; each call replaces the
// camera, the renderer and the texture lookup together, so the three always belong to the same
// backend.
void GameStartup::SetVideoCamera(Engine::VideoCamera* camera) {
  auto& scene = VideoPlayableAsset::Scene();
  scene.MainCamera = camera;
  // A clip naming a render texture (the 360 view's sky) draws into the one of that name, at
  // the size its built-in resource gives, made through the camera: the renderer the interface,
  // and so the sky, draws through.
  Engine::Renderer* renderer = camera;
  scene.TextureRenderer = renderer;
  // Dropped before the null check, so that unlinking also removes the earlier lookup, which holds
  // a plain pointer to its renderer.
  scene.FindTexture = nullptr;
  if (!renderer) return;
  // The renderer is captured by value as a plain pointer, so the lookup can be used only while
  // that renderer lives. The size is read when a clip asks for a texture and not when the camera
  // is set, so a bad resource shows up at that clip.
  scene.FindTexture = [renderer](const std::string& name) -> Engine::TextureId {
    std::string error;
    auto size = Engine::Content::LoadRenderTextureSize(name, &error);
    // A resource without a readable size is logged with its reason and gives id 0 in place of a
    // texture; no exception is thrown here.
    if (!size) {
      Engine::Log::Error("Render texture '{}': {}", name, error);
      return 0;
    }
    return Engine::RenderTextures::Acquire(*renderer, name, size->Width, size->Height);
  };
}

// The caller learns only success or failure, and the log names the scene. Nothing is tried in its
// place: main ends the program with status 1 on false.
bool GameStartup::LoadScene(const std::string& name) {
  if (Engine::LoadSceneFromAssets(name, Engine::LoadSceneMode::Single).IsValid()) return true;
  Engine::Log::Error("The scene '{}' could not be loaded", name);
  return false;
}

}  // namespace Halfday
