/*
 * Connects the debug canvas's toggles, tabs and scene jump to the running game. FirstFrame first
 * copies DebugManager's flags into the toggles and then lets Mirror watch them, after which data
 * flows from toggle to flag. That order matters: the first state observed should already agree
 * with its flag. Tabs arrive at OpenPanel through DebugPanelTab, while MoveScene writes to the
 * story store and then has GamePlayManager pick the actor.
 */
#include "debug/panels/UIDebugController.h"

#include "debug/flags/DebugManager.h"
#include "engine/kernel/Log.h"
#include "engine/reactive/FrameSources.h"
#include "story/state/GameState.h"
#include "story/state/StoryStore.h"

namespace Halfday {

using Engine::Alive;
namespace Log = Engine::Log;

namespace {
const char* BoolText(bool value) { return value ? "True" : "False"; }
}  // namespace

void UIDebugController::DescribeFields(Engine::FieldList<UIDebugController>& f) {
  f.Add("_isDayToggle", &UIDebugController::_isDayToggle)
      .Add("_characterDropdown", &UIDebugController::_characterDropdown)
      .Add("_showAllVideoToggle", &UIDebugController::_showAllVideoToggle)
      .Add("_enableVideoPlayerToggle", &UIDebugController::_enableVideoPlayerToggle)
      .Add("_canPlayPreviousScenesToggle", &UIDebugController::_canPlayPreviousScenesToggle)
      .Add("_forceEnableChoiceFeedbackToggle", &UIDebugController::_forceEnableChoiceFeedbackToggle)
      .Add("_panelList", &UIDebugController::_panelList)
      .Add("_inputMoveScene", &UIDebugController::_inputMoveScene);
  f.AddOperation("MoveScene", &UIDebugController::MoveScene);
  f.AddOperation("ShowAllVideoInTimeline", &UIDebugController::ShowAllVideoInTimeline);
}

// UIDebug is expected on the same object; it supplies the canvas that FirstFrame sorts. Without it
// the sorting is left alone and the toggles are still set up.
void UIDebugController::Wake() { _uiDebug = Owner().GetComponent<UIDebug>(); }

void UIDebugController::FirstFrame() {
  if (Alive(_uiDebug) && Alive(_uiDebug->Canvas())) {
    _uiDebug->Canvas()->SetOverrideSorting(true);
    _uiDebug->Canvas()->SetSortingOrder(SortingOrder);
  }
  Engine::Ref<DebugManager> flags = DebugManager::Instance();
  // This toggle and the choice-feedback one are set through the ordinary setter, the two between
  // them without notifying their listeners.
  if (Alive(_showAllVideoToggle)) _showAllVideoToggle->SetIsOn(flags->ShowAllVideoInTimeline.Value());
  if (Alive(_enableVideoPlayerToggle)) _enableVideoPlayerToggle->SetIsOnWithoutNotify(flags->EnableVideoPlayer);
  if (Alive(_canPlayPreviousScenesToggle))
    _canPlayPreviousScenesToggle->SetIsOnWithoutNotify(flags->EnableCanPlayPreviousScenes);
  if (Alive(_forceEnableChoiceFeedbackToggle))
    _forceEnableChoiceFeedbackToggle->SetIsOn(flags->ForceEnableChoiceFeedback);

  // The flags are read through the manager at each change: it may have been made again meanwhile.
  Mirror(_showAllVideoToggle, [](bool on) { DebugManager::Instance()->ShowAllVideoInTimeline.SetValue(on); });
  Mirror(_enableVideoPlayerToggle, [](bool on) {
    DebugManager::Instance()->EnableVideoPlayer = on;
    Log::Info("EnableVideoPlayer {}", BoolText(on));
  });
  Mirror(_canPlayPreviousScenesToggle, [](bool on) {
    DebugManager::Instance()->EnableCanPlayPreviousScenes = on;
    Log::Info("PlayPreviousScenes {}", BoolText(on));
  });
  Mirror(_forceEnableChoiceFeedbackToggle, [](bool on) {
    DebugManager::Instance()->ForceEnableChoiceFeedback = on;
    Log::Info("ForceEnableChoiceFeedback {}", BoolText(on));
  });
}

// The toggle's state is polled instead of its change event being used, so a change made without
// notification reaches the flag as well.
void UIDebugController::Mirror(const Engine::Ref<Engine::Toggle>& toggle, std::function<void(bool)> write) {
  if (!Alive(toggle)) return;
  // The watcher holds the toggle weakly and so does not prolong its life; a toggle that is gone
  // reads as off.
  std::weak_ptr<Engine::Toggle> weak = toggle;
  Engine::ObserveEveryValueChanged([weak] {
    auto t = weak.lock();
    return Alive(t) && t->IsOn();
  })
      .Subscribe(std::move(write))
      .AddTo(*this);
}

void UIDebugController::OpenPanel(int index) {
  for (const auto& panel : _panelList)
    if (Alive(panel)) panel->SetActive(false);
  // Checked only after the loop has switched everything off, which is why a bad index leaves no
  // panel on. With three panels, index 1 shows the second, while 3 or -1 logs the warning.
  if (index < 0 || index >= static_cast<int>(_panelList.size())) {
    Log::Warning("UIDebugController: no panel {} among {}", index, _panelList.size());
    return;
  }
  if (Alive(_panelList[index])) _panelList[index]->SetActive(true);
}

void UIDebugController::ShowAllVideoInTimeline() { DebugManager::OnShowVideoList().OnNext(Engine::Unit{}); }

void UIDebugController::MoveScene() {
  if (!StoryStore::System() || !Alive(_inputMoveScene) || _inputMoveScene->GetText().empty()) return;
  const std::string scene = _inputMoveScene->GetText();
  // Without a live toggle the jump counts as night.
  const bool isDay = Alive(_isDayToggle) && _isDayToggle->IsOn();
  std::string actor;
  if (Alive(_characterDropdown)) {
    const auto& options = _characterDropdown->options;
    const int chosen = _characterDropdown->Value();
    // A dropdown value outside the options leaves the actor empty, and the check further down then
    // stops the jump.
    if (chosen >= 0 && chosen < static_cast<int>(options.size())) actor = options[chosen];
  }
  // Written before the actor is checked, so IsDay changes even when the jump ends for want of a
  // character.
  StoryStore::SetVariable("IsDay", isDay);
  Log::Info("scenename {}", scene);
  Log::Info("isDay {}", BoolText(isDay));
  Log::Info("name {}", actor);
  if (actor.empty()) {
    Log::Error("UIDebugController: no character selected; \"{}\" is not played", scene);
    return;
  }
  // The scene has to be in the actor's field before SelectActor runs, since the pick itself is
  // given only the actor's name. With the day toggle on it goes to DayNode, and NightNode stays as
  // it was.
  StoryStore::SetActorField(actor, isDay ? "DayNode" : "NightNode", Engine::LuaValue(scene));
  // The task is not awaited, so MoveScene may return before the pick has finished.
  GamePlayManager::Instance()->SelectActor(actor).Forget();
}

// The index is passed on unchecked because OpenPanel does the range check; a tab without a live
// controller does nothing.
void DebugPanelTab::Open() {
  if (Alive(_controller)) _controller->OpenPanel(_index);
}

}  // namespace Halfday
