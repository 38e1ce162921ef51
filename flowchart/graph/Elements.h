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

}  // namespace Halfday::Graph
