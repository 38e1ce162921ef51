#pragma once
// The virtual mouse's two input states (the values are those scene data and records use).
namespace Halfday {

enum class E_CursorState { Cursor = 0, Navigate = 1 };

}  // namespace Halfday
