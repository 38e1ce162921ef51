#pragma once
// A vertical list over a scroll view that makes only the cells the viewport can show (plus one)
// and hands them on as it scrolls, so a list of thousands costs what one screenful costs. The
// content is sized to every item; cell i sits i strides below its top. A cell object is made
// from the item template the first time one is needed (made runs then, once per object), and
// fill runs each time a cell is given an index. The visible window is taken again whenever the
// content moves and at each late update; nothing is touched while it stays the same.
#include "engine/kernel/ComponentRegistry.h"
#include "engine/ui/ScrollRect.h"

#include <functional>
#include <vector>

namespace Halfday {

class RecyclingListView : public Engine::Component {
  HALFDAY_COMPONENT(RecyclingListView, "Halfday::RecyclingListView")

 public:
  static void DescribeFields(Engine::FieldList<RecyclingListView>& f);

  using Fill = std::function<void(Engine::GameObject& cell, int index)>;
  using Made = std::function<void(Engine::GameObject& cell)>;

  // Starts (or restarts) the list with count items; every cell is filled again.
  void Start(int count, Fill fill, Made made = {});
  // Takes the visible window now.
  void Refresh();

  int ItemCount() const { return _count; }
  // The cell objects made so far and the index each shows (-1: not in use).
  struct Cell {
    Engine::Ref<Engine::GameObject> Object;
    int Index = -1;
  };
  const std::vector<Cell>& Cells() const { return _cells; }

  Engine::Ref<Engine::ScrollRect> _scrollRect;
  Engine::Ref<Engine::GameObject> _itemTemplate;
  float _itemHeight = 60;
  float _spacing = 4;

 protected:
  void LateUpdate() override { Refresh(); }
  void OnDestroy() override;

 private:
  float Stride() const { return _itemHeight + _spacing; }
  bool MakeCell();
  void Place(Cell& cell, int index);

  int _count = 0;
  Fill _fill;
  Made _made;
  std::vector<Cell> _cells;
  int _shownFirst = -1, _shownEnd = -1;
  int _scrollListener = 0;
};

}  // namespace Halfday
