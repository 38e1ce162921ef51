#pragma once
// The scene's pointer and focus keeper. It holds the screens in one of two states, Cursor (the
// system pointer, or for a gamepad a software cursor moved by the left stick and warped) and
// Navigate (focus moves with the d-pad or the arrows), switches between them as the player
// changes devices, keeps a usable element focused, points the UI input module at the actions of
// the state, publishes OnTapScreen on presses, and keeps the back-button stack that cancel
// presses pop (RegisterBackButton puts screens' close buttons on it).
//
// Everything it remembers of other objects (focus, stack entries, the event system and its
// module) is held weakly: a destroyed entry reads as none. The idle countdown back to Navigate is
// a deadline on the frame clock (unscaled time). Device values that are not finite are dropped.
#include "devices/input/CursorState.h"
#include "devices/input/VideoShortcuts.h"
#include "devices/input/VirtualMouseInput.h"
#include "engine/kernel/ComponentRegistry.h"
#include "engine/kernel/Task.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputSystemUIInputModule.h"
#include "engine/ui/Selectable.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Engine::Input {
class InputSystem;
struct ActionContext;
}  // namespace Engine::Input

namespace Halfday {

namespace Graph {
class CustomScrollRect;
class Zoom;
}  // namespace Graph

class VirtualMouse : public Engine::Component {
  HALFDAY_COMPONENT(VirtualMouse, "Halfday::VirtualMouse")

 public:
  static void DescribeFields(Engine::FieldList<VirtualMouse>& f);

  static constexpr float InputThresholdSq = 0.0333f;
  static constexpr float PointerMoveThresholdSq = 0.0333f * 0.0333f;
  static constexpr int MouseFrameInterval = 5;
  // A canvas group at or below this alpha hides its elements from the focus.
  static constexpr float UsableAlpha = 0.1618f;

  // Scene data.
  Engine::Ref<Engine::Image> virtualCursor;
  float cursorSpeed = 25;  // pixels per frame per unit of stick; replaced at start from the density
  float cursorIdleDelay = 3;
  // The pan amount at the screen edge (read by the survey look-around).
  Engine::Vector2 vrPanDelta;
  // The pointer's movement of the last frame (read by the survey look-around's debug pointer).
  Engine::Vector2 DeltaPosition() const { return _deltaPosition; }
  // Flowchart pan, pixels per frame per unit of pan input, from the minimum to the maximum over
  // the acceleration time of a held pan; the speed argument of every zoom step.
  float timelinePanSpeedMin = 15;
  float timelinePanSpeedMax = 40;
  float timelinePanAccelerationTime = 1.5f;
  float timelineZoomSpeed = 0.005f;
  // The seek axis times this is the overlay's fast-forward.
  float VDOSeekMultiplier = 5;
  // A pinch whose finger distance changes by this or less is a zoom step of 0.
  static constexpr float TOUCHSCREEN_ZOOM_THRESHOLD_MAGNITUDE = 5;
  static constexpr float DRAG_THRESHOLD_SQ = 0.001f;
  // Above this alpha the overlay counts as visible.
  static constexpr float OverlayVisibleAlpha = 0.3333f;

  E_CursorState CursorState() const { return _cursorState; }
  // A different value enters that state; the current one does nothing.
  void SetCursorState(E_CursorState state);

  Engine::Ref<Engine::Selectable> CurrentSelectedSelectable() const;
  void SetCurrentSelectedSelectable(const Engine::Ref<Engine::Selectable>& selectable);
  Engine::Ref<Engine::Selectable> LastSelectedSelectable() const;
  // None and destroyed values are ignored.
  void SetLastSelectedSelectable(const Engine::Ref<Engine::Selectable>& selectable);

  // A selectable that is alive, active in the hierarchy and not under a canvas group at or
  // below UsableAlpha (the nearest group decides).
  static bool IsUsable(const Engine::Ref<Engine::Selectable>& selectable);
  void UINav_EnsureSelection();

  // Presses the newest back button (its listeners run whether or not it is interactable),
  // then ensures a selection at the end of the frame.
  Engine::Task<void> UINav_Cancel();
  void UnregisterBackButtonAndClearSelection(const Engine::Ref<Engine::Button>& button);
  void CleanupBackButtonReference();
  // The stack, newest last (RegisterBackButton pushes and reorders it).
  std::vector<std::weak_ptr<Engine::Button>>& BackButtons() { return _cacheBackButton; }

  // Flowchart control: on, the Timeline map's pan and zoom handlers are attached and the shown
  // flowchart's scroll view and zoom are looked for again at their first need; off, a pan in
  // progress ends and the handlers go. Follows OnOpenGameTimeline, OnOpenGameStory and
  // OnCloseGameTimeline.
  bool IsInTimelineControl() const { return _isInTimelineControl; }
  void SetIsInTimelineControl(bool value);
  // Skip and seek are locked for the current clip (OnLockedVideoPlayer with false).
  bool LockUIVideoPlayerController() const { return lockUIVideoPlayerController; }
  // The stored overlay, or the first one in the scene when none is stored or it was destroyed.
  VideoShortcuts* UIVideoPlayerController();
  void SetUIVideoPlayerController(VideoShortcuts* overlay);
  // Flowchart pan state, for the debug screens and tests.
  bool HasStartedDrag() const { return _hasStartedDrag; }
  Engine::Vector2 TimelineInputDelta() const { return timelineInputDelta; }
  float CacheZoomValue() const { return _cacheZoomValue; }
  bool IsZooming() const { return _isZooming; }
  bool IsPinching() const { return _isPinching; }

  // Nothing works while inert (the action asset could not be read).
  const VirtualMouseInput* Input() const { return _input.get(); }
  bool IdleCountdownRunning() const { return _idleDeadline.has_value(); }
  // For the debug screens: the latest pressed control ("Gamepad/buttonSouth") and action.
  const std::string& LastPressedControl() const { return _lastPressedControl; }
  const std::string& LastAction() const { return _lastAction; }
  Engine::Input::ActionPhase LastActionPhase() const { return _lastActionPhase; }
  // The name of the device that acted last; empty when the action had none.
  const std::string& LastActionDevice() const { return _lastActionDevice; }
  // The pointer's positions and the stick input of the last cursor update.
  Engine::Vector2 PreviousPosition() const { return _previousPosition; }
  Engine::Vector2 CurrentPosition() const { return _currentPosition; }
  Engine::Vector2 InputDelta() const { return _inputDelta; }

 protected:
  void Wake() override;
  void OnEnable() override;
  void FirstFrame() override;
  void Update() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  struct Handler {
    Engine::ListenerList<const Engine::Input::ActionContext&>* List = nullptr;
    int Id = 0;
  };

  void EnterNavigate();
  void EnterCursor();
  void ShowSystemCursor(bool visible);
  void ShowCursors(bool system, bool software);
  void AttachVirtualMouseHandlers(bool withMove);
  void DetachVirtualMouseHandlers(bool withMove);
  void AttachUINavHandlers();
  void DetachUINavHandlers();
  void Attach(std::vector<Handler>& group, Engine::ListenerList<const Engine::Input::ActionContext&>& list,
              void (VirtualMouse::*method)(const Engine::Input::ActionContext&));
  static void Detach(std::vector<Handler>& group);
  void ConfigureModule();
  void SelectInEventSystem(const Engine::Ref<Engine::Selectable>& selectable);
  void TakeSelectionFrom(Engine::GameObject* selected);

  void OnMove(const Engine::Input::ActionContext& context);
  void OnMoveCanceled(const Engine::Input::ActionContext& context);
  void OnClick(const Engine::Input::ActionContext& context);
  void OnCancel(const Engine::Input::ActionContext& context);
  void OnSwitchToUINav(const Engine::Input::ActionContext& context);
  void OnPoint(const Engine::Input::ActionContext& context);
  void OnNavigate(const Engine::Input::ActionContext& context);
  void OnSubmit(const Engine::Input::ActionContext& context);
  void OnAnyButtonPress(const Engine::Input::InputDevice& device, const Engine::Input::Control& control);
  void OnActionChange(const Engine::Input::ActionContext& context);
  Engine::Task<void> SubmitThenEnsureSelection();

  void StickReleased();

  // Flowchart pan and zoom (VirtualMouseTimeline.cpp).
  void SubscribeTimelineStreams();
  void AttachTimelineHandlers();
  void DetachTimelineHandlers();
  void AttachDefaultHandlers();
  void DetachDefaultHandlers();
  Graph::CustomScrollRect* TimelineScrollRect();
  Graph::Zoom* TimelineZoom();
  Engine::Vector2 PanPointerPosition() const;
  Engine::PointerEventData NewPointerEvent(Engine::Vector2 position) const;
  void BeginPan();
  void EndPan();
  void UpdateTimelineControl();
  void EdgePan(bool atEdge);
  void RememberTouches();
  void OnTimelinePan(const Engine::Input::ActionContext& context);
  void OnTimelinePanCanceled(const Engine::Input::ActionContext& context);
  void OnTimelineZoom(const Engine::Input::ActionContext& context);
  void OnTimelineZoomCanceled(const Engine::Input::ActionContext& context);
  // Video shortcuts.
  void OnPlayVDO(const Engine::Input::ActionContext& context);
  void OnSkipVDO(const Engine::Input::ActionContext& context);
  void OnSeekVDO(const Engine::Input::ActionContext& context);
  void OnVRPan(const Engine::Input::ActionContext& context);
  void OnVRPanCanceled(const Engine::Input::ActionContext& context);
  void OnOpenGameplayTimeline(const Engine::Input::ActionContext& context);
  // The overlay's object active in the hierarchy.
  VideoShortcuts* ActiveOverlay();
  bool OverlayVisible();
  // Pause or skip by the scene: in the flowchart scene when the overlay shows, in play when no
  // active state holds the game (then OnTapScreen too).
  void OverlayShortcut(void (VideoShortcuts::*call)());
  void CloseFlowchartByBackButtons();
  void CancelIdleCountdown() { _idleDeadline.reset(); }
  void RestartIdleCountdown();
  // Fingers down on a touchscreen.
  static int TouchCount(const Engine::Input::InputDevice& touchscreen);
  // Frame update steps.
  void UpdatePointer(Engine::Input::InputDevice& mouse);
  void MoveCursor(Engine::Vector2 framePointer);
  Engine::Vector2 DirectionFromCenter(Engine::Vector2 position);
  void RefreshEventSystem();
  Engine::Input::InputSystem* LiveInputSystem() const;

  std::unique_ptr<VirtualMouseInput> _input;
  Engine::Input::InputSystem* _inputSystem = nullptr;
  int _anyPressHook = 0, _actionChangeHook = 0;
  std::vector<Handler> _moveHandlers, _pointerHandlers, _navHandlers, _timelineHandlers, _defaultHandlers;

  E_CursorState _cursorState = E_CursorState::Cursor;
  bool _isInTimelineControl = false;
  Engine::Vector2 _inputDelta, _deltaPosition, _newPosition, _previousPosition, _currentPosition;
  std::weak_ptr<Engine::Selectable> _currentSelectedSelectable, _lastSelectedSelectable;
  std::weak_ptr<Engine::GameObject> _watchedSelection;
  std::vector<std::weak_ptr<Engine::Button>> _cacheBackButton;
  std::weak_ptr<Engine::EventSystem> _cachedEventSystem;
  std::weak_ptr<Engine::InputSystemUIInputModule> _cachedInputModule, _inputModule;
  Engine::Vector2 _cacheScreenSize, _cacheScreenCenter;
  bool _isTouchActive = false, _wasMultiTouch = false, _blockPanUntilFreshSingleTouch = false;
  Engine::Vector2 _lastTouchPosition;
  int _lastActiveTouchCount = 0;
  std::optional<double> _idleDeadline;
  int _frameCounter = 0;
  std::string _lastPressedControl, _lastAction, _lastActionDevice;
  Engine::Input::ActionPhase _lastActionPhase = Engine::Input::ActionPhase::Waiting;

  std::weak_ptr<Graph::CustomScrollRect> _timelineScrollRect;
  std::weak_ptr<Graph::Zoom> _timelineZoom;
  Engine::Vector2 timelineInputDelta;
  bool _hasStartedDrag = false;
  Engine::Vector2 _cacheDragPosition;
  float _timelinePanHoldTime = 0;
  bool _isZooming = false, _isPinching = false;
  float _cacheZoomValue = 0;
  std::weak_ptr<Engine::Component> _uiVideoPlayerController;
  bool lockUIVideoPlayerController = false;
  std::optional<Engine::PointerEventData> _cachedDragEventData;
  // Where touches 0 and 1 were at the end of the last frame, for a pinch's movement.
  Engine::Vector2 _touchesLastFrame[2];
  bool _timelineStreamsSubscribed = false;
};

}  // namespace Halfday
