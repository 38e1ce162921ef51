#pragma once
// A notification of the dialogue system: a listener list named for the log, its handlers
// taking the event's values by const reference.
#include "engine/kernel/ListenerList.h"

namespace Engine {

template <typename... Args>
using DialogueEvent = ListenerList<const Args&...>;

}  // namespace Engine
