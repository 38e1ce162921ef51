#pragma once
// Keeps paths built from outside input (zip entries, manifests, downloaded or imported names)
// inside their folder. The check is lexical: the base is made absolute and normalised, the
// name is joined and normalised, and the result must begin with every component of the base.
// Symlinks already on disk are not resolved; nothing in the game creates them.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace Engine::Files {

// The absolute, normalised form of a folder, without trailing separators ("/a/b/" -> "/a/b").
std::filesystem::path NormalizeFolder(const std::filesystem::path& folder);

// Whether candidate is base or lies below it, after lexical normalisation of both, compared
// component by component, so "/a/bc" is not inside "/a/b". Give both absolute.
bool IsWithin(const std::filesystem::path& base, const std::filesystem::path& candidate);

// base joined with a relative name from outside input, normalised. Refused (nullopt, with the
// reason) when the name is empty, absolute, holds a NUL, or climbs out of base ("../x",
// "a/../../x"). A name that normalises to base itself ("a/..", "./") gives base.
std::optional<std::filesystem::path> ResolveInside(const std::filesystem::path& base, std::string_view name,
                                                   std::string* reason = nullptr);

}  // namespace Engine::Files
