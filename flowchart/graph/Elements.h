#pragma once
// What the kit's pickable things offer. One Remove serves IElement and ISelectable.
#include "engine/kernel/Math.h"

#include <string>

namespace Halfday::Graph {

class IGraphElement {
 public:
  virtual ~IGraphElement() = default;
  virtual const std::string& ID() const = 0;
  virtual void SetID(std::string id) = 0;
  // Unique; made when empty.
  virtual const std::string& SID() = 0;
  virtual void SetSID(std::string sid) = 0;
  virtual Engine::Color ElementColor() const = 0;
  virtual void SetElementColor(Engine::Color color) = 0;
};

class IElement {
 public:
  virtual ~IElement() = default;
  virtual int Priority() const = 0;
  virtual void Remove() = 0;
};

class ISelectable {
 public:
  virtual ~ISelectable() = default;
  virtual bool EnableSelect() const = 0;
  virtual void SetEnableSelect(bool value) = 0;
  virtual void Select() = 0;
  virtual void Unselect() = 0;
};

// What the pointer drives (touch editing). A clickable element with DisableClick set is unseen
// by picking.
class IClickable {
 public:
  virtual ~IClickable() = default;
  virtual bool DisableClick() const = 0;
  virtual void OnPointerDown() = 0;
  virtual void OnPointerUp() = 0;
};

class IDraggable {
 public:
  virtual ~IDraggable() = default;
  virtual bool EnableDrag() const = 0;
  virtual void OnDrag() = 0;
};

class IHoverable {
 public:
  virtual ~IHoverable() = default;
  virtual bool EnableHover() const = 0;
  virtual void OnPointerHoverEnter() = 0;
  virtual void OnPointerHoverExit() = 0;
};

}  // namespace Halfday::Graph
