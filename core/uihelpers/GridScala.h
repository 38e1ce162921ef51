#pragma once
// Fits a grid layout's cells to its parent once, when it wakes: the adjusted axes are divided
// among the columns or rows, and the template cell's aspect ratio is kept unless the grid is
// symmetrical. A later change of the parent's size does not refit.
#include "engine/kernel/ComponentRegistry.h"
#include "engine/reactive/Subject.h"
#include "engine/ui/Layout.h"
#include "engine/ui/RectTransform.h"

namespace Halfday {

class GridScala : public Engine::Component {
  HALFDAY_COMPONENT(GridScala, "Halfday::GridScala")

 public:
  static void DescribeFields(Engine::FieldList<GridScala>& f);

  Engine::Ref<Engine::GridLayoutGroup> grid;
  Engine::Ref<Engine::RectTransform> parent;
  Engine::Ref<Engine::ContentSizeFitter> contentFilter;
  float differenceX = 1;
  float differenceY = 1;
  bool m_AdjustHorizontal = false;
  bool m_AdjustVertical = false;
  int rows = 6;
  int cols = 7;
  bool isSymmetrical = false;
  Engine::ReactiveProperty<Engine::Vector2> currentGridCellSize{{0, 0}, "GridScala.currentGridCellSize"};

  void Init();
  void CalculateGridSize();

  Engine::Vector2 LastSize() const { return _lastSize; }

 protected:
  void Wake() override { Init(); }

 private:
  Engine::Vector2 _spacing{0, 0};
  Engine::Padding _gridPadding;
  Engine::Vector2 _lastSize{0, 0};
};

}  // namespace Halfday
