/*
 * Parses control paths and tests them against devices and their controls. Parse splits the text at
 * its first slash into a device part and a control part, and stores the latter either as a usage
 * or as a glob. Matches checks the device first, then the usage if one is set, otherwise the name
 * through GlobMatch. An empty _layout or _usage means that the path does not ask for one.
 */
#include "engine/input/ControlPath.h"

#include <strings.h>
#include <algorithm>
#include <cctype>

namespace Engine::Input {

namespace {
char Lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }
bool Fail(std::string* error, std::string what) {
  if (error) *error = std::move(what);
  return false;
}
}  // namespace

bool GlobMatch(std::string_view pattern, std::string_view text) {
  // Iterative match with one backtrack point, enough for `*`.
  std::size_t p = 0, t = 0, star = std::string_view::npos, mark = 0;
  // A star first matches nothing; on a later mismatch it takes one more character and the rest of
  // the pattern is retried. For "a*c" on "abcbc" the star ends up holding "bcb". Only the latest
  // star need be retried, since an earlier one taking more could gain nothing.
  while (t < text.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      mark = t;
    } else if (p < pattern.size() && Lower(pattern[p]) == Lower(text[t])) {
      ++p;
      ++t;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      t = ++mark;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

std::optional<ControlPath> ControlPath::Parse(std::string_view text, std::string* error) {
  ControlPath path;
  path._text = std::string(text);
  const std::size_t slash = text.find('/');
  // Also refuses an empty control part, which the front() and back() calls below rely on.
  if (slash == std::string_view::npos || slash + 1 >= text.size()) {
    Fail(error, "\"" + path._text + "\" is not a control path (expected <Device>/control)");
    return std::nullopt;
  }
  std::string_view device = text.substr(0, slash), control = text.substr(slash + 1);
  if (device == "*") {
  } else if (device.size() > 2 && device.front() == '<' && device.back() == '>' &&
             device.find_first_of("<>/*", 1) == device.size() - 1) {
    // The first special character after the opening bracket had to be the closing one, so the
    // layout name holds no brackets, slash or star.
    path._layout = std::string(device.substr(1, device.size() - 2));
  } else {
    Fail(error, "\"" + path._text + "\" does not start with <Device>/ or */");
    return std::nullopt;
  }
  if (control.front() == '{') {
    // At least 3 characters, so "{}" is refused, and the first brace or slash after the opening
    // one must be the final brace.
    if (control.size() < 3 || control.back() != '}' || control.find_first_of("{}/", 1) != control.size() - 1) {
      Fail(error, "\"" + path._text + "\" has a malformed {Usage}");
      return std::nullopt;
    }
    path._usage = std::string(control.substr(1, control.size() - 2));
  } else {
    // Slashes may separate parts but leave none empty: "touch0/position" passes, "a//b" and "a/"
    // do not.
    if (control.find_first_of("{}<>") != std::string_view::npos || control.front() == '/' || control.back() == '/' ||
        control.find("//") != std::string_view::npos) {
      Fail(error, "\"" + path._text + "\" has a malformed control name");
      return std::nullopt;
    }
    path._control = std::string(control);
  }
  return path;
}

bool ControlPath::MatchesDevice(const InputDevice& device) const {
  return _layout.empty() || device.HasLayout(_layout);
}

bool ControlPath::Matches(const InputDevice& device, const Control& control) const {
  if (!MatchesDevice(device)) return false;
  // A usage path ignores the control's name; one equal usage is enough.
  if (!_usage.empty())
    return std::any_of(control.Usages.begin(), control.Usages.end(), [&](const std::string& usage) {
      return usage.size() == _usage.size() && strncasecmp(usage.data(), _usage.data(), usage.size()) == 0;
    });
  // `*` stays inside one part of the name: "touch*/position" never matches "touch0".
  std::string_view pattern = _control, name = control.Name;
  // GlobMatch itself lets a star run across slashes. With equal counts, each slash in the name is
  // used up by one in the pattern, leaving none for a star.
  if (std::count(pattern.begin(), pattern.end(), '/') != std::count(name.begin(), name.end(), '/')) return false;
  return GlobMatch(pattern, name);
}

}  // namespace Engine::Input
