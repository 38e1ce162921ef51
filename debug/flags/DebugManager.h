#pragma once
// The developer switches of the game and the input actions that open the debug canvases. The
// five flags are off unless scene data (or the debug screen) turns them on, and nothing stores
// them: every run starts from the scene's values. With no manager in a scene, the first
// Instance() makes one with every flag off and actions without bindings.
//
// The four actions get their handlers but stay disabled: only a developer build
// (HALFDAY_DEBUG_ACTIONS) enables them, through EnableDebugActions. The debug canvas and the
// achievement debug canvas exclude each other; the save-slot canvas is independent. A canvas
// that closed itself back into its pool still counts as open until the next press disposes it.
#include "core/singletons/MonoSingleton.h"
#include "core/ui/BaseUI.h"
#include "engine/input/InputActionField.h"
#include "engine/kernel/ComponentRegistry.h"
#include "engine/reactive/Subject.h"
#include "engine/reactive/Unit.h"

#include <memory>
#include <string_view>
#include <vector>

namespace Halfday {

class DebugManager : public MonoSingleton<DebugManager> {
  HALFDAY_COMPONENT(DebugManager, "Halfday::DebugManager")

 public:
  static void DescribeFields(Engine::FieldList<DebugManager>& f);

  // A request to open the debug list of every story timeline.
  static Engine::Subject<Engine::Unit>& OnShowVideoList();

  // Read as a current value when a flowchart node decides whether to show.
  Engine::ReactiveProperty<bool> ShowAllVideoInTimeline{false, "DebugManager.ShowAllVideoInTimeline"};
  bool EnableVideoPlayer = false;
  bool EnableCanPlayPreviousScenes = false;
  bool ForceLowRelationship = false;
  bool ForceEnableChoiceFeedback = false;

  void CloseUIDebug();
  void CloseUIAchievement();
  void CloseUISaveDebug();

  // The handlers of the four actions' "started" phase.
  void OnInputActionStart();
  void OnInputAchievementActionStart();
  void OnInputVirtualInputStart();
  void OnInputSaveDebugActionStart();

  // Developer builds and tests: the four actions listen from the next input update.
  void EnableDebugActions();

  // The open canvases (none when closed or destroyed).
  Engine::Ref<BaseUI> UIDebug() const { return Open(_uiDebug); }
  Engine::Ref<BaseUI> UIAchievement() const { return Open(_uiAchievement); }
  Engine::Ref<BaseUI> UISaveDebug() const { return Open(_uiSaveDebug); }

 protected:
  void Init() override;
  void OnDestroy() override;

 private:
  static Engine::Ref<BaseUI> Open(const std::weak_ptr<BaseUI>& screen);
  static void Close(std::weak_ptr<BaseUI>& screen);
  static void Toggle(std::weak_ptr<BaseUI>& screen, std::string_view canvasKey);
  void AddListener();

  std::vector<Engine::Ref<Engine::GameObject>> _UIVirtualMouseDebugObjects;
  Engine::Input::InputActionField _openDebugUIAction;
  Engine::Input::InputActionField _openDebugAchievementUIAction;
  Engine::Input::InputActionField _openVirtualInputAction;
  Engine::Input::InputActionField _openSaveDebugInputAction;
  std::weak_ptr<BaseUI> _uiDebug, _uiAchievement, _uiSaveDebug;
  struct Listener {
    Engine::Input::InputAction* Action = nullptr;
    int Id = 0;
  };
  std::vector<Listener> _listeners;
};

void RegisterDebugFlagsComponents();

}  // namespace Halfday
