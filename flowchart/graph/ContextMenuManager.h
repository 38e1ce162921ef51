#pragma once
// The kit's context menu: a panel whose context items (on it and its children, active when it
// woke, in hierarchy order) show or hide themselves by the selection. A selection change asks
// for one refresh at the end of that frame (several changes in a frame share it), and one
// runs when the menu starts.
#include "engine/kernel/ComponentRegistry.h"

#include <memory>
#include <vector>

namespace Halfday::Graph {

class GraphManager;
class IContextItem;
class IElement;

class ContextMenuManager : public Engine::Component {
  HALFDAY_COMPONENT(ContextMenuManager, "Halfday.Graph.ContextMenuManager")

 public:
  static void DescribeFields(Engine::FieldList<ContextMenuManager>& f);

  // The stored graph manager, else the nearest above the menu (then stored).
  Graph::GraphManager* GraphManager();
  void SetGraphManager(const Engine::Ref<Graph::GraphManager>& graphManager) { _graphManager = graphManager; }
  std::vector<IContextItem*> ContextItems() const;

  // The hub listener: asks for a refresh at the end of the frame.
  void UpdateContextMenu(IElement* element);
  // Every listed item's OnChangeSelection, in list order.
  void RefreshNow();

 protected:
  void Wake() override;
  void OnEnable() override;
  void FirstFrame() override;
  void OnDisable() override;

 private:
  void RequestRefresh();
  std::weak_ptr<Graph::GraphManager> _graphManager;
  std::vector<std::weak_ptr<Engine::Component>> _contextItemList;
  int _listeners[2] = {0, 0};
  bool _listening = false;
  bool _refreshPending = false;
};

}  // namespace Halfday::Graph
