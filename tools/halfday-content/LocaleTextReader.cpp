/*
 * Collects one owner's texts by locale, then checks the finished set. CompleteLocaleTexts belongs
 * after the last AddLocaleText: once it has filled zh-Hant from en, a zh-Hant line read later
 * would be refused as given twice.
 */
#include "tools/halfday-content/LocaleTextReader.h"

#include <fmt/format.h>

#include <algorithm>

namespace Tools::Content {

void AddLocaleText(LocaleTexts& texts, const std::string& locale, std::string text, const SourceRecord& at,
                   ContentErrors& errors) {
  if (std::find(std::begin(kLocales), std::end(kLocales), locale) == std::end(kLocales)) {
    errors.Add(at, fmt::format("unknown locale \"{}\" (en, th, zh-Hans or zh-Hant)", locale));
    return;
  }
  // emplace leaves an existing entry alone, so the first text stays.
  if (!texts.emplace(locale, std::move(text)).second) errors.Add(at, fmt::format("locale {} given twice", locale));
}

void CompleteLocaleTexts(LocaleTexts& texts, const SourceRecord& owner, const std::string& what,
                         ContentErrors& errors) {
  for (std::string_view required : {"en", "th", "zh-Hans"}) {
    if (!texts.count(std::string(required))) errors.Add(owner, fmt::format("{} has no {} text", what, required));
  }
  if (auto en = texts.find("en"); en != texts.end() && !texts.count("zh-Hant")) texts["zh-Hant"] = en->second;
}

}  // namespace Tools::Content
