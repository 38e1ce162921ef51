#pragma once
// Input from the window backend (or a test): pointers (mouse button 0..2, touches with their
// finger ids), wheel, keys and typed text. Positions are screen pixels, y up. The backend
// pushes; the UI system drains the queue at input poll and hands it to the event system.
#include "engine/kernel/Math.h"

#include <string>
#include <vector>

namespace Engine {

enum class Key { Other, Up, Down, Left, Right, Return, Escape, Backspace, Delete, Tab, Home, End };

struct InputEvent {
  enum class Type { PointerDown, PointerUp, PointerMove, Scroll, KeyDown, KeyUp, Text };
  Type type = Type::PointerMove;
  int pointerId = -1;  // mouse: -1 left, -2 right, -3 middle; touches: finger index >= 0
  Vector2 position;
  Vector2 scrollDelta;
  Key key = Key::Other;
  std::string text;
};

class InputQueue {
 public:
  static InputQueue& Global();
  void Push(InputEvent event) { _events.push_back(std::move(event)); }
  std::vector<InputEvent> Drain() {
    std::vector<InputEvent> out;
    out.swap(_events);
    return out;
  }
  // Helpers for tests and backends.
  void PointerDown(Vector2 p, int id = -1) { Push({InputEvent::Type::PointerDown, id, p, {}, Key::Other, {}}); }
  void PointerUp(Vector2 p, int id = -1) { Push({InputEvent::Type::PointerUp, id, p, {}, Key::Other, {}}); }
  void PointerMove(Vector2 p, int id = -1) { Push({InputEvent::Type::PointerMove, id, p, {}, Key::Other, {}}); }
  void Scroll(Vector2 p, Vector2 delta) { Push({InputEvent::Type::Scroll, -1, p, delta, Key::Other, {}}); }
  void KeyDown(Key key) { Push({InputEvent::Type::KeyDown, -1, {}, {}, key, {}}); }
  void Text(std::string text) { Push({InputEvent::Type::Text, -1, {}, {}, Key::Other, std::move(text)}); }

 private:
  std::vector<InputEvent> _events;
};

}  // namespace Engine
