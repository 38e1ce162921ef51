#pragma once
// Named holders without members or behaviour.
namespace Halfday {

struct GameEnums {};
struct Keys {};
struct EnumKeys {};
struct GameKeys {};

}  // namespace Halfday
