#pragma once
// Texts in the four locales, as sources give them: one line a locale ("en Good morning.").
#include "tools/halfday-content/ContentErrors.h"
#include "tools/halfday-content/SourceReader.h"
#include "tools/halfday-content/StorySource.h"

#include <string>

namespace Tools::Content {

// Adds text for locale (refused when the locale is unknown or already given).
void AddLocaleText(LocaleTexts& texts, const std::string& locale, std::string text, const SourceRecord& at,
                   ContentErrors& errors);
// Checks a finished set: en, th and zh-Hans are required; a missing zh-Hant takes the en text.
void CompleteLocaleTexts(LocaleTexts& texts, const SourceRecord& owner, const std::string& what,
                         ContentErrors& errors);

}  // namespace Tools::Content
