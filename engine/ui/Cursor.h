#pragma once
// The mouse pointer as the game wants it: shown or hidden, free or locked to the window. The
// window backend applies it every frame; without a window it is only stored.
namespace Engine::Cursor {

void SetVisible(bool visible);
void SetLocked(bool locked);
bool Visible();
bool Locked();

}  // namespace Engine::Cursor
