// include_check ROOT: reads every #include of the source files below ROOT and reports each one
// the layers forbid, as "file:line: ... [rule]". Exit 0 when there is none, 1 when there are,
// 2 when ROOT cannot be read.
#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A pattern names a file as it is included: "lua.h" exactly, "SDL*" by its start.
using Patterns = std::vector<std::string_view>;

const Patterns kGameCode{"core/*", "content/*", "story/*", "screens/*", "flowchart/*", "devices/*", "authoring/*",
                         "debug/*"};
const Patterns kNotShipped{"tests/*", "bench/*"};

struct IncludeRule {
  std::string_view name;
  Patterns from;        // files the rule holds for (root-relative)
  Patterns fromExcept;  // files it does not hold for
  Patterns forbidden;   // what they may not include
};

// The layers table of docs/ARCHITECTURE.md, as far as includes show it.
const std::array<IncludeRule, 6> kRules{{
    {"game code includes SDL", kGameCode, {}, {"SDL*"}},
    {"game code includes FFmpeg", kGameCode, {}, {"libav*", "libsw*"}},
    {"game code includes Lua", kGameCode, {}, {"lua.h", "lua.hpp", "lualib.h", "lauxlib.h", "luaconf.h", "lua5*"}},
    {"game code includes a backend", kGameCode, {}, {"engine/backends/*"}},
    {"engine includes game code", {"engine/*"}, {}, kGameCode},
    {"shipped code includes tests", {"*"}, kNotShipped, {"tests/*"}},
}};

bool Matches(std::string_view pattern, std::string_view name) {
  if (pattern.ends_with('*')) return name.starts_with(pattern.substr(0, pattern.size() - 1));
  return name == pattern;
}

bool MatchesAny(const Patterns& patterns, std::string_view name) {
  return std::any_of(patterns.begin(), patterns.end(), [&](std::string_view p) { return Matches(p, name); });
}

bool IsSource(const fs::path& file) {
  static const std::array<std::string_view, 8> extensions{".h", ".hpp", ".hh", ".inl", ".ipp", ".cpp", ".cc", ".cxx"};
  const std::string extension = file.extension().string();
  return std::find(extensions.begin(), extensions.end(), extension) != extensions.end();
}

// Hidden folders and build trees hold no source of the project.
bool IsSkippedFolder(const fs::path& folder) {
  std::error_code error;
  return folder.filename().string().starts_with('.') || fs::exists(folder / "CMakeCache.txt", error);
}

// What an include names, root-relative: a quoted name that stands next to the including file
// is read from there (so "../x.h" is seen for what it is); any other name as written.
std::string Target(const fs::path& root, const fs::path& file, std::string_view written, bool quoted) {
  if (quoted) {
    std::error_code error;
    const fs::path beside = (file.parent_path() / written).lexically_normal();
    const fs::path relative = beside.lexically_relative(root);
    if (fs::is_regular_file(beside, error) && !relative.empty() && *relative.begin() != "..")
      return relative.generic_string();
  }
  return fs::path(written).lexically_normal().generic_string();
}

int CheckFile(const fs::path& root, const fs::path& file) {
  const std::string from = file.lexically_relative(root).generic_string();
  std::vector<const IncludeRule*> rules;
  for (const auto& rule : kRules)
    if (MatchesAny(rule.from, from) && !MatchesAny(rule.fromExcept, from)) rules.push_back(&rule);
  if (rules.empty()) return 0;

  static const std::regex includeLine(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])");
  std::ifstream in(file);
  std::string line;
  int violations = 0;
  for (int number = 1; std::getline(in, line); ++number) {
    std::smatch match;
    if (!std::regex_search(line, match, includeLine)) continue;
    const bool quoted = match[1] == "\"";
    const std::string written = match[2].str();
    const std::string target = Target(root, file, written, quoted);
    for (const IncludeRule* rule : rules) {
      if (!MatchesAny(rule->forbidden, target)) continue;
      const std::string shown = quoted ? "\"" + written + "\"" : "<" + written + ">";
      std::printf("%s:%d: includes %s [%.*s]\n", from.c_str(), number, shown.c_str(),
                  static_cast<int>(rule->name.size()), rule->name.data());
      ++violations;
    }
  }
  return violations;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: include_check ROOT\n");
    return 2;
  }
  std::error_code error;
  const fs::path root = fs::canonical(argv[1], error);
  if (error || !fs::is_directory(root)) {
    std::fprintf(stderr, "include_check: %s is not a folder\n", argv[1]);
    return 2;
  }
  std::vector<fs::path> files;
  for (auto it = fs::recursive_directory_iterator(root, error); !error && it != fs::recursive_directory_iterator();
       it.increment(error)) {
    if (it->is_directory() && IsSkippedFolder(it->path())) it.disable_recursion_pending();
    else if (it->is_regular_file() && IsSource(it->path())) files.push_back(it->path());
  }
  if (error) {
    std::fprintf(stderr, "include_check: cannot read %s: %s\n", root.c_str(), error.message().c_str());
    return 2;
  }
  std::sort(files.begin(), files.end());
  int violations = 0;
  for (const auto& file : files) violations += CheckFile(root, file);
  if (violations > 0) {
    std::printf("%d forbidden include(s) in %zu files (the layers are in docs/ARCHITECTURE.md)\n", violations,
                files.size());
    return 1;
  }
  std::printf("%zu files, no forbidden include\n", files.size());
  return 0;
}
