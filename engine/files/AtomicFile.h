#pragma once
// Replaces a file in one step: the bytes go to a temporary file in the same folder, which is
// flushed to disk and renamed over the target, then the folder itself is synced. A reader sees
// the old file or the new one, never a part; a failure leaves the old file as it was.
// A process killed before its rename leaves its temporary behind: the first replacement in a
// folder removes those of processes no longer running (only names of this writer's pattern).
#include <filesystem>
#include <string>
#include <string_view>

namespace Engine::Files {

// False with a message (naming the path and the failing step) in error.
bool ReplaceFile(const std::filesystem::path& path, std::string_view bytes, std::string* error = nullptr);

// Syncs a folder's entries to disk (after a rename into it).
bool SyncFolder(const std::filesystem::path& folder, std::string* error = nullptr);

}  // namespace Engine::Files
