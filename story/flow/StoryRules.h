#pragma once
// The story's rules over locks, rooms, forced events and the next half (TempIsDay), as the day
// count, the ghost count and the end of a scene apply them to the Lua store.
#include "story/state/DialogueVariableManager.h"

namespace Halfday::StoryRules {

// On each change of DayCount, with the new value.
void OnDayCountUpdate(DialogueVariableManager& variables, int day);
// On each change of GhostKilled, with the new value.
void OnGhostKilled(DialogueVariableManager& variables, int killed);
// TempIsDay is true while SelectedStack is at most 1.
void CheckSelectedStack();

enum class SceneEnd { Ended, HeldBack };
// The rules of a scene's end, up to the half swap. HeldBack: the Grandma side event was
// marked played instead, and the scene goes on (no swap, no save, no result).
SceneEnd ApplySceneEndRules(DialogueVariableManager& variables);

}  // namespace Halfday::StoryRules
