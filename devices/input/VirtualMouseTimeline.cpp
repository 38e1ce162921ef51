// The virtual mouse's flowchart pan and zoom (the right stick, the triggers, a pinch and the
// software cursor against a screen edge, as synthetic drags and zoom steps into the shown
// flowchart's scroll view) and the gamepad's video shortcuts.
#include "devices/input/AliveRef.h"
#include "devices/input/VirtualMouse.h"

#include "core/events/GamePlayEvents.h"
#include "core/game/GameManager.h"
#include "flowchart/graph/CustomScrollRect.h"
#include "flowchart/graph/Zoom.h"
#include "story/state/GameState.h"

#include "engine/input/InputSystem.h"
#include "engine/kernel/Log.h"
#include "engine/kernel/Runtime.h"
#include "engine/ui/CanvasGroup.h"

#include <algorithm>
#include <cmath>

namespace Halfday {

using Engine::Alive;
using Engine::Vector2;
using Engine::Input::ActionContext;
using Engine::Input::DeviceKind;
using Engine::Input::InputDevice;

namespace {

float SquaredLength(Vector2 v) { return v.x * v.x + v.y * v.y; }

// Gives null both without a manager and with a dead game state, so the helpers below need just one
// check.
Engine::Ref<GameState> PlayState() {
  auto manager = GamePlayManager::Instance();
  return manager && Alive(manager->GameState) ? manager->GameState : nullptr;
}

// No active state holds the game.
bool GameFree() {
  // A missing play state counts as free, whereas HasTimelineState reports false for it.
  auto state = PlayState();
  return !state || state->ActiveStates.empty();
}

bool HasTimelineState() {
  auto state = PlayState();
  return state && std::find(state->ActiveStates.begin(), state->ActiveStates.end(), ActiveStateEnum::Timeline) !=
                      state->ActiveStates.end();
}

// Needs an existing GameManager, since the instance is dereferenced directly.
SceneEnum CurrentScene() { return GameManager::Instance()->CurrentScene; }

struct TouchPair {
  bool Valid = false;
  Vector2 Position[2];
};

// Touches 0 and 1 when both are in progress.
TouchPair TwoTouches(const InputDevice& touchscreen) {
  TouchPair pair;
  for (int finger = 0; finger < 2; ++finger) {
    const std::string touch = "touch" + std::to_string(finger);
    const int press = touchscreen.FindControl(touch + "/press");
    const int position = touchscreen.FindControl(touch + "/position");
    // Either finger failing discards the whole pair, including a position already stored for touch
    // 0, so Valid is true only when both positions were read.
    if (press < 0 || position < 0) return {};
    if (touchscreen.ControlAt(press).Value.x < Engine::Input::DefaultPressPoint) return {};
    pair.Position[finger] = touchscreen.ControlAt(position).Value.AsVector2();
  }
  pair.Valid = true;
  return pair;
}

}  // namespace

// --- flowchart control -----------------------------------------------------------------------

void VirtualMouse::SetIsInTimelineControl(bool value) {
  _isInTimelineControl = value;
  if (value) {
    // The panel shown by this opening; the other mode's stays where it was.
    _timelineScrollRect.reset();
    // Dropping the cached references makes the next access search for the panel now shown, even if
    // the previous one is still alive.
    _timelineZoom.reset();
    AttachTimelineHandlers();
    return;
  }
  // A running drag is ended first, so the scroll view still receives its OnEndDrag; after that the
  // zoom state is cleared and the handlers are removed.
  EndPan();
  _isZooming = _isPinching = false;
  _cacheZoomValue = 0;
  DetachTimelineHandlers();
}

void VirtualMouse::SubscribeTimelineStreams() {
  // The subscriptions last as long as this object, so a second round would make each event act
  // twice.
  if (_timelineStreamsSubscribed) return;
  _timelineStreamsSubscribed = true;
  // The callbacks hold the mouse weakly, so the static event streams don't keep it alive.
  std::weak_ptr<VirtualMouse> weak = std::static_pointer_cast<VirtualMouse>(shared_from_this());
  auto open = [weak](Engine::Unit) {
    if (auto self = AliveOrNone(weak)) self->SetIsInTimelineControl(true);
  };
  // The story chart pans too, though only the play-through's opening said so.
  GamePlayEvents::OnOpenGameTimeline().Subscribe(open).AddTo(*this);
  GamePlayEvents::OnOpenGameStory().Subscribe(open).AddTo(*this);
  GamePlayEvents::OnCloseGameTimeline()
      .Subscribe([weak](Engine::Unit) {
        if (auto self = AliveOrNone(weak)) self->SetIsInTimelineControl(false);
      })
      .AddTo(*this);
  GamePlayEvents::OnLockedVideoPlayer()
      .Subscribe([weak](bool free) {
        // The event carries true when the player is free, the opposite of the flag stored here.
        if (auto self = AliveOrNone(weak)) self->lockUIVideoPlayerController = !free;
      })
      .AddTo(*this);
}

void VirtualMouse::AttachTimelineHandlers() {
  // A list that already has entries means the handlers are attached. Opening the flowchart again
  // without closing it therefore does not double them.
  if (!_input || !_input->Valid() || !_timelineHandlers.empty()) return;
  const auto& map = _input->Timeline();
  Attach(_timelineHandlers, map.Pan->Performed, &VirtualMouse::OnTimelinePan);
  Attach(_timelineHandlers, map.Pan->Canceled, &VirtualMouse::OnTimelinePanCanceled);
  Attach(_timelineHandlers, map.Zoom->Performed, &VirtualMouse::OnTimelineZoom);
  Attach(_timelineHandlers, map.Zoom->Canceled, &VirtualMouse::OnTimelineZoomCanceled);
}

void VirtualMouse::DetachTimelineHandlers() { Detach(_timelineHandlers); }

void VirtualMouse::AttachDefaultHandlers() {
  if (!_input || !_input->Valid() || !_defaultHandlers.empty()) return;
  const auto& map = _input->Default();
  Attach(_defaultHandlers, map.PlayVDO->Performed, &VirtualMouse::OnPlayVDO);
  Attach(_defaultHandlers, map.SkipVDO->Performed, &VirtualMouse::OnSkipVDO);
  Attach(_defaultHandlers, map.SeekVDO->Performed, &VirtualMouse::OnSeekVDO);
  Attach(_defaultHandlers, map.VRPan->Performed, &VirtualMouse::OnVRPan);
  Attach(_defaultHandlers, map.VRPan->Canceled, &VirtualMouse::OnVRPanCanceled);
  Attach(_defaultHandlers, map.OpenGameplayTimeline->Performed, &VirtualMouse::OnOpenGameplayTimeline);
}

void VirtualMouse::DetachDefaultHandlers() { Detach(_defaultHandlers); }

// The reference is cached until the view dies or the flowchart is opened again. A failed search is
// not remembered, so the next call looks again. Callers get a borrowed pointer for immediate use
// and must expect null.
Graph::CustomScrollRect* VirtualMouse::TimelineScrollRect() {
  if (auto view = AliveOrNone(_timelineScrollRect)) return view.get();
  // Only the shown panel's content is active.
  auto view = Engine::Runtime::Current().Scenes().FindFirst<Graph::CustomScrollRect>();
  _timelineScrollRect = view;
  return view.get();
}

Graph::Zoom* VirtualMouse::TimelineZoom() {
  if (auto zoom = AliveOrNone(_timelineZoom)) return zoom.get();
  Engine::Ref<Graph::Zoom> zoom;
  // The zoom is searched for below the scroll view, so without a shown flowchart the result is
  // null.
  if (Graph::CustomScrollRect* view = TimelineScrollRect())
    zoom = view->Owner().GetComponentInChildren<Graph::Zoom>(true);
  _timelineZoom = zoom;
  return zoom.get();
}

Vector2 VirtualMouse::PanPointerPosition() const {
  Engine::Input::InputSystem* input = LiveInputSystem();
  InputDevice* mouse = input ? input->FindDevice(DeviceKind::Mouse) : nullptr;
  if (!mouse) return _currentPosition;  // a phone has none: the last pointer or touch
  const Vector2 position = mouse->ControlAt(mouse->FindControl("position")).Value.AsVector2();
  // A non-finite reading falls back to the last known position, as in UpdatePointer.
  return std::isfinite(position.x) && std::isfinite(position.y) ? position : _currentPosition;
}

Engine::PointerEventData VirtualMouse::NewPointerEvent(Vector2 position) const {
  Engine::PointerEventData data;
  data.eventSystem = AliveOrNone(_cachedEventSystem).get();
  // Press and current position start out equal, so a new event carries no travel until the caller
  // moves it.
  data.position = data.pressPosition = position;
  return data;
}

void VirtualMouse::BeginPan() {
  Graph::CustomScrollRect* view = TimelineScrollRect();
  // Does nothing while a drag is running, so repeated pan events only change the delta and don't
  // restart the drag or its acceleration.
  if (!view || _hasStartedDrag) return;
  const Vector2 position = PanPointerPosition();
  auto data = NewPointerEvent(position);
  _cacheDragPosition = position;
  view->OnBeginDrag(data);
  _hasStartedDrag = true;
}

void VirtualMouse::EndPan() {
  // The hold time and delta are reset even when no drag is running, so the next pan starts at the
  // lowest speed.
  _timelinePanHoldTime = 0;
  timelineInputDelta = {};
  if (!_hasStartedDrag) return;
  // Cleared before the view is called, so a nested EndPan can't end the drag twice. It is cleared
  // as well when the view has already gone.
  _hasStartedDrag = false;
  if (Graph::CustomScrollRect* view = TimelineScrollRect()) {
    auto data = NewPointerEvent(PanPointerPosition());
    view->OnEndDrag(data);
  }
}

void VirtualMouse::UpdateTimelineControl() {
  if (!_isInTimelineControl) return;
  if (_hasStartedDrag) {
    if (Graph::CustomScrollRect* view = TimelineScrollRect()) {
      _timelinePanHoldTime += static_cast<float>(Engine::Runtime::Current().Time().DeltaTime);
      // The speed rises linearly with the time the pan is held. With a minimum of 10 and a maximum
      // of 30, half the acceleration time gives 20; from the full time on it stays at 30.
      const float t = std::clamp(_timelinePanHoldTime / timelinePanAccelerationTime, 0.0f, 1.0f);
      const float speed = timelinePanSpeedMin + (timelinePanSpeedMax - timelinePanSpeedMin) * t;
      if (!_cachedDragEventData) _cachedDragEventData = NewPointerEvent(_cacheDragPosition);
      Engine::PointerEventData& data = *_cachedDragEventData;
      // The event is rebuilt before the drag position advances, so its press position is where
      // this frame's step began, while position and delta below describe where it leads.
      data = NewPointerEvent(_cacheDragPosition);
      _cacheDragPosition = _cacheDragPosition + timelineInputDelta * speed;
      data.position = _cacheDragPosition;
      data.delta = timelineInputDelta * speed;
      view->OnDrag(data);
    }
  }
  // A trigger keeps its value between events, so its zoom is repeated here every frame. A pinch is
  // left out because OnTimelineZoom has already applied its step.
  if (_isZooming && !_isPinching)
    if (Graph::Zoom* zoom = TimelineZoom()) zoom->EvaluateZoom(_cacheZoomValue, timelineZoomSpeed);
}

void VirtualMouse::EdgePan(bool atEdge) {
  if (!_isInTimelineControl) return;
  if (atEdge) {
    // The first frame at the edge only begins the drag; later ones feed it. The negative factor
    // moves the content against the pointer: at the middle of the right edge, an input of length
    // 0.8 gives a delta of (-0.4, 0).
    if (_hasStartedDrag) timelineInputDelta = DirectionFromCenter(_newPosition) * Engine::Length(_inputDelta) * -0.5f;
    else BeginPan();
    return;
  }
  if (_hasStartedDrag && (SquaredLength(timelineInputDelta) <= DRAG_THRESHOLD_SQ ||
                          SquaredLength(timelineInputDelta + _inputDelta) < 1e-10f))
    EndPan();
}

// Keeps the positions of touches 0 and 1, the two a pinch uses, as the baseline for the next
// comparison in OnTimelineZoom. They are stored whether or not the finger is pressed.
void VirtualMouse::RememberTouches() {
  Engine::Input::InputSystem* input = LiveInputSystem();
  InputDevice* touchscreen = input ? input->FindDevice(DeviceKind::Touchscreen) : nullptr;
  if (!touchscreen) return;
  for (int finger = 0; finger < 2; ++finger) {
    const int position = touchscreen->FindControl("touch" + std::to_string(finger) + "/position");
    if (position >= 0) _touchesLastFrame[finger] = touchscreen->ControlAt(position).Value.AsVector2();
  }
}

void VirtualMouse::OnTimelinePan(const ActionContext& context) {
  const Vector2 value = context.Value.AsVector2();
  // The delta is added to the drag position frame after frame, so a single non-finite value would
  // spoil the rest of the drag.
  if (!std::isfinite(value.x) || !std::isfinite(value.y)) return;
  timelineInputDelta = value;
  // The delta is kept even while the multi-touch block holds, but it moves nothing until a drag
  // has started.
  if (!_blockPanUntilFreshSingleTouch) BeginPan();
}

void VirtualMouse::OnTimelinePanCanceled(const ActionContext&) { EndPan(); }

void VirtualMouse::OnTimelineZoom(const ActionContext& context) {
  Graph::Zoom* zoom = TimelineZoom();
  if (context.Device && context.Device->Kind() == DeviceKind::Touchscreen) {
    const TouchPair touches = TwoTouches(*context.Device);
    // Without two pressed touches the event is ignored and the zoom state stays as it was.
    if (!touches.Valid) return;
    _isPinching = true;
    const float now = Engine::Length(touches.Position[0] - touches.Position[1]);
    // Each finger where it was at the end of the last frame: its position less this frame's move.
    const float before = Engine::Length(_touchesLastFrame[0] - _touchesLastFrame[1]);
    float step = 0;
    // Only the direction of the pinch counts, not its size. If the fingers go from 200 to 230
    // apart and 30 exceeds the threshold, the step is 1; from 230 to 200 it is -1. Smaller changes
    // give 0, which filters out jitter.
    if (std::fabs(now - before) > TOUCHSCREEN_ZOOM_THRESHOLD_MAGNITUDE) step = now > before ? 1.0f : -1.0f;
    _cacheZoomValue = step;
    if (zoom) zoom->EvaluateZoom(step, timelineZoomSpeed);
  } else {
    // For other devices the value is only stored; UpdateTimelineControl applies it each frame
    // until the action is cancelled.
    _isPinching = false;
    const float value = context.Value.x;
    _cacheZoomValue = std::isfinite(value) ? value : 0;
  }
  _isZooming = true;
}

void VirtualMouse::OnTimelineZoomCanceled(const ActionContext&) {
  _isZooming = _isPinching = false;
  _cacheZoomValue = 0;
}

// --- video shortcuts -------------------------------------------------------------------------

VideoShortcuts* VirtualMouse::UIVideoPlayerController() {
  // The overlay is remembered as a component, because that is what can be held weakly, and cast
  // back to the shortcut interface on use. Once it dies, the scenes are searched again.
  if (auto stored = AliveOrNone(_uiVideoPlayerController)) return dynamic_cast<VideoShortcuts*>(stored.get());
  auto found = Engine::Runtime::Current().Scenes().FindFirst<VideoShortcuts>();
  auto* component = dynamic_cast<Engine::Component*>(found.get());
  _uiVideoPlayerController =
      component ? std::static_pointer_cast<Engine::Component>(component->shared_from_this()) : nullptr;
  return found.get();
}

// Passing null, or an overlay that is not a component, empties the cache, so the next
// UIVideoPlayerController call searches the scenes.
void VirtualMouse::SetUIVideoPlayerController(VideoShortcuts* overlay) {
  auto* component = dynamic_cast<Engine::Component*>(overlay);
  _uiVideoPlayerController = component ? std::static_pointer_cast<Engine::Component>(component->shared_from_this())
                                       : std::weak_ptr<Engine::Component>();
}

VideoShortcuts* VirtualMouse::ActiveOverlay() {
  VideoShortcuts* overlay = UIVideoPlayerController();
  auto* component = dynamic_cast<Engine::Component*>(overlay);
  // The cached overlay may sit on an inactive object, so this is checked on every call rather than
  // when it is stored.
  return component && component->Owner().ActiveInHierarchy() ? overlay : nullptr;
}

bool VirtualMouse::OverlayVisible() {
  auto* component = dynamic_cast<Engine::Component*>(UIVideoPlayerController());
  if (!component) return false;
  auto group = component->GetComponent<Engine::CanvasGroup>();
  // An overlay without a canvas group counts as hidden here, unlike in IsUsable, where a missing
  // group is no obstacle.
  return group && group->Alpha() > OverlayVisibleAlpha;
}

// Takes the shortcut as a member pointer so that pause and skip share the same conditions. In the
// timeline scene the overlay must also be visible, and no tap is announced.
void VirtualMouse::OverlayShortcut(void (VideoShortcuts::*call)()) {
  const SceneEnum scene = CurrentScene();
  if (scene == SceneEnum::GameTimeline) {
    if (!OverlayVisible()) return;
    if (VideoShortcuts* overlay = ActiveOverlay()) (overlay->*call)();
    return;
  }
  // During play, any active state blocks the shortcut. Otherwise the tap event goes out even when
  // no overlay was there to receive the call.
  if (scene != SceneEnum::GamePlay || !GameFree()) return;
  if (VideoShortcuts* overlay = ActiveOverlay()) (overlay->*call)();
  GamePlayEvents::OnTapScreen().OnNext();
}

void VirtualMouse::OnPlayVDO(const ActionContext&) { OverlayShortcut(&VideoShortcuts::SwitchPause); }

void VirtualMouse::OnSkipVDO(const ActionContext&) {
  // The lock applies to skipping and seeking; OnPlayVDO does not test it, so pausing still works
  // while it is set.
  if (!lockUIVideoPlayerController) OverlayShortcut(&VideoShortcuts::Skip);
}

void VirtualMouse::OnSeekVDO(const ActionContext& context) {
  if (lockUIVideoPlayerController || CurrentScene() != SceneEnum::GamePlay || !GameFree()) return;
  const float value = context.Value.x;
  if (!std::isfinite(value)) return;
  // The value is scaled with its sign kept, so -0.5 passes minus half of VDOSeekMultiplier.
  if (VideoShortcuts* overlay = ActiveOverlay()) overlay->FastForward(value * VDOSeekMultiplier);
  GamePlayEvents::OnTapScreen().OnNext();
}

void VirtualMouse::OnVRPan(const ActionContext& context) {
  const Vector2 value = context.Value.AsVector2();
  // MoveCursor writes the same field while the virtual pointer moves, so the later of the two
  // writes counts.
  if (std::isfinite(value.x) && std::isfinite(value.y)) vrPanDelta = value * cursorSpeed;
}

void VirtualMouse::OnVRPanCanceled(const ActionContext&) { vrPanDelta = {}; }

void VirtualMouse::OnOpenGameplayTimeline(const ActionContext&) {
  if (CurrentScene() != SceneEnum::GamePlay) return;
  // The action works as a toggle: without an active timeline state it asks for the flowchart to
  // open, otherwise it closes it through the back buttons.
  if (!HasTimelineState()) {
    GamePlayEvents::OnOpenGameTimeline().OnNext();
    return;
  }
  CloseFlowchartByBackButtons();
}

void VirtualMouse::CloseFlowchartByBackButtons() {
  CleanupBackButtonReference();
  // Each press must take its button off the stack; one that does not (a close that comes only
  // later, or none at all) ends the loop instead of spinning on the main thread.
  const std::size_t presses = _cacheBackButton.size();
  // The number of presses is fixed beforehand, so buttons registered by listeners can't prolong
  // the loop. With three entries, if the first press ends the timeline state, the other two stay
  // on the stack.
  for (std::size_t i = 0; i < presses && HasTimelineState(); ++i) {
    const std::size_t before = _cacheBackButton.size();
    if (before == 0) break;
    // The checks that follow rely on the press having taken its entry and run its listeners by the
    // time this returns; only the reselection waits for the end of the frame.
    UINav_Cancel().Forget();
    CleanupBackButtonReference();
    // A press whose listener registers another button also leaves the size unchanged, and it ends
    // the loop in the same way.
    if (_cacheBackButton.size() >= before) {
      Engine::Log::Warning("VirtualMouse: a back press left the back-button stack as it was; the flowchart stays open");
      return;
    }
  }
  // Reached when the state has closed or the entries have run out, so the state is tested once
  // more to warn only in the second case.
  if (HasTimelineState()) Engine::Log::Warning("VirtualMouse: no back button left to close the flowchart");
}

}  // namespace Halfday
