#pragma once
// Checks a downloaded bundle against the catalog (size, SHA-256) and unpacks it into its cache
// folder; a bundle that fails either check is refused and nothing is left in the cache.
#include "engine/content/Catalog.h"

#include <filesystem>

namespace Engine::Content {

bool InstallBundle(const BundleInfo& bundle, const std::filesystem::path& zip, const std::filesystem::path& folder);

}  // namespace Engine::Content
