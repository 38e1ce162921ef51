#pragma once
// Listeners that screens add while they are shown and remove when hidden.
#include "engine/kernel/ListenerList.h"

namespace Halfday::DownloadVideo {

template <typename... Args>
using CallbackList = Engine::ListenerList<Args...>;

}  // namespace Halfday::DownloadVideo
