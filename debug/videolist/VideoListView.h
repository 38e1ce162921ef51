#pragma once
// The debug list of every story timeline: one item per named entry of a TimelineTools
// registry, in a recycling list. It starts hidden; each DebugManager::OnShowVideoList shows or
// hides it (by its canvas group: alpha, raycasts and interaction). A click on an item publishes
// that timeline's name on OnSelectVideoTimeline, on which the game plays it.
#include "authoring/common/TimelineTools.h"
#include "debug/videolist/RecyclingListView.h"
#include "engine/kernel/ComponentRegistry.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Text.h"

#include <functional>
#include <string>
#include <vector>

namespace Halfday {

struct VideoItemData {
  std::string VideoName;
};

// The item template's component: the shown title and the index it stands for.
class VideoContentItem : public Engine::Component {
  HALFDAY_COMPONENT(VideoContentItem, "Halfday::VideoContentItem")

 public:
  static void DescribeFields(Engine::FieldList<VideoContentItem>& f) {
    f.Add("VideoTitle", &VideoContentItem::VideoTitle);
    f.AddOperation("OnButtonClicked", &VideoContentItem::OnButtonClicked);
  }

  // Once per item object: keeps the click callback and hooks the object's button.
  void Init(std::function<void(int)> onClick);
  // Shows "{index} : {name}".
  void SetVideoItemData(const VideoItemData& item, int index);
  void OnButtonClicked();
  int ItemDataIndex() const { return _itemDataIndex; }

  Engine::Ref<Engine::Text> VideoTitle;

 protected:
  void OnDestroy() override;

 private:
  VideoItemData _itemData;
  int _itemDataIndex = -1;
  Engine::Ref<Engine::Button> _button;
  int _buttonListener = 0;
  std::function<void(int)> _onClick;
};

class VideoListView : public Engine::Component {
  HALFDAY_COMPONENT(VideoListView, "Halfday::VideoListView")

 public:
  static void DescribeFields(Engine::FieldList<VideoListView>& f);

  // Flips between shown and hidden.
  void Show();
  bool IsShown() const { return _isShow; }
  const std::vector<VideoItemData>& Items() const { return _items; }
  void OnItemClicked(int index);

  Engine::Ref<Engine::CanvasGroup> _group;
  Engine::Ref<TimelineTools> _timelineTools;
  Engine::Ref<RecyclingListView> _listView;

 protected:
  void FirstFrame() override;

 private:
  bool _isShow = true;
  std::vector<VideoItemData> _items;
};

// Registers the timeline list, its items and the recycling list for scene data.
void RegisterVideoListComponents();

}  // namespace Halfday
