/*
 * Shows a long list with few objects by working out which indices the viewport covers and moving
 * cells to them. Start sizes the content and hooks the scroll event; from then on Refresh does the
 * work, whether called by a scroll, a late update or Start. It frees cells outside the window,
 * reuses them for uncovered indices and makes new ones only when none is free. Place puts a cell
 * at its index and has it filled.
 */
#include "debug/videolist/RecyclingListView.h"

#include "engine/kernel/Log.h"
#include "engine/kernel/SceneData.h"
#include "engine/ui/RectTransform.h"

#include <algorithm>
#include <cmath>

namespace Halfday {

using Engine::Alive;
using Engine::RectTransform;
using Engine::Vector2;

void RecyclingListView::DescribeFields(Engine::FieldList<RecyclingListView>& f) {
  f.Add("_scrollRect", &RecyclingListView::_scrollRect)
      .Add("_itemTemplate", &RecyclingListView::_itemTemplate)
      .Add("_itemHeight", &RecyclingListView::_itemHeight)
      .Add("_spacing", &RecyclingListView::_spacing);
}

void RecyclingListView::Start(int count, Fill fill, Made made) {
  _count = std::max(count, 0);
  _fill = std::move(fill);
  _made = std::move(made);
  // An index of -1 keeps Refresh from taking a cell as already covering its item, so cells in the
  // window are filled with the new data.
  for (Cell& cell : _cells) cell.Index = -1;
  // Forgetting the window stops Refresh from returning early when the new list covers the same
  // indices.
  _shownFirst = _shownEnd = -1;
  // Refresh divides by the stride, so it must be above zero. Written as negated comparisons, the
  // tests also refuse NaN.
  if (!Alive(_scrollRect) || !Alive(_scrollRect->content) || !Alive(_itemTemplate) || !(_itemHeight > 0) ||
      !(_spacing >= 0)) {
    Engine::Log::Error(
        "RecyclingListView on {}: needs a scroll view with content, an item template, a positive "
        "item height and no negative spacing; the list stays empty",
        Owner().Name());
    _count = 0;
    return;
  }
  RectTransform& content = *_scrollRect->content;
  // Anchored and pivoted at the top, the content grows downward: 100 items of height 60 with
  // spacing 4 make 6400.
  content.SetAnchors({0, 1}, {1, 1});
  content.SetPivot({0.5f, 1});
  content.SetSizeDelta({content.SizeDelta().x, static_cast<float>(_count) * Stride()});
  // A restart keeps the listener it has. The weak pointer keeps the scroll view from holding the
  // list alive.
  if (!_scrollListener) {
    std::weak_ptr<RecyclingListView> weak = std::static_pointer_cast<RecyclingListView>(shared_from_this());
    _scrollListener = _scrollRect->onValueChanged.AddListener([weak](Vector2) {
      if (auto self = weak.lock(); Alive(self)) self->Refresh();
    });
  }
  Refresh();
}

void RecyclingListView::OnDestroy() {
  if (_scrollListener && Alive(_scrollRect)) _scrollRect->onValueChanged.RemoveListener(_scrollListener);
  _scrollListener = 0;
}

void RecyclingListView::Refresh() {
  if (_count == 0 || !Alive(_scrollRect) || !Alive(_scrollRect->content)) {
    for (Cell& cell : _cells)
      if (cell.Index >= 0 && Alive(cell.Object)) {
        cell.Object->SetActive(false);
        cell.Index = -1;
      }
    return;
  }
  // Without a viewport the list's own rectangle is measured.
  const RectTransform* view = Alive(_scrollRect->viewport) ? _scrollRect->viewport.get() : RectTransform::Of(Owner());
  const float viewHeight = view ? std::max(view->Size().y, 0.0f) : 0.0f;
  // Pulling past the top gives a negative offset, which counts as the top.
  const float offset = std::max(_scrollRect->content->AnchoredPosition().y, 0.0f);
  const int first = std::min(static_cast<int>(offset / Stride()), _count - 1);
  // The extra cell covers a partly scrolled row. With stride 64, height 300 and offset 130, first
  // is 2 and end is 2 + 5 + 1 = 8, so items 2 to 7 have cells.
  const int end = std::min(_count, first + static_cast<int>(std::ceil(viewHeight / Stride())) + 1);
  if (first == _shownFirst && end == _shownEnd) return;
  _shownFirst = first;
  _shownEnd = end;

  // Cells outside the window are free (by position: making a cell moves the others); each index
  // of the window without a cell takes one.
  std::vector<bool> covered(static_cast<std::size_t>(end - first), false);
  std::vector<std::size_t> free;
  for (std::size_t i = 0; i < _cells.size(); ++i) {
    const Cell& cell = _cells[i];
    if (!Alive(cell.Object)) continue;
    if (cell.Index >= first && cell.Index < end) {
      covered[static_cast<std::size_t>(cell.Index - first)] = true;
    } else {
      free.push_back(i);
    }
  }
  std::size_t nextFree = 0;
  // When the window moves from 2..7 to 4..9, the cells of 2 and 3 are free and take 8 and 9; the
  // other four are not filled again.
  for (int index = first; index < end; ++index) {
    if (covered[static_cast<std::size_t>(index - first)]) continue;
    if (nextFree < free.size()) {
      Place(_cells[free[nextFree++]], index);
    } else if (MakeCell()) {
      Place(_cells.back(), index);
    } else {
      _shownFirst = _shownEnd = -1;  // tried again at the next refresh
      return;
    }
  }
  for (; nextFree < free.size(); ++nextFree) {
    Cell& cell = _cells[free[nextFree]];
    if (cell.Index < 0) continue;
    // A cell that left the window and was not needed is hidden, and its object is kept for reuse.
    cell.Object->SetActive(false);
    cell.Index = -1;
  }
}

// The push may move the cells in memory, so references to them must not be held across this call.
// The made callback runs before the cell's first fill.
bool RecyclingListView::MakeCell() {
  Engine::Ref<Engine::GameObject> object = Engine::Instantiate(_itemTemplate, _scrollRect->content->OwnerRef());
  if (!object) return false;
  _cells.push_back({object, -1});
  if (_made) _made(*object);
  return true;
}

void RecyclingListView::Place(Cell& cell, int index) {
  cell.Index = index;
  if (RectTransform* rect = RectTransform::Of(*cell.Object)) {
    rect->SetAnchors({0, 1}, {1, 1});
    rect->SetPivot({0.5f, 1});
    rect->SetSizeDelta({0, _itemHeight});
    // With stride 64, index 3 sits at -192.
    rect->SetAnchoredPosition({0, -static_cast<float>(index) * Stride()});
  }
  // Activated before the fill, which therefore gets an active object already in position.
  cell.Object->SetActive(true);
  if (_fill) _fill(*cell.Object, index);
}

}  // namespace Halfday
