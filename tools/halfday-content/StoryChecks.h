#pragma once
// The content rules of the dialogue side, once everything is read: every name a conversation,
// an actor field or a piece of Lua uses exists; scripts and conditions compile; a script sets
// the actor's DayNode or NightNode before it writes Clip (a Clip change plays the current
// actor's node, not the written name); every SaveSlot written is in the slot list; the
// localization keys the game looks up exist.
#include "tools/halfday-content/ContentBuild.h"

namespace Tools::Content {

void CheckStory(ContentBuild& build);

}  // namespace Tools::Content
