#pragma once
// The overlay above every editor screen: it turns a press on a file item into a drag ghost and
// keeps the clip toggles in one group. The ghost follows the pointer and, dropped over an
// object on the "UICollider" layer (the track's drop area), hands its record to the track.
#include "authoring/editor/EditorRecords.h"
#include "core/ui/BaseUI.h"
#include "engine/ui/EventInterfaces.h"
#include "engine/ui/Image.h"
#include "engine/ui/Toggle.h"

namespace Halfday::Editor {

inline constexpr const char* DropLayerName = "UICollider";

class UIVideoFileDrag : public Engine::Component,
                        public Engine::IBeginDragHandler,
                        public Engine::IDragHandler,
                        public Engine::IEndDragHandler {
  HALFDAY_COMPONENT(UIVideoFileDrag, "Halfday::Editor::UIVideoFileDrag")

 public:
  static void DescribeFields(Engine::FieldList<UIVideoFileDrag>& f) {
    f.Add("_thumbnailImage", &UIVideoFileDrag::_thumbnailImage);
  }

  Engine::Ref<Engine::Image> _thumbnailImage;

  void SetupData(VideoFileContentData data);
  const VideoFileContentData& Data() const { return _videoFileContentData; }

  void OnBeginDrag(Engine::PointerEventData&) override {}
  void OnDrag(Engine::PointerEventData& eventData) override;
  void OnEndDrag(Engine::PointerEventData& eventData) override;

 protected:
  void Wake() override { _rectTransform = GetComponent<Engine::RectTransform>(); }

 private:
  VideoFileContentData _videoFileContentData;
  Engine::Ref<Engine::RectTransform> _rectTransform;
};

class UIOverlay : public BaseUI {
  HALFDAY_COMPONENT(UIOverlay, "Halfday::Editor::UIOverlay")

 public:
  static void DescribeFields(Engine::FieldList<UIOverlay>& f) {
    DescribeBaseFields(f);
    f.Add("_videoFileDrag", &UIOverlay::_videoFileDrag);
    f.Add("_toggleGroup", &UIOverlay::_toggleGroup);
  }

  static constexpr int SortingOrder = 999;

  Engine::AssetKey _videoFileDrag;
  Engine::Ref<Engine::ToggleGroup> _toggleGroup;

 protected:
  void Wake() override;
  void FirstFrame() override;

 private:
  void CreateDrag(const VideoFileContentData& data, Engine::PointerEventData& eventData);
  Engine::Ref<Engine::GameObject> _template;
};

}  // namespace Halfday::Editor
