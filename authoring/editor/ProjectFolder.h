#pragma once
// The editor's project folder on disk: the video files it lists and the copies it imports.
// Blocking file work; the screens run it on a worker.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace Halfday::Editor {

// The ".mp4" files (any case) in the folder and below, sorted by path; false with the reason
// when the folder cannot be listed.
bool ListVideoFiles(const std::filesystem::path& folder, std::vector<std::filesystem::path>& files,
                    std::string* error = nullptr);

// Where an outside file is imported to: its base name in the folder. Refused (nullopt, with the
// reason) when the base name is empty, "." or "..".
std::optional<std::filesystem::path> ImportTarget(const std::filesystem::path& folder, const std::string& chosen,
                                                  std::string* error = nullptr);

// Copies from into to block by block through a temporary file beside it, renamed over it once
// complete, so a failed copy leaves no part and an old file as it was. An existing target is
// logged as overwritten. False with the reason naming the file.
bool CopyIntoProject(const std::filesystem::path& from, const std::filesystem::path& to, std::string* error = nullptr);

}  // namespace Halfday::Editor
