#pragma once
// The system pointer as a window shows it: warping it, showing or hiding the cursor, locking
// it. Game code reaches it through InputSystem::Cursor(), never through SDL. Positions are
// screen pixels with y up, as the UI and the mouse's position control have them.
#include "engine/kernel/Math.h"

#include <optional>

namespace Engine::Input {

class InputSystem;

enum class CursorLockMode { None, Locked, Confined };

class SystemCursor {
 public:
  virtual ~SystemCursor() = default;
  // Moves the pointer; the mouse's position follows at the next input update, as after a move.
  virtual void Warp(Vector2 position) = 0;
  virtual void SetVisible(bool visible) = 0;
  virtual bool Visible() const = 0;
  // What the window accepted: a mode the driver cannot give leaves the previous one (logged).
  virtual void SetLockMode(CursorLockMode mode) = 0;
  virtual CursorLockMode LockMode() const = 0;
};

// A run without a window: the calls are kept for tests to read, and a warp moves the first
// mouse of the input system (if there is one) as a move of the real pointer would.
class RecordedCursor final : public SystemCursor {
 public:
  explicit RecordedCursor(InputSystem& input) : _input(input) {}

  void Warp(Vector2 position) override;
  void SetVisible(bool visible) override { _visible = visible; }
  bool Visible() const override { return _visible; }
  void SetLockMode(CursorLockMode mode) override { _lock = mode; }
  CursorLockMode LockMode() const override { return _lock; }

  // The last warp's position, and how many warps there were.
  std::optional<Vector2> LastWarp() const { return _lastWarp; }
  int WarpCount() const { return _warps; }

 private:
  InputSystem& _input;
  bool _visible = true;
  CursorLockMode _lock = CursorLockMode::None;
  std::optional<Vector2> _lastWarp;
  int _warps = 0;
};

}  // namespace Engine::Input
