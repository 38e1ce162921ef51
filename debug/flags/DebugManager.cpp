/*
 * Connects four input actions to handlers that open or close pooled debug screens and switch a
 * list of overlay objects. AddListener subscribes the handlers during Init, and OnDestroy removes
 * them by the ids kept in _listeners. Screens are held through weak pointers, so both Toggle and
 * Close first ask Open whether one still exists.
 */
#include "debug/flags/DebugManager.h"

#include "core/keys/CanvasKeys.h"
#include "core/pools/ObjectPoolManager.h"
#include "engine/kernel/Log.h"

#include <string>

namespace Halfday {

using Engine::Alive;
using Engine::Ref;

void DebugManager::DescribeFields(Engine::FieldList<DebugManager>& f) {
  f.Add("_UIVirtualMouseDebugObjects", &DebugManager::_UIVirtualMouseDebugObjects)
      .Add("_openDebugUIAction", &DebugManager::_openDebugUIAction)
      .Add("_openDebugAchievementUIAction", &DebugManager::_openDebugAchievementUIAction)
      .Add("_openVirtualInputAction", &DebugManager::_openVirtualInputAction)
      .Add("_openSaveDebugInputAction", &DebugManager::_openSaveDebugInputAction)
      .AddProperty<bool>(
          "ShowAllVideoInTimeline", [](const DebugManager& m) { return m.ShowAllVideoInTimeline.Value(); },
          [](DebugManager& m, bool value) { m.ShowAllVideoInTimeline.SetValue(value); })
      .Add("EnableVideoPlayer", &DebugManager::EnableVideoPlayer)
      .Add("EnableCanPlayPreviousScenes", &DebugManager::EnableCanPlayPreviousScenes)
      .Add("ForceLowRelationship", &DebugManager::ForceLowRelationship)
      .Add("ForceEnableChoiceFeedback", &DebugManager::ForceEnableChoiceFeedback);
}

Engine::Subject<Engine::Unit>& DebugManager::OnShowVideoList() {
  // Built on the first call and shared by the whole process, so a subscriber needs no DebugManager
  // instance.
  static Engine::Subject<Engine::Unit> stream{"DebugManager.OnShowVideoList"};
  return stream;
}

void DebugManager::Init() {
  MonoSingleton::Init();
  AddListener();
#ifdef HALFDAY_DEBUG_ACTIONS
  EnableDebugActions();
#endif
}

void DebugManager::AddListener() {
  const std::pair<Engine::Input::InputActionField*, void (DebugManager::*)()> handlers[] = {
      {&_openDebugUIAction, &DebugManager::OnInputActionStart},
      {&_openDebugAchievementUIAction, &DebugManager::OnInputAchievementActionStart},
      {&_openVirtualInputAction, &DebugManager::OnInputVirtualInputStart},
      {&_openSaveDebugInputAction, &DebugManager::OnInputSaveDebugActionStart}};
  std::weak_ptr<DebugManager> weak = std::static_pointer_cast<DebugManager>(shared_from_this());
  for (auto [field, handler] : handlers) {
    Engine::Input::InputAction* action = field->Action();
    // A field without an action gets no listener, and so no entry for OnDestroy to remove.
    if (!action) continue;
    const int id = action->Started.Add([weak, method = handler](const Engine::Input::ActionContext&) {
      // The weak pointer keeps the callback from prolonging the manager's life; a press after its
      // destruction does nothing.
      if (auto self = weak.lock(); Alive(self)) ((*self).*method)();
    });
    _listeners.push_back({action, id});
  }
}

void DebugManager::OnDestroy() {
  for (Listener& l : _listeners) l.Action->Started.Remove(l.Id);
  _listeners.clear();
}

void DebugManager::EnableDebugActions() {
  for (auto* field :
       {&_openDebugUIAction, &_openDebugAchievementUIAction, &_openVirtualInputAction, &_openSaveDebugInputAction})
    if (field->Action()) field->Enable();
}

Ref<BaseUI> DebugManager::Open(const std::weak_ptr<BaseUI>& screen) {
  Ref<BaseUI> open = screen.lock();
  // An object can still be referenced after the engine has destroyed it, so a successful lock
  // alone is not enough.
  return Alive(open) ? open : nullptr;
}

void DebugManager::Close(std::weak_ptr<BaseUI>& screen) {
  if (Ref<BaseUI> open = Open(screen)) open->Dispose();
  // Cleared even when nothing was alive to dispose, so a stale pointer does not linger.
  screen.reset();
}

void DebugManager::Toggle(std::weak_ptr<BaseUI>& screen, std::string_view canvasKey) {
  if (Open(screen)) {
    Close(screen);
    return;
  }
  Ref<Engine::GameObject> object = ObjectPoolManager::Instance()->Get(std::string(canvasKey), RootName::UI);
  if (!object) return;  // the pool manager logged the missing key
  Ref<BaseUI> taken = object->GetComponent<BaseUI>();
  if (!taken) {
    Engine::Log::Error("DebugManager: the pooled {} carries no screen; returned to its pool", canvasKey);
    // The object cannot be tracked without a BaseUI, so it goes straight back; screen stays empty
    // and the next press tries the pool again.
    ObjectPoolManager::Instance()->ReturnToPool(object);
    return;
  }
  screen = taken;
}

void DebugManager::CloseUIDebug() { Close(_uiDebug); }
void DebugManager::CloseUIAchievement() { Close(_uiAchievement); }
void DebugManager::CloseUISaveDebug() { Close(_uiSaveDebug); }

void DebugManager::OnInputActionStart() {
  // Only the other canvas is closed here. This one is left to Toggle, which must still find it
  // open in order to close it.
  CloseUIAchievement();
  Toggle(_uiDebug, CanvasKeys::UI_DEBUG);
}

void DebugManager::OnInputAchievementActionStart() {
  CloseUIDebug();
  Toggle(_uiAchievement, CanvasKeys::UI_ACHIEVEMENT_DEBUG);
}

void DebugManager::OnInputSaveDebugActionStart() { Toggle(_uiSaveDebug, CanvasKeys::UI_SAVE_DEBUG); }

void DebugManager::OnInputVirtualInputStart() {
  // Each overlay flips from its own state, so a mixed pair of on and off becomes off and on.
  for (const Ref<Engine::GameObject>& overlay : _UIVirtualMouseDebugObjects)
    if (Alive(overlay)) overlay->SetActive(!overlay->ActiveSelf());
}

void RegisterDebugFlagsComponents() { Engine::ComponentRegistry::Global().Register<DebugManager>(); }

}  // namespace Halfday
