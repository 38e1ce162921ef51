/*
 * Holds the pointer's visibility and lock wishes in one function-local static, created on first
 * use, that its setters and getters share.
 */
#include "engine/ui/Cursor.h"

namespace Engine::Cursor {

namespace {
struct State {
  bool Visible = true;
  bool Locked = false;
};
State& Current() {
  static State state;
  return state;
}
}  // namespace

void SetVisible(bool visible) { Current().Visible = visible; }
void SetLocked(bool locked) { Current().Locked = locked; }
bool Visible() { return Current().Visible; }
bool Locked() { return Current().Locked; }

}  // namespace Engine::Cursor
