/*
 * Hands callers one heap-allocated stream that is never deleted, so code running during static
 * destruction can still reach it.
 */
#include "core/events/LanguageEvents.h"

namespace Halfday::LanguageEvents {

Engine::Subject<LanguageEnum>& OnSelectedLanguage() {
  static auto* stream = new Engine::Subject<LanguageEnum>("LocalizedManager.OnSelectedLanguage");
  return *stream;
}

}  // namespace Halfday::LanguageEvents
