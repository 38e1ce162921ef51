#pragma once
// An item of the kit's context menu: a small control on a child of the menu that shows itself
// only when the selection suits it. Its priority ranks it below every graph element, and a
// press on it keeps the selection.
#include "flowchart/graph/Elements.h"

#include "engine/kernel/ComponentRegistry.h"

#include <memory>
#include <vector>

namespace Halfday::Graph {

class Connection;
class ContextMenuManager;
class Node;

class IContextItem : public IElement {
 public:
  virtual ContextMenuManager* ContextMenu() = 0;
  virtual void SetContextMenu(ContextMenuManager* menu) = 0;
  virtual void OnChangeSelection() = 0;
};

class ContextItem : public Engine::Component, public IContextItem {
 public:
  // The stored menu, else the nearest above the item (then stored).
  ContextMenuManager* ContextMenu() override;
  void SetContextMenu(ContextMenuManager* menu) override { _contextMenu = menu; }
  int Priority() const override { return -10; }
  void OnChangeSelection() override {}
  void Remove() override;

 protected:
  void Wake() override;
  // Shows or hides the item's own object (a hidden item stays in the menu's list).
  void Show(bool shown);
  // The control on the item's child at the index, or nullptr.
  template <typename T>
  Engine::Ref<T> OnChild(std::size_t index) const {
    const auto& children = Owner().Children();
    return index < children.size() ? children[index]->GetComponent<T>() : nullptr;
  }
  static std::vector<Node*> SelectedNodes();
  // The selected connections, held so an edit can reach each even if one goes meanwhile.
  static std::vector<std::shared_ptr<Connection>> SelectedConnections();

 private:
  ContextMenuManager* _contextMenu = nullptr;
};

}  // namespace Halfday::Graph
