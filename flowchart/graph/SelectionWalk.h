#pragma once
// Walks over the shared selection that may change it (remove, unselect, duplicate, release):
// the walk goes over a snapshot taken first, and skips an entry that has left the selection
// meanwhile (removed or unselected by an earlier step), so no entry is missed, met twice or
// used after it is gone.
#include "flowchart/graph/Elements.h"
#include "flowchart/graph/PLXSystemManager.h"

#include <algorithm>
#include <vector>

namespace Halfday::Graph {

enum class SelectionOrder { FirstToLast, LastToFirst };

template <typename Visit>
void ForEachSelected(SelectionOrder order, Visit&& visit) {
  std::vector<ISelectable*> snapshot = PLXSystemManager::SelectedElements();
  if (order == SelectionOrder::LastToFirst) std::reverse(snapshot.begin(), snapshot.end());
  for (ISelectable* element : snapshot) {
    const auto& live = PLXSystemManager::SelectedElements();
    if (std::find(live.begin(), live.end(), element) != live.end()) visit(*element);
  }
}

}  // namespace Halfday::Graph
