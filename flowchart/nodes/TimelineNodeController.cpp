/*
 * Drives one scene or checkpoint node of the flowchart: its picture, lock, watched mark and click.
 * The object's name is the scene name, used as the key for the picture, the watched records and
 * the events. StartNode sets the node up in two steps a frame apart, while the status methods work
 * out _hasWatched and pass ShowNode's answer to UpdateLock. A click replays the scene in story
 * mode; otherwise it can open a warning popup, whose Confirm publishes the save slot to load.
 */
#include "flowchart/nodes/TimelineNodeController.h"

#include "flowchart/nodes/NodeMappingImage.h"

#include "core/events/GamePlayEvents.h"
#include "core/game/GameManager.h"
#include "core/keys/AssetKeys.h"
#include "core/keys/CanvasKeys.h"
#include "core/persistence/PersistentDataCenter.h"
#include "core/pools/ObjectPoolManager.h"
#include "core/ui/UIFocusAnimation.h"
#include "core/ui/UIManager.h"
#include "debug/flags/DebugManager.h"
#include "devices/input/RegisterBackButton.h"
#include "screens/popups/Popup.h"
#include "story/state/GameplayRecords.h"

#include "engine/kernel/Await.h"
#include "engine/kernel/Log.h"
#include "engine/kernel/PerRuntime.h"
#include "engine/kernel/Runtime.h"
#include "engine/localization/Localization.h"
#include "engine/localization/LocalizeComponents.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/EventTrigger.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace Halfday {

namespace {
constexpr const char* kTable = "GoogleLocalTable";

// The manager is used without a null check, so a GameManager has to exist before a node starts or
// refreshes.
bool StoryMode() { return GameManager::Instance()->TimelineMode == TimelineMode::Story; }

bool CanPlayPreviousScenes() { return DebugManager::Instance()->EnableCanPlayPreviousScenes; }

// A chart's nodes start on one frame: the picture map is searched for once that frame, not once
// a node.
Engine::Ref<NodeMappingImage> PictureMap() {
  struct Found {
    // No real frame has the number -1, so the first call searches. A search that finds nothing is
    // remembered for its frame too.
    std::int64_t frame = -1;
    std::weak_ptr<NodeMappingImage> map;
  };
  static Engine::PerRuntime<Found> perRuntime;
  auto& runtime = Engine::Runtime::Current();
  Found& found = perRuntime.Get(runtime);
  if (found.frame != runtime.Time().FrameCount) {
    found.frame = runtime.Time().FrameCount;
    found.map = runtime.Scenes().FindFirst<NodeMappingImage>();
  }
  // Held weakly, so a map destroyed later in the same frame gives null instead of being kept
  // alive.
  auto map = found.map.lock();
  return Engine::Alive(map) ? map : nullptr;
}

// Whole "|"-separated entries, so slot 3 is found in "0|3|7" and slot 37 is not.
bool SlotHistoryHolds(std::string_view history, int slot) {
  const std::string wanted = std::to_string(slot);
  std::size_t start = 0;
  // In "0|3|7" slot 3 matches on the second piece. The <= lets a final empty piece be compared
  // too; after the last piece start is size + 1 and the loop ends. An empty history yields one
  // empty piece, which equals no number.
  while (start <= history.size()) {
    auto end = history.find('|', start);
    if (end == std::string_view::npos) end = history.size();
    if (history.substr(start, end - start) == wanted) return true;
    start = end + 1;
  }
  return false;
}

// Null when the popup makes no object or the object has no button, so callers must test it. In the
// second case the labelled object stays in the popup.
Engine::Ref<Engine::Button> AddPopupButton(Popup& popup, const std::string& name, std::string_view key) {
  auto object = popup.CreateButton(name);
  if (!object) return nullptr;
  if (auto label = object->GetComponentInChildren<Engine::Text>(true))
    label->SetText(Engine::Localization::LocalizedString(kTable, std::string(key)).GetLocalizedString());
  auto button = object->GetComponent<Engine::Button>();
  if (!button) Engine::Log::Error("The checkpoint warning's button template has no button; '{}' does nothing", name);
  return button;
}

// The focus panel is reset even if the popup has already gone.
void ClosePopup(const std::weak_ptr<Popup>& weak) {
  if (auto manager = UIManager::Instance()) manager->ResetFocusPanel();
  if (auto popup = weak.lock(); popup && !popup->IsDestroyed()) popup->Dispose();
}

// Both buttons off at the first press, so a second Confirm (or a Cancel after it) does nothing.
void DisableButtons(const std::vector<std::weak_ptr<Engine::Button>>& buttons) {
  for (const auto& weak : buttons)
    if (auto button = weak.lock(); button && !button->IsDestroyed()) button->SetInteractable(false);
}

// Both parameters are taken by value, because the coroutine goes on a frame after the click
// handler has returned. The stop is published a frame before the load, so its listeners have run
// before the slot is loaded.
Engine::Task<void> Confirm(SaveSlotMappingData data, std::weak_ptr<Popup> popup) {
  GamePlayEvents::OnStopVideo().OnNext({});
  auto wait = Engine::NextFrame();
  co_await wait;
  GamePlayEvents::OnLoadGameSlot().OnNext(data);
  ClosePopup(popup);
}
}  // namespace

void TimelineNodeController::DescribeFields(Engine::FieldList<TimelineNodeController>& f) {
  f.Add("_imgFrame", &TimelineNodeController::_imgFrame);
  f.Add("_timelineImage", &TimelineNodeController::_timelineImage);
  f.Add("_eventNameTxt", &TimelineNodeController::_eventNameTxt);
  f.Add("_gameSlot", &TimelineNodeController::_gameSlot);
  f.Add("_lockGameObject", &TimelineNodeController::_lockGameObject);
  f.Add("_enterTimelineBtn", &TimelineNodeController::_enterTimelineBtn);
  f.Add("_isStartNode", &TimelineNodeController::_isStartNode);
  f.Add("_isCheckpoint", &TimelineNodeController::_isCheckpoint);
}

bool TimelineNodeController::IsChildActive() const {
  return Engine::Alive(_imgFrame) && _imgFrame->IsActiveAndEnabled();
}

// The node's own state is asked first; the debug switches can only open a node that would
// otherwise be locked.
bool TimelineNodeController::ShowNode() const {
  if (_isCheckpoint || _hasWatched || _isStartNode || _isNodeConnected) return true;
  auto debug = DebugManager::Instance();
  return debug->ShowAllVideoInTimeline.Value() || debug->EnableCanPlayPreviousScenes;
}

void TimelineNodeController::UpdateNodeStatus() {
  auto center = PersistentDataCenter::Instance();
  const std::string& name = Owner().Name();
  // Story mode asks the permanent record and other modes the ordinary one; a missing record counts
  // as not watched.
  if (StoryMode()) {
    auto permanent = center ? center->VideoPermanantWatchedData() : nullptr;
    _hasWatched = permanent && permanent->HasWatchedVideo(name);
  } else {
    auto watched = center ? center->VideoWatchedData() : nullptr;
    _hasWatched = watched && watched->HasWatchedVideo(name);
  }
  UpdateLock(ShowNode());
}

// Copies the mode's watched list into a set, so that a caller refreshing many nodes can build it
// once and pass it to the overload below. The set is a snapshot: scenes watched later are not in
// it.
TimelineNodeController::WatchedNames TimelineNodeController::WatchedNow() {
  auto center = PersistentDataCenter::Instance();
  const std::vector<std::string>* list = nullptr;
  if (StoryMode()) {
    auto permanent = center ? center->VideoPermanantWatchedData() : nullptr;
    if (permanent && permanent->Data) list = &permanent->Data->VideoWatchedList;
  } else {
    auto watched = center ? center->VideoWatchedData() : nullptr;
    if (watched && watched->Data) list = &watched->Data->VideoWatchedList;
  }
  return list ? WatchedNames(list->begin(), list->end()) : WatchedNames{};
}

void TimelineNodeController::UpdateNodeStatus(const WatchedNames& watched) {
  _hasWatched = watched.contains(Owner().Name());
  UpdateLock(ShowNode());
}

// The picture and the button are on exactly when the lock is off. StartNode later reads the lock's
// state to decide on the focus animation, so they have to change together.
void TimelineNodeController::UpdateLock(bool unlocked) {
  if (Engine::Alive(_timelineImage)) _timelineImage->SetEnabled(unlocked);
  if (Engine::Alive(_lockGameObject)) _lockGameObject->SetActive(!unlocked);
  if (Engine::Alive(_enterTimelineBtn)) {
    _enterTimelineBtn->SetEnabled(unlocked);
    _enterTimelineBtn->SetInteractable(unlocked);
  }
}

void TimelineNodeController::ActiveChild(bool active) {
  if (Engine::Alive(_imgFrame)) _imgFrame->SetEnabled(active);
  // In story mode a checkpoint loses its frame and its click even when active is true; its
  // children still follow the flag.
  if (StoryMode() && _isCheckpoint) {
    if (Engine::Alive(_imgFrame)) _imgFrame->SetEnabled(false);
    if (Engine::Alive(_enterTimelineBtn)) _enterTimelineBtn->SetInteractable(false);
  }
  // A copy: activation callbacks may reparent children.
  const auto children = Owner().Children();
  for (const auto& child : children) child->SetActive(active);
}

void TimelineNodeController::RequestUpdateHasWatched() {
  auto center = PersistentDataCenter::Instance();
  auto permanent = center ? center->VideoPermanantWatchedData() : nullptr;
  // Unlike UpdateNodeStatus this asks the permanent record in every mode and leaves checkpoints
  // out, so a checkpoint gets no watched mark from here.
  _hasWatched = permanent && permanent->HasWatchedVideo(Owner().Name()) && !_isCheckpoint;
  UpdateHasWatched();
}

void TimelineNodeController::UpdateHasWatched() {
  // An icon still alive is kept, so repeated calls do not stack marks.
  if (Engine::Alive(_watchIcon) || !_hasWatched) return;
  auto pools = ObjectPoolManager::Instance();
  auto icon = pools ? pools->Get(std::string(PrefabKeys::WATCH_ICON), RootName::UI) : nullptr;
  if (!icon) {
    Engine::Log::Error("Node {}: no '{}' template for the watched mark", Owner().Name(), PrefabKeys::WATCH_ICON);
    return;
  }
  icon->SetParent(OwnerRef(), false);
  // Scale and position are relative to the parent, so they are set after the icon is attached.
  icon->LocalTransform().LocalScale = {1, 1, 1};
  Engine::RectTransform::Ensure(*icon)->SetAnchoredPosition({0, 0});
  _watchIcon = icon;
}

void TimelineNodeController::SetTimelineImage(const std::shared_ptr<Engine::Sprite>& sprite) {
  if (!sprite) return;
  // With no image set, the first child named Content is searched for its first child named
  // TimelineImg. The result is kept in _timelineImage, so later calls, UpdateLock's included, use
  // it directly.
  if (!Engine::Alive(_timelineImage)) {
    for (const auto& content : Owner().Children()) {
      if (content->Name() != "Content") continue;
      for (const auto& child : content->Children())
        if (child->Name() == "TimelineImg") {
          _timelineImage = child->GetComponent<Engine::Image>();
          break;
        }
      break;
    }
    if (!_timelineImage) {
      Engine::Log::Warning("Node {}: no picture image (Content/TimelineImg); its picture is not shown", Owner().Name());
      return;
    }
    _timelineImage->SetEnabled(true);
  }
  _timelineImage->SetSprite(sprite);
}

// Nothing waits for the task, so StartNode has to cope by itself with the node going away in
// between.
void TimelineNodeController::FirstFrame() { StartNode().Forget(); }

Engine::Task<void> TimelineNodeController::StartNode() {
  // Taken before the wait, so that the code after it can tell whether the node still exists.
  std::weak_ptr<Engine::Component> weak = shared_from_this();
  // A copy, which lets the select listener below publish the name without touching the node.
  const std::string name = Owner().Name();
  if (auto images = PictureMap())
    SetTimelineImage(images->GetTimelineSprite(name));

  const bool story = StoryMode();
  // A checkpoint in story mode gets its picture but no click or select handler, so it cannot be
  // entered.
  if (story && _isCheckpoint) {
    if (Engine::Alive(_enterTimelineBtn)) _enterTimelineBtn->SetInteractable(false);
    if (Engine::Alive(_imgFrame)) _imgFrame->SetEnabled(false);
    co_return;
  }
  if (Engine::Alive(_enterTimelineBtn)) {
    _enterTimelineBtn->OnClickAsObservable().Subscribe([this](Engine::Unit) { OnEnterTimeline(); }).AddTo(*this);
    auto& button = _enterTimelineBtn->Owner();
    auto trigger = button.GetComponent<Engine::EventTrigger>();
    if (!trigger) trigger = button.AddComponent<Engine::EventTrigger>();
    // The trigger lives on the button, so the listener goes with the node.
    trigger->AddEventTrigger(Engine::EventTriggerType::Select,
                             [name](Engine::BaseEventData&) { GamePlayEvents::OnFocusNode().OnNext(name); });
  }

  auto wait = Engine::NextFrame();
  co_await wait;
  // expired() is tested first: if the node has gone, asking IsDestroyed would already use a dead
  // object.
  if (weak.expired() || IsDestroyed() || !Engine::Alive(_enterTimelineBtn)) co_return;

  // Read a frame after the start, so lock changes made during the first frame count. Outside story
  // mode only checkpoints keep their button, unless the debug switch opens earlier scenes; in
  // story mode a node whose lock is showing gets no focus animation.
  if (!StoryMode()) {
    _enterTimelineBtn->Owner().SetActive(_isCheckpoint || CanPlayPreviousScenes());
  } else if (!Engine::Alive(_lockGameObject) || !_lockGameObject->ActiveInHierarchy()) {
    auto& button = _enterTimelineBtn->Owner();
    auto focus = button.GetComponent<UIFocusAnimation>();
    if (!focus) focus = button.AddComponent<UIFocusAnimation>();
    focus->SetEnabled(true);
    // The animation sits on the button but is given the node's own rectangle.
    focus->_image = Engine::RectTransform::Ensure(Owner());
    focus->UnFocus();
  }
}

void TimelineNodeController::OnEnterTimeline() {
  const std::string& name = Owner().Name();
  if (StoryMode()) {
    if (!_isCheckpoint) GamePlayEvents::OnSelectVideoTimeline().OnNext(name);
    return;
  }
  if (!_isCheckpoint && !CanPlayPreviousScenes()) return;
  auto center = PersistentDataCenter::Instance();
  auto gameplay = center ? center->GameplayData() : nullptr;
  // With the history "0|3|7" a node of slot 3 opens the warning, and one of slot 5 does nothing.
  if (gameplay && SlotHistoryHolds(gameplay->GetCurrentSaveSlot(), _gameSlot))
    CreateWarningSelectPlayScenePopup({name, _gameSlot});
}

Engine::Ref<Engine::GameObject> TimelineNodeController::CreateWarningSelectPlayScenePopup(SaveSlotMappingData data) {
  auto pools = ObjectPoolManager::Instance();
  auto object = pools ? pools->Get(std::string(CanvasKeys::BASE_POPUP), RootName::UI) : nullptr;
  auto popup = object ? object->GetComponent<Popup>() : nullptr;
  if (!popup) {
    Engine::Log::Error("Node {}: no '{}' popup for the checkpoint warning; slot {} is not offered", Owner().Name(),
                       CanvasKeys::BASE_POPUP, data.SaveSlot);
    // An object without a Popup is of no use here, so it is destroyed rather than left in the UI.
    if (object) Engine::GameObject::Destroy(object);
    return nullptr;
  }
  object->SetName(std::string(WarningPopupName));
  if (auto text = popup->_popupMessageText) {
    // The message is bound to its table entry, while the button labels are plain strings fetched
    // once when the buttons are made.
    auto binding = text->GetComponent<Engine::Localization::LocalizeStringEvent>();
    if (!binding) binding = text->Owner().AddComponent<Engine::Localization::LocalizeStringEvent>();
    binding->SetTarget(text);
    binding->SetTable(kTable);
    binding->SetEntry(std::string(WarningMessageKey));
  }
  std::weak_ptr<Popup> weak = popup;
  auto confirm = AddPopupButton(*popup, "Confirm", ConfirmKey);
  auto cancel = AddPopupButton(*popup, "Cancel", CancelKey);
  // Weak, because each click handler is stored in a button that the list names; strong references
  // would keep the buttons alive through their own handlers. A button that was not made is an
  // empty entry, which DisableButtons skips.
  const std::vector<std::weak_ptr<Engine::Button>> buttons{confirm, cancel};
  if (confirm) {
    confirm->onClick.AddListener([weak, buttons, data] {
      DisableButtons(buttons);
      Confirm(data, weak).Forget();
    });
  }
  if (cancel) {
    cancel->onClick.AddListener([weak, buttons] {
      DisableButtons(buttons);
      ClosePopup(weak);
    });
    if (!cancel->GetComponent<RegisterBackButton>()) cancel->Owner().AddComponent<RegisterBackButton>();
    // Cancel takes the selection, so a submit press straight after opening dismisses the warning
    // instead of loading a slot.
    if (auto* events = Engine::EventSystem::Current()) events->SetSelectedGameObject(cancel->OwnerRef());
    if (auto focus = cancel->GetComponent<UIFocusAnimation>()) focus->Focus();
  }
  return object;
}

void TimelineNodeController::OnDisable() {
  if (Engine::Alive(_watchIcon)) Engine::GameObject::Destroy(_watchIcon);
  // Cleared so that the next UpdateHasWatched fetches a new icon.
  _watchIcon = nullptr;
}

}  // namespace Halfday
