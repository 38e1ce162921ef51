#pragma once
// A scene node of either flowchart (its object is named after the story scene): its flags,
// whether it is shown, locked or enterable, its picture and watched mark, and its enter button.
// In the story flowchart entering replays a watched scene (OnSelectVideoTimeline); in the
// play-through chart a checkpoint whose slot is in the slot history asks for confirmation, then
// stops the video and, a frame later, asks for that slot's load (OnLoadGameSlot). The press
// and selection listeners start with the node's first frame and last as long as the node.
#include "core/events/SaveSlotMappingData.h"
#include "engine/kernel/ComponentRegistry.h"
#include "engine/kernel/Task.h"

#include <memory>
#include <string>
#include <unordered_set>

namespace Engine {
class Button;
class Image;
class Sprite;
class Text;
}  // namespace Engine

namespace Halfday {

class TimelineNodeController : public Engine::Component {
  HALFDAY_COMPONENT(TimelineNodeController, "Halfday::TimelineNodeController")

 public:
  static void DescribeFields(Engine::FieldList<TimelineNodeController>& f);

  // The popup's object name and the texts it shows (table "GoogleLocalTable").
  static constexpr std::string_view WarningPopupName = "Popup_WarningSelectPlayScene";
  static constexpr std::string_view WarningMessageKey = "stxt_Timeline_Checkpoint_Warning";
  static constexpr std::string_view ConfirmKey = "stxt_Popup_Confirm";
  static constexpr std::string_view CancelKey = "stxt_Popup_Cancel";
  // The story flowchart's focus move to a selected node, in seconds.
  static constexpr float FocusDuration = 0.1618f;

  bool IsCheckpoint() const { return _isCheckpoint; }
  void SetIsCheckpoint(bool value) { _isCheckpoint = value; }
  bool IsNodeConnected() const { return _isNodeConnected; }
  void SetIsNodeConnected(bool value) { _isNodeConnected = value; }
  bool IsStartNode() const { return _isStartNode; }
  bool HasWatched() const { return _hasWatched; }
  int GameSlot() const { return _gameSlot; }
  // The frame image is active and enabled.
  bool IsChildActive() const;
  // Checkpoint, watched, start node, linked, or either debug flag that shows every scene.
  bool ShowNode() const;

  // The watched list of the flowchart's mode (permanent in the story flowchart, the
  // play-through's otherwise) as a set: a build that updates every node reads the list once.
  using WatchedNames = std::unordered_set<std::string>;
  static WatchedNames WatchedNow();
  // Watched by the flowchart's mode, then locked or unlocked by ShowNode.
  void UpdateNodeStatus();
  // The same with the watched names already gathered by WatchedNow.
  void UpdateNodeStatus(const WatchedNames& watched);
  // Picture and enter button on exactly when unlocked, the lock mark exactly when locked.
  void UpdateLock(bool unlocked);
  // Frame image and every direct child to `active`; a story-mode checkpoint stays unenterable.
  void ActiveChild(bool active);
  // Watched from the permanent list (never for a checkpoint), then the watched mark.
  void RequestUpdateHasWatched();
  // Takes the watched mark from the pool when watched and none is shown yet.
  void UpdateHasWatched();
  // A null sprite changes nothing; without a picture image, "Content"/"TimelineImg" is used.
  void SetTimelineImage(const std::shared_ptr<Engine::Sprite>& sprite);
  void SetSaveSlot(int slot) { _gameSlot = slot; }
  void SetupSlot(int slot) { _gameSlot = slot; }
  // The checkpoint confirmation: Confirm (once) stops the video and a frame later asks for the
  // slot's load; Cancel and the back button only close it. Null (logged) without a base popup.
  Engine::Ref<Engine::GameObject> CreateWarningSelectPlayScenePopup(SaveSlotMappingData data);

  Engine::Ref<Engine::Image> _imgFrame;
  Engine::Ref<Engine::Image> _timelineImage;
  Engine::Ref<Engine::Text> _eventNameTxt;
  int _gameSlot = 0;
  Engine::Ref<Engine::GameObject> _lockGameObject;
  Engine::Ref<Engine::Button> _enterTimelineBtn;
  Engine::Ref<Engine::GameObject> _watchIcon;
  bool _isStartNode = false;
  bool _isCheckpoint = false;
  bool _hasWatched = false;
  bool _isNodeConnected = false;

 protected:
  void FirstFrame() override;
  void OnDisable() override;

 private:
  Engine::Task<void> StartNode();
  void OnEnterTimeline();
};

}  // namespace Halfday
