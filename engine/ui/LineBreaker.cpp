#include "engine/ui/LineBreaker.h"

#include "engine/kernel/Log.h"

#include <unicode/ubrk.h>
#include <unicode/utext.h>

namespace Engine {

namespace {

// Runs a break iterator over UTF-8 text; positions come back as byte offsets.
template <typename F>
bool ForEachBoundary(UBreakIteratorType type, std::string_view utf8, const std::string& locale, F&& f) {
  UErrorCode status = U_ZERO_ERROR;
  UText* text = utext_openUTF8(nullptr, utf8.data(), static_cast<int64_t>(utf8.size()), &status);
  UBreakIterator* it = ubrk_open(type, locale.c_str(), nullptr, 0, &status);
  if (U_SUCCESS(status)) ubrk_setUText(it, text, &status);
  if (U_FAILURE(status)) {
    Log::Error("ICU break iterator failed: {}", u_errorName(status));
    if (it) ubrk_close(it);
    if (text) utext_close(text);
    return false;
  }
  for (int32_t pos = ubrk_following(it, 0); pos != UBRK_DONE; pos = ubrk_next(it))
    f(static_cast<std::size_t>(pos), ubrk_getRuleStatus(it));
  ubrk_close(it);
  utext_close(text);
  return true;
}

bool EndsWithMandatoryBreak(std::string_view s) {
  if (s.empty()) return false;
  char last = s.back();
  if (last == '\n' || last == '\r' || last == '\v' || last == '\f') return true;
  auto endsWith = [&](std::string_view tail) { return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail; };
  return endsWith("\xC2\x85") || endsWith("\xE2\x80\xA8") || endsWith("\xE2\x80\xA9");  // NEL, LS, PS
}

}  // namespace

std::vector<BreakOpportunity> LineBreaks(std::string_view utf8, const std::string& locale) {
  std::vector<BreakOpportunity> out;
  if (utf8.empty()) return out;
  // ICU's rule status is not reliable for dictionary breaks (Thai), so a break is hard when
  // the text before it ends with a mandatory line break.
  bool ok = ForEachBoundary(UBRK_LINE, utf8, locale, [&](std::size_t pos, int32_t) {
    out.push_back({pos, EndsWithMandatoryBreak(utf8.substr(0, pos))});
  });
  if (!ok) out = {{utf8.size(), false}};
  if (out.empty() || out.back().offset != utf8.size()) out.push_back({utf8.size(), false});
  return out;
}

std::vector<std::size_t> GraphemeBoundaries(std::string_view utf8) {
  std::vector<std::size_t> out;
  if (utf8.empty()) return out;
  if (!ForEachBoundary(UBRK_CHARACTER, utf8, "", [&](std::size_t pos, int32_t) { out.push_back(pos); }))
    out = {utf8.size()};
  return out;
}

}  // namespace Engine
