/*
 * Pure interface for showing, focusing and ending a screen; the virtual destructor allows deletion
 * through an IUI pointer.
 */
#pragma once
// What every screen offers.
namespace Halfday {

class IUI {
 public:
  virtual ~IUI() = default;
  virtual void Show(float duration) = 0;
  virtual void Hide(float duration) = 0;
  virtual void Close() = 0;
  virtual void Open() = 0;
  virtual void Focus() = 0;
  virtual void Dispose() = 0;
  virtual void OnForceFocus() = 0;
};

}  // namespace Halfday
