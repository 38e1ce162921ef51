#include "devices/input/CursorPlacement.h"

#include "engine/ui/RectTransform.h"

namespace Halfday {

void PlaceCursor(Engine::RectTransform& cursor, Engine::Vector2 screen) {
  // Anchored at the parent's lower left corner, the anchored position is the point in the
  // parent's rectangle.
  if (cursor.AnchorMin() != Engine::Vector2{} || cursor.AnchorMax() != Engine::Vector2{})
    cursor.SetAnchors({}, {});
  Engine::RectTransform* parent = cursor.ParentRectTransform();
  Engine::Vector2 local = screen;
  if (parent) {
    if (!parent->ScreenPointToLocal(screen, local)) return;
    local = local - parent->GetRect().Min();
  }
  if (cursor.AnchoredPosition() != local) cursor.SetAnchoredPosition(local);
}

}  // namespace Halfday
