#pragma once
// The value of streams that carry no data (a click, "something happened").

namespace Engine {

struct Unit {
  friend bool operator==(Unit, Unit) { return true; }
};

}  // namespace Engine
