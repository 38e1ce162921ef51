#pragma once
// The language picked by the subtitle component, heard by the dialogue component. It lives
// here, below both, because the subtitle library already stands on the dialogue flow.
#include "core/keys/Enums.h"
#include "engine/reactive/Subject.h"

namespace Halfday::LanguageEvents {

// Made on first use; lives until the process ends.
Engine::Subject<LanguageEnum>& OnSelectedLanguage();

}  // namespace Halfday::LanguageEvents
