/*
 * Lists the non-empty timeline names in a recycling list and turns a click on a cell into an
 * OnSelectVideoTimeline event. On the first frame the view copies the names into its own vector
 * and gives the list two callbacks, one to write an entry into a cell and one to hook the cell's
 * button. A click goes from the button through the cell's stored index back to the view, which
 * looks the name up in that vector.
 */
#include "debug/videolist/VideoListView.h"

#include "core/events/GamePlayEvents.h"
#include "debug/flags/DebugManager.h"
#include "engine/kernel/Log.h"

#include <fmt/format.h>

namespace Halfday {

using Engine::Alive;

// --- items

void VideoContentItem::Init(std::function<void(int)> onClick) {
  _onClick = std::move(onClick);
  _button = Owner().GetComponent<Engine::Button>();
  // A non-zero id means the button is already hooked, so a second call replaces the callback
  // without adding another listener.
  if (!Alive(_button) || _buttonListener) return;
  std::weak_ptr<VideoContentItem> weak = std::static_pointer_cast<VideoContentItem>(shared_from_this());
  _buttonListener = _button->onClick.AddListener([weak] {
    if (auto self = weak.lock(); Alive(self)) self->OnButtonClicked();
  });
}

void VideoContentItem::OnDestroy() {
  if (_buttonListener && Alive(_button)) _button->onClick.RemoveListener(_buttonListener);
  _buttonListener = 0;
}

void VideoContentItem::SetVideoItemData(const VideoItemData& item, int index) {
  _itemData = item;
  _itemDataIndex = index;
  if (Alive(VideoTitle)) VideoTitle->SetText(fmt::format("{} : {}", index, item.VideoName));
}

void VideoContentItem::OnButtonClicked() {
  // The index is -1 until data is set, so a click before that is dropped.
  if (_onClick && _itemDataIndex >= 0) _onClick(_itemDataIndex);
}

// --- the list

void VideoListView::DescribeFields(Engine::FieldList<VideoListView>& f) {
  f.Add("_group", &VideoListView::_group)
      .Add("_timelineTools", &VideoListView::_timelineTools)
      .Add("_listView", &VideoListView::_listView);
  f.AddOperation("Show", &VideoListView::Show);
}

void VideoListView::FirstFrame() {
  // _isShow starts true, so this first flip hides the group.
  Show();
  _items.clear();
  // Empty names are skipped, so an index counts entries of _items, not of TimelineAssets: the
  // names A, empty, B give A at 0 and B at 1.
  if (Alive(_timelineTools))
    for (const std::string& name : _timelineTools->TimelineAssets)
      if (!name.empty()) _items.push_back({name});
  if (Alive(_listView)) {
    std::weak_ptr<VideoListView> weak = std::static_pointer_cast<VideoListView>(shared_from_this());
    _listView->Start(
        static_cast<int>(_items.size()),
        [weak](Engine::GameObject& cell, int index) {
          auto self = weak.lock();
          auto item = cell.GetComponent<VideoContentItem>();
          if (Alive(self) && item && index < static_cast<int>(self->_items.size()))
            item->SetVideoItemData(self->_items[static_cast<std::size_t>(index)], index);
        },
        [weak](Engine::GameObject& cell) {
          if (auto item = cell.GetComponent<VideoContentItem>())
            item->Init([weak](int index) {
              if (auto self = weak.lock(); Alive(self)) self->OnItemClicked(index);
            });
        });
  } else {
    Engine::Log::Error("VideoListView on {}: no list view; the {} timelines are not listed", Owner().Name(),
                       _items.size());
  }
  DebugManager::OnShowVideoList().Subscribe([this](Engine::Unit) { Show(); }).AddTo(*this);
}

void VideoListView::Show() {
  _isShow = !_isShow;
  if (!Alive(_group)) return;
  _group->SetAlpha(_isShow ? 1.0f : 0.0f);
  _group->SetBlocksRaycasts(_isShow);
  _group->SetInteractable(_isShow);
}

void VideoListView::OnItemClicked(int index) {
  Engine::Log::Info("OnItemClicked {}", index);
  // Both bounds are checked before the cast to an unsigned size, where -1 would become a huge
  // index.
  if (index < 0 || index >= static_cast<int>(_items.size())) return;
  GamePlayEvents::OnSelectVideoTimeline().OnNext(_items[static_cast<std::size_t>(index)].VideoName);
}

void RegisterVideoListComponents() {
  auto& registry = Engine::ComponentRegistry::Global();
  registry.Register<RecyclingListView>();
  registry.Register<VideoContentItem>();
  registry.Register<VideoListView>();
}

}  // namespace Halfday
