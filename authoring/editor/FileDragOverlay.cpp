/*
 * Carries a video file's record from the pressed file item to the video track. UIOverlay hears of
 * the press through ToolEvents, makes a ghost from a template and turns the pointer event over to
 * it. The ghost then moves itself on each drag event, and when the drag ends it publishes its
 * record if the pointer is over the drop layer.
 */
#include "authoring/editor/FileDragOverlay.h"

#include "authoring/editor/ThumbnailImage.h"
#include "authoring/editor/ToolEvents.h"
#include "core/qor/GameUtils.h"
#include "engine/kernel/Log.h"
#include "engine/kernel/SceneData.h"
#include "engine/ui/EventSystem.h"

namespace Halfday::Editor {

namespace {

// Puts the rectangle's pivot on a screen point, whatever its anchors.
void MoveToScreenPoint(Engine::RectTransform& rect, Engine::Vector2 screen) {
  auto* parent = rect.ParentRectTransform();
  Engine::Vector2 local;
  if (!parent || !parent->ScreenPointToLocal(screen, local)) {
    rect.SetAnchoredPosition(screen);
    return;
  }
  const Engine::Rect area = rect.ParentRect();
  const Engine::Vector2 min = rect.AnchorMin(), max = rect.AnchorMax(), pivot = rect.Pivot();
  // The anchored position is measured from a point between the two anchors, at the pivot's share
  // of the way. With a parent area from x -400, 800 wide, anchors 0 to 1 and pivot 0.25, that
  // point is -400 + 0.25 * 800 = -200, so a local x of 100 gives 300.
  const Engine::Vector2 reference{area.x + (min.x + (max.x - min.x) * pivot.x) * area.width,
                                  area.y + (min.y + (max.y - min.y) * pivot.y) * area.height};
  rect.SetAnchoredPosition({local.x - reference.x, local.y - reference.y});
}

}  // namespace

void UIVideoFileDrag::SetupData(VideoFileContentData data) {
  _videoFileContentData = std::move(data);
  if (_thumbnailImage) ShowThumbnail(*_thumbnailImage, _videoFileContentData.Sprite);
}

void UIVideoFileDrag::OnDrag(Engine::PointerEventData& eventData) {
  if (_rectTransform) MoveToScreenPoint(*_rectTransform, eventData.position);
}

// The record is published before the ghost goes, and the ghost goes wherever it was dropped. A
// negative layer counts as no drop area.
void UIVideoFileDrag::OnEndDrag(Engine::PointerEventData& eventData) {
  const int layer = Engine::LayerFromName(DropLayerName);
  if (layer >= 0 && Qor::GameUtils::IsMouseOverUI(eventData.position, layer))
    ToolEvents::OnCreateVideoUIContent().OnNext(_videoFileContentData);
  Engine::GameObject::Destroy(OwnerRef());
}

void UIOverlay::Wake() {
  BaseUI::Wake();
  auto* self = this;
  ToolEvents::OnCreateVideoFileDrag()
      .Subscribe([self](const ToolEvents::FileDrag& drag) {
        if (drag.second) self->CreateDrag(drag.first, *drag.second);
      })
      .AddTo(*this);
  ToolEvents::OnCreateToggleUIContent()
      .Subscribe([self](const Engine::Ref<Engine::Toggle>& toggle) {
        if (Alive(toggle) && Alive(self->_toggleGroup)) toggle->SetGroup(self->_toggleGroup);
      })
      .AddTo(*this);
}

void UIOverlay::FirstFrame() {
  BaseUI::FirstFrame();
  if (Canvas()) Canvas()->SetSortingOrder(SortingOrder);
}

void UIOverlay::CreateDrag(const VideoFileContentData& data, Engine::PointerEventData& eventData) {
  Engine::Log::Info("Create image video file");
  if (!_template) _template = Engine::LoadTemplate(_videoFileDrag.Key);
  if (!_template) return;
  auto ghost = Engine::Instantiate(_template, Panel ? Panel->OwnerRef() : OwnerRef());
  auto drag = ghost->GetComponent<UIVideoFileDrag>();
  // Checked before the event is changed, so a bad template leaves pointerDrag as it was.
  if (!drag) {
    Engine::Log::Error("The drag template '{}' has no UIVideoFileDrag", _videoFileDrag.Key);
    Engine::GameObject::Destroy(ghost);
    return;
  }
  if (auto rect = ghost->GetComponent<Engine::RectTransform>()) MoveToScreenPoint(*rect, eventData.position);
  if (eventData.eventSystem) eventData.eventSystem->SetSelectedGameObject(ghost);
  // Sends the rest of this drag to the ghost, since the file item's own drag handlers are empty.
  eventData.pointerDrag = ghost;
  drag->SetupData(data);
}

}  // namespace Halfday::Editor
