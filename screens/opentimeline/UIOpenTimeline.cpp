/*
 * Switches the game between its two flowchart modes by publishing on the GamePlayEvents streams.
 * Open works in a fixed order: end the old wait, close what is open, hide the buttons, subscribe
 * to the load report, publish the open. Each report that arrives during the wait starts an
 * EnableGameObject routine, whose handle is kept in _returns so that EndPendingWait can stop it.
 * The subscriptions in _disposables are separate and last from enable to disable.
 */
#include "screens/opentimeline/UIOpenTimeline.h"

#include "core/events/GamePlayEvents.h"
#include "engine/kernel/Log.h"
#include "screens/autohide/AutoHideCanvas.h"

namespace Halfday {

void UIOpenTimeline::OpenTimelineMode() { Open(Mode::Timeline); }

void UIOpenTimeline::OpenStoryMode() { Open(Mode::Story); }

void UIOpenTimeline::Open(Mode mode) {
  // Goes first, so a load report or a delayed return left from the previous press cannot act
  // during the close below.
  EndPendingWait();
  // Every open panel leaves first; its close brings both buttons back, so they go off after it.
  GamePlayEvents::OnBackTimeline().OnNext(Engine::Unit{});
  ShowButtons(false, false);
  // The wait starts before the open: a panel may report loaded inside it (the story screen
  // reports as it is enabled). Closed by the close above, the overlay waits for nothing.
  if (IsActiveAndEnabled()) {
    // Names the button to bring back, so it is the opposite of the mode: for Mode::Story it is
    // true, and EnableGameObject(true, false) shows only the play-through button.
    const bool timeline = mode == Mode::Story;
    _disposablesGPE = GamePlayEvents::OnTimelineLoadComplete()
                          .Subscribe([this, timeline](Engine::Unit) {
                            // The subscription does not end with its first report, so finished
                            // handles are dropped here to keep the list from growing.
                            std::erase_if(_returns, [](const Engine::RoutineHandle& h) { return !h.IsRunning(); });
                            _returns.push_back(StartRoutine(EnableGameObject(timeline, !timeline)));
                          })
                          .AddTo(*this);
  }
  if (mode == Mode::Timeline) GamePlayEvents::OnOpenGameTimeline().OnNext(Engine::Unit{});
  else GamePlayEvents::OnOpenGameStory().OnNext(Engine::Unit{});
}

Engine::Routine UIOpenTimeline::EnableGameObject(bool timeline, bool story) {
  // The button objects are checked after the wait, since they may be destroyed during it.
  co_await Engine::WaitForSeconds{ReturnDelaySeconds};
  // Only switches on: the other button stays as it is.
  if (timeline && Engine::Alive(_timelineObject)) _timelineObject->SetActive(true);
  if (story && Engine::Alive(_storyObject)) _storyObject->SetActive(true);
}

void UIOpenTimeline::ShowButtons(bool timeline, bool story) {
  if (Engine::Alive(_timelineObject)) _timelineObject->SetActive(timeline);
  if (Engine::Alive(_storyObject)) _storyObject->SetActive(story);
}

void UIOpenTimeline::EndPendingWait() {
  _disposablesGPE.Dispose();
  _disposablesGPE = {};
  for (auto& handle : _returns) StopRoutine(handle);
  _returns.clear();
}

void UIOpenTimeline::OnEnable() {
  BaseUI::OnEnable();
  // A missing button is reported but does not stop the overlay, because ShowButtons and
  // EnableGameObject check each object before using it.
  if (!Engine::Alive(_timelineObject) || !Engine::Alive(_storyObject))
    Engine::Log::Error("UIOpenTimeline '{}': a button object is not set (play-through {}, story {})", Owner().Name(),
                       Engine::Alive(_timelineObject), Engine::Alive(_storyObject));
  AddListener();
}

void UIOpenTimeline::OnDisable() {
  _disposables.Clear();
  EndPendingWait();
}

void UIOpenTimeline::AddListener() {
  _disposables.Add(GamePlayEvents::OnForceShow()
                       .Subscribe([this](Engine::Unit) {
                         // Looked up at each event; an overlay without an AutoHideCanvas ignores
                         // it.
                         if (auto autoHide = GetComponent<AutoHideCanvas>()) {
                           autoHide->RemoveHideObservable();
                           autoHide->SetEnabled(false);
                         }
                       })
                       .AddTo(*this));
  _disposables.Add(GamePlayEvents::OnAutoHideActive()
                       .Subscribe([this](Engine::Unit) {
                         if (auto autoHide = GetComponent<AutoHideCanvas>()) {
                           autoHide->SetEnabled(true);
                           autoHide->AddOnUIShowObservable();
                         }
                       })
                       .AddTo(*this));
  _disposables.Add(
      GamePlayEvents::OnCloseGameTimeline().Subscribe([this](Engine::Unit) { ShowButtons(true, true); }).AddTo(*this));
}

void RegisterOpenTimelineComponents() { Engine::ComponentRegistry::Global().Register<UIOpenTimeline>(); }

}  // namespace Halfday
