/*
 * Computes one cell size from the parent's size, less padding and spacing, and writes it to the
 * grid. Init caches the spacing and padding, settles which axes are fitted and the ratio factors,
 * then calls CalculateGridSize, which relies on those values.
 */
#include "core/uihelpers/GridScala.h"

#include "engine/kernel/Log.h"

#include <cmath>

namespace Halfday {

void GridScala::DescribeFields(Engine::FieldList<GridScala>& f) {
  f.Add("grid", &GridScala::grid);
  f.Add("parent", &GridScala::parent);
  f.Add("contentFilter", &GridScala::contentFilter);
  f.Add("differenceX", &GridScala::differenceX);
  f.Add("differenceY", &GridScala::differenceY);
  f.Add("m_AdjustHorizontal", &GridScala::m_AdjustHorizontal);
  f.Add("m_AdjustVertical", &GridScala::m_AdjustVertical);
  f.Add("rows", &GridScala::rows);
  f.Add("cols", &GridScala::cols);
  f.Add("isSymmetrical", &GridScala::isSymmetrical);
}

void GridScala::Init() {
  if (!Engine::Alive(grid) || !Engine::Alive(parent)) {
    Engine::Log::Warning("GridScala on '{}' has no grid or parent; its cells stay as they are", Owner().Name());
    return;
  }
  _spacing = grid->spacing;
  _gridPadding = grid->padding;
  _lastSize = {0, 0};
  // The filter's choice of axes lasts only for a symmetrical grid; otherwise the template's ratio
  // sets both flags again below.
  if (Engine::Alive(contentFilter)) {
    m_AdjustHorizontal = contentFilter->horizontalFit == Engine::ContentSizeFitter::FitMode::Unconstrained;
    m_AdjustVertical = contentFilter->verticalFit == Engine::ContentSizeFitter::FitMode::Unconstrained;
  }
  if (!isSymmetrical) {
    const float w = grid->cellSize.x;
    const float h = grid->cellSize.y;
    // Written as a negation so that NaN is refused along with zero and negative sizes.
    if (!(w > 0) || !(h > 0)) {
      Engine::Log::Warning("GridScala on '{}': a template cell of {} x {} has no ratio to keep; nothing is fitted",
                           Owner().Name(), w, h);
      return;
    }
    // The shorter side is fitted and the longer one follows by its factor: a 100 x 200 template
    // gives differenceY 2 and fits the width only.
    if (w < h) differenceY = h / w;
    else differenceX = w / h;
    m_AdjustHorizontal = w < h;
    m_AdjustVertical = w > h;
  }
  CalculateGridSize();
}

void GridScala::CalculateGridSize() {
  if (!m_AdjustHorizontal && !m_AdjustVertical) return;
  if (!Engine::Alive(grid) || !Engine::Alive(parent)) return;
  if (cols <= 0 || rows <= 0) {
    Engine::Log::Warning("GridScala on '{}': {} rows and {} columns cannot share the parent", Owner().Name(), rows,
                         cols);
    return;
  }
  // For 7 columns in a parent 700 wide, with spacing 10 and no padding, the width is (700 - 60) /
  // 7 = 91.4, rounded to 91. With differenceY 2 the cell becomes 91 x 182.
  const Engine::Vector2 size = parent->Size();
  // Halves to even: the default rounding mode.
  const float width =
      std::nearbyint((size.x - (_gridPadding.left + _gridPadding.right) - _spacing.x * static_cast<float>(cols - 1)) /
                     static_cast<float>(cols));
  const float height =
      std::nearbyint((size.y - (_gridPadding.top + _gridPadding.bottom) - _spacing.y * static_cast<float>(rows - 1)) /
                     static_cast<float>(rows));
  Engine::Vector2 cell;
  if (m_AdjustHorizontal && m_AdjustVertical) cell = {width, height};
  else if (m_AdjustHorizontal) cell = {width, width};
  else cell = {height, height};
  grid->cellSize = {cell.x * differenceX, cell.y * differenceY};
  currentGridCellSize.SetValue(grid->cellSize);
  _lastSize = size;
}

}  // namespace Halfday
