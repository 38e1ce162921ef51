/*
 * Builds the error texts of JSON reads and guards the parse itself. Parse and ParseOrdered differ
 * only in the document type they ask ParseAs for. ParseAs first has ParseableText drop a
 * byte-order mark and refuse deep nesting, then runs the library's parser and turns its exceptions
 * into ReadError.
 */
#include "engine/kernel/JsonRead.h"

#include <fmt/format.h>

#include <vector>

namespace Engine::Json {

namespace Detail {

namespace {
// Keys come from outside files; a path stays one readable line.
void AppendKey(std::string& out, std::string_view key) {
  constexpr std::size_t kLongest = 48;
  // Cut by bytes: a 50-byte key gives its first 48 bytes and then "...".
  for (std::size_t i = 0; i < key.size() && i < kLongest; ++i) {
    auto c = static_cast<unsigned char>(key[i]);
    if (c < 0x20 || c == 0x7f) out += '?';
    else out += static_cast<char>(c);
  }
  if (key.size() > kLongest) out += "...";
}
}  // namespace

std::string FormatPath(const PathStep& step) {
  std::vector<const PathStep*> steps;
  // Steps link from child to parent, so they are collected first and written in reverse. A root
  // labelled "Game", then "doors", index 0 and "speed" give "Game.doors[0].speed"; an unlabelled
  // root adds nothing.
  for (const PathStep* s = &step; s; s = s->Parent) steps.push_back(s);
  std::string out;
  for (auto it = steps.rbegin(); it != steps.rend(); ++it) {
    const PathStep& s = **it;
    if (s.Index != PathStep::kNoIndex) {
      out += fmt::format("[{}]", s.Index);
    } else if (!s.Key.empty()) {
      if (!out.empty()) out += '.';
      AppendKey(out, s.Key);
    }
  }
  return out;
}

void Throw(const PathStep& step, std::string_view what) {
  std::string path = FormatPath(step);
  throw ReadError(path.empty() ? std::string(what) : path + ": " + std::string(what));
}

void ThrowOutOfRange(const PathStep& step, std::string_view value, std::string_view min, std::string_view max) {
  Throw(step, fmt::format("{} is out of range ({} to {})", value.substr(0, 40), min, max));
}

namespace {
// The deepest nesting of objects and lists outside strings; stops counting past the limit.
bool NestsTooDeep(std::string_view text) {
  int depth = 0;
  bool inString = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (inString) {
      // Steps over the escaped character, so the quote in \" does not end the string.
      if (c == '\\') ++i;
      else if (c == '"') inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > kMaxDepth) return true;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return false;
}
}  // namespace

std::string_view ParseableText(std::string_view text, std::string_view fileName) {
  // Only the view moves: the result still points into the caller's text.
  if (text.size() >= 3 && text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  if (NestsTooDeep(text)) throw ReadError(fmt::format("{}: nested deeper than {} levels", fileName, kMaxDepth));
  return text;
}

}  // namespace Detail

namespace {

template <typename J>
J ParseAs(std::string_view text, std::string_view fileName) {
  text = Detail::ParseableText(text, fileName);
  try {
    return J::parse(text.begin(), text.end());
  } catch (const nlohmann::json::exception& e) {
    throw ReadError(fmt::format("{}: not valid JSON: {}", fileName, e.what()));
  }
}

}  // namespace

nlohmann::json Parse(std::string_view text, std::string_view fileName) {
  return ParseAs<nlohmann::json>(text, fileName);
}

nlohmann::ordered_json ParseOrdered(std::string_view text, std::string_view fileName) {
  return ParseAs<nlohmann::ordered_json>(text, fileName);
}

}  // namespace Engine::Json
