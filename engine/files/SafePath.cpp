/*
 * Turns folder and file names into normalised paths and decides whether one lies inside another,
 * without looking at what is on disk. ResolveInside refuses unusable names, joins the rest to the
 * normalised base and lets IsWithin judge the result.
 */
#include "engine/files/SafePath.h"

#include <system_error>

namespace Engine::Files {
namespace fs = std::filesystem;

namespace {
// lexically_normal keeps a trailing separator as an empty last component ("/a/b/").
fs::path WithoutTrailingSeparator(fs::path path) {
  while (path.has_relative_path() && !path.has_filename()) path = path.parent_path();
  // The root "/" has no relative part, so the loop stops there; its parent is itself.
  return path;
}
}  // namespace

fs::path NormalizeFolder(const fs::path& folder) {
  std::error_code ec;
  fs::path full = fs::absolute(folder, ec);
  // If no absolute form can be found, the folder is used as given and may stay relative.
  if (ec) full = folder;
  return WithoutTrailingSeparator(full.lexically_normal());
}

bool IsWithin(const fs::path& base, const fs::path& candidate) {
  fs::path b = WithoutTrailingSeparator(base.lexically_normal());
  fs::path c = WithoutTrailingSeparator(candidate.lexically_normal());
  // A candidate that runs out first is above the base: "/a" against "/a/b" fails at "b".
  auto ci = c.begin();
  for (auto bi = b.begin(); bi != b.end(); ++bi, ++ci)
    if (ci == c.end() || *bi != *ci) return false;
  return true;
}

std::optional<fs::path> ResolveInside(const fs::path& base, std::string_view name, std::string* reason) {
  auto refuse = [&](const char* why) -> std::optional<fs::path> {
    if (reason) *reason = why;
    return std::nullopt;
  };
  if (name.empty()) return refuse("empty name");
  // System calls stop at a NUL and would see a shorter name than the one checked here.
  if (name.find('\0') != std::string_view::npos) return refuse("name holds a NUL character");
  fs::path relative{std::string(name)};
  // Joining an absolute path would replace the base altogether.
  if (relative.is_absolute() || relative.has_root_name() || name.front() == '/') return refuse("absolute name");
  fs::path root = NormalizeFolder(base);
  // Normalising comes before the check so that ".." is already applied: under "/g/m", "a/../b"
  // gives "/g/m/b", while "a/../../x" gives "/g/x" and is refused.
  fs::path joined = WithoutTrailingSeparator((root / relative).lexically_normal());
  if (!IsWithin(root, joined)) return refuse("name leaves its folder");
  return joined;
}

}  // namespace Engine::Files
